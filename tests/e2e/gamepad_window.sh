#!/usr/bin/env bash
# Sixfall played with a gamepad alone (SDL's virtual pad, plugged in while the game runs): the
# welcome, the menu, the tables, a game moved, turned and given up, the tables, the end.
#   gamepad_window.sh PATH/TO/hold_probe
# shellcheck source=tests/e2e/hold_session.sh
source "$(dirname "$0")/hold_session.sh"

# SDL's game controller buttons.
A=0 Y=3 BACK=4 START=6 RIGHT_SHOULDER=10 DPAD_LEFT=13

printf '\x8a\x00\x00\x00\x80\x32' >"$work/sixsped"  # 714 hundredths: no speed check
start_probe "$1"
wait_text 'Beliebige Taste'
pad attach
for _ in $(seq 50); do grep -q '^pad ' "$work/stdout" && break; sleep 0.1; done
grep -q '^pad ready' "$work/stdout" || fail "no virtual pad: $(grep '^pad' "$work/stdout")"
# The window takes the pad in as plugged in a moment later; until then a press is lost. Return
# on the task screen does nothing, so pressing Start again is safe.
for _ in $(seq 20); do
  pad_press $START
  sleep 0.5
  grep '^text ' "$work/stdout" | tail -n 1 | grep -q 'eschwindigkeitspr' && break
done
wait_text 'eschwindigkeitspr'
pad_press $RIGHT_SHOULDER  # "o": without sound
wait_text 'Punkte'
pad_press $START
wait_text 'fallenlassen'
# The cross held to the left moves the piece on and on, then it is dropped and the game given up.
pad down $DPAD_LEFT
sleep 1
pad up $DPAD_LEFT
pad_press $A
sleep 0.5
pad_press $Y
sleep 1
pad_press $START  # the game's last screen stands until a key
wait_text 'Punkte'
pad_press $START
wait_text 'eschwindigkeitspr'
pad_press $BACK  # "e": the end
wait_text 'Punkte'
pad_press $START
wait_for_end
grep -q 'Tschüß' "$work/stdout" || fail "no farewell"
echo "Sixfall played with a gamepad from the welcome to the end"
