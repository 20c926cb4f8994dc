#!/usr/bin/env bash
# The Pause key holds Sixfall in its window until the next key, neither key reaching the game,
# and a window taken off the screen (unmapped, as a minimised one is) holds it until it is back:
# no new picture meanwhile, and the game's clock leaves the time out.
#   pause_window.sh PATH/TO/hold_probe
# shellcheck source=tests/e2e/hold_session.sh
source "$(dirname "$0")/hold_session.sh"

# expect_still WHAT SECONDS: no new picture for that long.
expect_still() {
  local before
  before=$(frames)
  sleep "$2"
  [ "$(frames)" -eq "$before" ] || fail "$1: $(($(frames) - before)) new pictures while it should stand still"
}

# expect_going WHAT: new pictures again.
expect_going() {
  local before
  before=$(frames)
  for _ in $(seq 40); do
    [ "$(frames)" -gt "$before" ] && return 0
    sleep 0.05
  done
  fail "$1: no new picture"
}

now_ms() {
  echo $(($(date +%s%N) / 1000000))
}

# expect_lag_grew WHAT BEFORE HELD_MS: the clock fell behind by the HELD_MS the game stood still
# (the keys' and the window's way to the game taken into account).
expect_lag_grew() {
  local grown=$(($(lag) - $2))
  if [ "$grown" -lt $(($3 - 1000)) ] || [ "$grown" -gt $(($3 + 1000)) ]; then
    fail "$1: the clock fell behind by $grown ms, not about the $3 ms it stood still"
  fi
  echo "$1: stood still for $3 ms, the clock left $grown ms out"
}

start_probe "$1"  # no speed file: the speed check runs
wait_text 'Beliebige Taste'
press x
wait_text 'eschwindigkeitspr'
# "e" would end the game; as the key that ends a pause it must not reach it.
press Pause
press e
sleep 0.7
wait_text 'eschwindigkeitspr'
if grep '^text ' "$work/stdout" | tail -n 1 | grep -q 'TOP-TEN'; then fail "the key that ended a pause reached the game"; fi
echo "Pause, then e: the task screen stands"

press o
wait_text 'TOP-TEN'
press x
wait_text 'prüft das System'
sleep 1
expect_going "the speed check"
lag_before=$(lag)
paused_at=$(now_ms)
press Pause 0.2
expect_still "the paused speed check" 2
press Shift_L  # a modifier alone did not end a pause
expect_still "the paused speed check after Shift" 0.5
xdotool key space
held=$(($(now_ms) - paused_at))
expect_going "the speed check after a key"
wait_text 'Return' 60
expect_lag_grew "the paused speed check" "$lag_before" "$held"

press Return
wait_text 'fallenlassen'
sleep 0.5
expect_going "the game"
lag_before=$(lag)
xdotool windowunmap --sync "$WINDOW"
unmapped_at=$(now_ms)
sleep 0.3
expect_still "the game in an unmapped window" 2
xdotool windowmap --sync "$WINDOW"
held=$(($(now_ms) - unmapped_at))
xdotool windowfocus --sync "$WINDOW" || true
expect_going "the game, its window back"
press g
sleep 0.5
press x  # the game's last screen stands until a key
wait_text 'TOP' 20
expect_lag_grew "the unmapped game" "$lag_before" "$held"
if grep '^text ' "$work/stdout" | tail -n 1 | grep -q 'TOPTEN'; then press Return; fi
wait_text 'eschwindigkeitspr'
press e
wait_text 'TOP-TEN'
press x
wait_for_end
echo "Pause and an unmapped window held Sixfall still"
