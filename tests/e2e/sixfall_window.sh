#!/usr/bin/env bash
# The real Sixfall in a window under a private Xvfb, typed at like a player: welcome, menu,
# tables, a game given up at once, the name entry, the menu again and the end.
#   sixfall_window.sh PATH/TO/sixfall
set -euo pipefail

sixfall=$(realpath "$1")
work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- standard output" >&2; cat "$work/stdout" >&2 || true
  echo "--- standard error" >&2; cat "$work/stderr" >&2 || true
  exit 1
}

# Xvfb picks a free display itself and tells us its number.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display_number=""
for _ in $(seq 100); do
  display_number=$(head -n 1 "$work/display" 2>/dev/null || true)
  [ -n "$display_number" ] && break
  sleep 0.1
done
[ -n "$display_number" ] || fail "Xvfb did not start"
export DISPLAY=":$display_number"
export SDL_AUDIODRIVER=dummy

# A stored calibration of 714 hundredths (Real48 8A 00 00 00 80 32), so no speed check runs.
printf '\x8a\x00\x00\x00\x80\x32' >"$work/sixsped"

(cd "$work" && exec "$sixfall" >"$work/stdout" 2>"$work/stderr") &
game_pid=$!

window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Sixfall$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no Sixfall window appeared"
# Keys go through XTEST to the focused window, as a keyboard's would.
xdotool windowfocus --sync "$window" || fail "cannot focus the Sixfall window"
sleep 0.5

press() {
  kill -0 "$game_pid" 2>/dev/null || fail "Sixfall ended before the key $1"
  xdotool key "$1"
  sleep "${2:-0.4}"
}

press x        # welcome: any key
press m        # task screen: play with sound
press x 1      # the tables, then the game starts
press g 1      # give up the first piece
press x        # the game's last screen
for letter in F e n s t e r; do press "$letter" 0.1; done
press Return 1 # the name goes into the all-time table
press e        # task screen: end
press x        # the tables once more

for _ in $(seq 100); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$game_pid" 2>/dev/null; then fail "Sixfall did not end"; fi
status=0
wait "$game_pid" || status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "exit code $status"

grep -aq 'Fenster' "$work/sixsc" || fail "the score file lacks the name"
[ "$(stat -c %s "$work/sixsc")" -eq 270 ] || fail "the score file is not 270 bytes"
grep -q 'Tschüß' "$work/stdout" || fail "no farewell on standard output"
echo "Sixfall window run passed"
