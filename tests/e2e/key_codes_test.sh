#!/usr/bin/env bash
# Every group of keys typed at a real window, with Shift, Ctrl and Alt, gives the PC's codes.
#   key_codes_test.sh PATH/TO/key_codes_probe
DEMO=$1
# shellcheck source=tests/e2e/xvfb_session.sh
source "$(dirname "$0")/xvfb_session.sh"

start_xvfb
export SDL_AUDIODRIVER=dummy
start_window_program "$DEMO" key_codes_probe --onlyvisible

expect_codes "F1 shift+F1 shift+F10 ctrl+F1 ctrl+F10 alt+F1 alt+F5 alt+F10" \
  "0 59 0 84 0 93 0 94 0 103 0 104 0 108 0 113"
expect_codes "F11 F12 shift+F11 shift+F12 ctrl+F11 ctrl+F12 alt+F11 alt+F12" \
  "0 133 0 134 0 135 0 136 0 137 0 138 0 139 0 140"
expect_codes "alt+1 alt+2 alt+9 alt+0 alt+minus alt+equal" \
  "0 120 0 121 0 128 0 129 0 130 0 131"
expect_codes "ctrl+Home ctrl+End ctrl+Prior ctrl+Next ctrl+Left ctrl+Right" \
  "0 119 0 117 0 132 0 118 0 115 0 116"
expect_codes "ctrl+Up ctrl+Down ctrl+Insert ctrl+Delete alt+Home alt+Up alt+Next alt+Delete" \
  "0 141 0 145 0 146 0 147 0 151 0 152 0 161 0 163"
expect_codes "Up shift+Left End Insert" "0 72 0 75 0 79 0 82"
expect_codes "Tab shift+Tab ctrl+Tab alt+Tab" "9 0 15 0 148 0 165"
expect_codes "Return ctrl+Return BackSpace ctrl+BackSpace alt+BackSpace alt+Escape" \
  "13 10 8 127 0 14 0 1"
expect_codes "space ctrl+space alt+space a shift+a ctrl+a ctrl+2 ctrl+6" "32 32 32 97 65 1 0 3 30"
expect_codes "alt+q alt+a alt+z alt+m alt+bracketleft alt+semicolon alt+slash" \
  "0 16 0 30 0 44 0 50 0 26 0 39 0 53"
# Without Num Lock the keypad is a cursor block; its operators type, and are keys with Ctrl
# and Alt.
expect_codes "KP_Home KP_Up ctrl+KP_Up KP_Subtract ctrl+KP_Subtract alt+KP_Add KP_Enter" \
  "0 71 0 72 0 141 45 0 142 0 78 13"
# With Num Lock the keypad types digits, but with Ctrl it is the cursor block still.
expect_codes "Num_Lock KP_Home ctrl+KP_Home KP_Up Num_Lock KP_Up" "55 0 119 56 0 72"
# Scroll Lock is the window's own: the program reads nothing of it.
expect_codes "Scroll_Lock Scroll_Lock x" "120"

# Alt takes the key's place, whatever the layout prints on it; Ctrl takes the printed letter.
setxkbmap de
expect_codes "alt+z alt+y ctrl+z alt+ssharp alt+udiaeresis" "0 21 0 44 26 0 130 0 26"
setxkbmap fr
expect_codes "alt+ampersand alt+eacute alt+a" "0 120 0 121 0 16"
setxkbmap us

xdotool key Escape
for _ in $(seq 100); do
  kill -0 "$DEMO_PID" 2>/dev/null || break
  sleep 0.05
done
status=0
wait "$DEMO_PID" || status=$?
DEMO_PID=""
[[ $status -eq 0 ]] || fail "exit code $status after Esc"
[[ "$(tail -n1 "$WORK/demo.out")" == "27" ]] || fail "Esc did not arrive last"
echo "window key codes test passed"
