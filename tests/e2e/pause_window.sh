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

# expect_lag_grew WHAT BEFORE MIN_MS: the clock fell behind by at least MIN_MS, at most 1.5 s more.
expect_lag_grew() {
  local grown=$(($(lag) - $2))
  if [ "$grown" -lt "$3" ] || [ "$grown" -gt $(($3 + 1500)) ]; then
    fail "$1: the clock fell behind by $grown ms, not about $3"
  fi
  echo "$1: the clock left $grown ms out"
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
press Pause
sleep 0.2
expect_still "the paused speed check" 2
press Shift_L  # a modifier alone did not end a pause
expect_still "the paused speed check after Shift" 0.5
press space
expect_going "the speed check after a key"
wait_text 'Return' 60
expect_lag_grew "the paused speed check" "$lag_before" 2500

press Return
wait_text 'fallenlassen'
sleep 0.5
expect_going "the game"
lag_before=$(lag)
xdotool windowunmap --sync "$window"
sleep 0.3
expect_still "the game in an unmapped window" 2
xdotool windowmap --sync "$window"
xdotool windowfocus --sync "$window" || true
expect_going "the game, its window back"
press g
sleep 0.5
press x  # the game's last screen stands until a key
wait_text 'TOP' 20
expect_lag_grew "the unmapped game" "$lag_before" 2300
if grep '^text ' "$work/stdout" | tail -n 1 | grep -q 'TOPTEN'; then press Return; fi
wait_text 'eschwindigkeitspr'
press e
wait_text 'TOP-TEN'
press x
wait_for_end
echo "Pause and an unmapped window held Sixfall still"
