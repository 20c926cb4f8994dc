#!/usr/bin/env bash
# The demo in a real window: the screenshot, scaled back, equals the headless framebuffer of the
# same calls; typed keys arrive as PC key codes; the text screen shows; q says goodbye.
#   demo_window_test.sh PATH/TO/platform_demo
DEMO=$1
# shellcheck source=tests/e2e/xvfb_session.sh
source "$(dirname "$0")/xvfb_session.sh"

"$DEMO" --headless-dump "$WORK" || fail "headless dump"
start_xvfb

# Lines: "ready" after each screen is shown, then one number per key code read.
start_demo_window

# Compares the window's picture, shrunk by its whole scale factor, with a headless PNG.
expect_window_shows() {
  local expected=$1 name=$2
  sleep 0.2
  import -window "$WINDOW" "$WORK/$name.png"
  local size width height
  size=$(identify -format '%w %h' "$WORK/$name.png")
  read -r width height <<<"$size"
  local scale=$((width / 640))
  [[ $scale -ge 1 && $width -eq $((640 * scale)) && $height -eq $((480 * scale)) ]] ||
    fail "$name: window is ${width}x${height}, no whole multiple of 640x480"
  convert "$WORK/$name.png" -sample "$((100 / scale))%" "$WORK/$name-1x.png"
  local differing
  differing=$(compare -metric AE "$WORK/$name-1x.png" "$expected" "$WORK/$name-diff.png" 2>&1) ||
    true
  [[ "$differing" == "0" ]] || fail "$name: $differing pixels differ from $expected"
}

expect_window_shows "$WORK/graphics.png" scene

expect_codes "Left" "0 75"
expect_codes "ctrl+Right ctrl+Left" "0 116 0 115"
expect_codes "Up Down Right Home End Prior Next Insert Delete" \
  "0 72 0 80 0 77 0 71 0 79 0 73 0 81 0 82 0 83"
expect_codes "F1 F10 F11 F12" "0 59 0 68 0 133 0 134"
expect_codes "Return KP_Enter Escape BackSpace Tab space" "13 13 27 8 9 32"
expect_codes "a shift+a 5 ctrl+a ctrl+z alt+q alt+m" "97 65 53 1 26 0 16 0 50"
# Alt+Enter belongs to the window: the program sees only the x after it.
expect_codes "alt+Return x" "120"
xdotool key alt+Return  # and back: the window has its old size and picture again
expect_window_shows "$WORK/graphics.png" scene-after-fullscreen

# Characters follow the keyboard layout: on a German one the umlaut keys type code page 437.
setxkbmap de
expect_codes "adiaeresis odiaeresis udiaeresis shift+adiaeresis ssharp" "132 148 129 142 225"
setxkbmap us

# Resizing letterboxes the picture; back at the whole scale it is exact again.
xdotool windowsize --sync "$WINDOW" 1000 600
sleep 0.3
import -window "$WINDOW" "$WORK/resized.png"
bar=$(convert "$WORK/resized.png" -crop 100x600+0+0 -format '%[fx:maxima]' info:)
[[ "$bar" == "0" ]] || fail "the letterbox bar beside a 4:3 picture is not black"
picture=$(convert "$WORK/resized.png" -crop 800x600+100+0 -format '%[fx:maxima]' info:)
[[ "$picture" != "0" ]] || fail "the resized window shows no picture"
xdotool windowsize --sync "$WINDOW" 1280 960
expect_window_shows "$WORK/graphics.png" scene-after-resize

# A hidden window draws nothing and breaks nothing; shown again, it shows the screen.
xdotool windowunmap --sync "$WINDOW"
sleep 0.2
xdotool windowmap --sync "$WINDOW"
xdotool windowfocus --sync "$WINDOW"
expect_window_shows "$WORK/graphics.png" scene-after-unmap

# The text screen: not blank, and lit in several colours.
expect_codes "t" "116 ready"
sleep 0.2
import -window "$WINDOW" "$WORK/text.png"
lit=$(convert "$WORK/text.png" -fill white +opaque black -format '%[fx:mean]' info:)
awk -v lit="$lit" 'BEGIN { exit !(lit > 0.005) }' || fail "the text screen looks blank ($lit)"
colours=$(convert "$WORK/text.png" -unique-colors -format '%w' info:)
[[ $colours -ge 8 ]] || fail "the text screen shows only $colours colours"

expect_codes "g" "103 ready"
expect_window_shows "$WORK/graphics.png" scene-again

# The flash after a cleared row sets sixteen background hues with no wait between them; each
# still gets a frame of its own during the wait that follows, and the picture ends as before.
lines_before=$(wc -l <"$WORK/demo.out")
xdotool key f
wait_for_lines $((lines_before + 2))
flash=$(tail -n1 "$WORK/demo.out")
[[ "$flash" == "hues 15 14 13 12 11 10 9 8 7 6 5 4 3 2 1 0" ]] || fail "flash frames: $flash"
expect_window_shows "$WORK/graphics.png" scene-after-flash

xdotool key q
for _ in $(seq 100); do
  kill -0 "$DEMO_PID" 2>/dev/null || break
  sleep 0.05
done
status=0
wait "$DEMO_PID" || status=$?
DEMO_PID=""
[[ $status -eq 0 ]] || fail "exit code $status after q"
[[ "$(tail -n1 "$WORK/demo.out")" == "Tschüß" ]] || fail "no farewell on standard output"
echo "window demo test passed"
