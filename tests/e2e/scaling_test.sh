#!/usr/bin/env bash
# The window at many sizes: the picture is the even scaling of the screen (every screen pixel the
# same size, one soft edge at most), exact at whole multiples, 4:3 between black bars; Scroll Lock
# switches to whole factors and back; the window never gets smaller than the screen; full screen
# lays the picture out for the size the window really has.
#   scaling_test.sh PATH/TO/platform_demo PATH/TO/scale_check
DEMO=$1
CHECK=$2
# shellcheck source=tests/e2e/xvfb_session.sh
source "$(dirname "$0")/xvfb_session.sh"

"$DEMO" --headless-dump "$WORK" || fail "headless dump"
start_xvfb 1920x1080
start_demo_window

window_size() {
  xdotool getwindowgeometry "$WINDOW" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p'
}

# Sizes the window and waits until it has that size and the picture has been drawn for it.
# At the screen's corner, so that a screenshot of it is not cut off by the screen's edge.
resize_to() {
  xdotool windowmove --sync "$WINDOW" 0 0 || true
  xdotool windowsize --sync "$WINDOW" "$1" "$2" || true
  for _ in $(seq 50); do
    [[ "$(window_size)" == "$1 $2" ]] && break
    sleep 0.05
  done
  sleep 0.3
}

# The window's picture against the scaled unscaled screen `reference` (or `alternative`, the
# other blink phase of a text screen).
expect_scaled() {
  local reference=$1 name=$2 mode=${3:-even} alternative=${4:-}
  import -window "$WINDOW" "$WORK/$name.png"
  local result
  if ! result=$("$CHECK" "$reference" "$WORK/$name.png" "$mode"); then
    [[ -n "$alternative" ]] && result=$("$CHECK" "$alternative" "$WORK/$name.png" "$mode") ||
      fail "$name: $result"
  fi
  echo "$name: $result"
  if [[ -n "${SCREENSHOT_DIR:-}" ]]; then cp "$WORK/$name.png" "$SCREENSHOT_DIR/"; fi
}

expect_scaled "$WORK/graphics.png" start-1280x960
for size in 800x600 1000x700 1024x768 1366x768 1920x1080 640x480 1600x1000; do
  resize_to "${size%x*}" "${size#*x}"
  expect_scaled "$WORK/graphics.png" "graphics-$size"
done

# Whole factors only: at 1000 x 700 that is 640 x 480 in the middle, pixel for pixel.
resize_to 1000 700
xdotool key Scroll_Lock
sleep 0.3
expect_scaled "$WORK/graphics.png" whole-1000x700 whole
xdotool key Scroll_Lock
sleep 0.3
expect_scaled "$WORK/graphics.png" even-again-1000x700

# The text screen: every glyph row and column the same size.
xdotool key t
wait_for_lines 3
for size in 800x600 1280x960 1000x700; do
  resize_to "${size%x*}" "${size#*x}"
  expect_scaled "$WORK/text-image.png" "text-$size" even "$WORK/text-image-blink-off.png"
done
xdotool key g
wait_for_lines 5

# Smaller than the screen the window does not get: it comes back to at least 640 x 480.
xdotool windowsize "$WINDOW" 500 400 || true
for _ in $(seq 50); do
  read -r width height <<<"$(window_size)"
  [[ $width -ge 640 && $height -ge 480 ]] && break
  sleep 0.05
done
read -r width height <<<"$(window_size)"
[[ $width -ge 640 && $height -ge 480 ]] || fail "the window stayed ${width}x${height}"
sleep 0.3
expect_scaled "$WORK/graphics.png" "after-too-small-${width}x${height}"

# Full screen, with no window manager to help: whatever size the window ends up with, the
# picture is laid out for it.
resize_to 1280 960
xdotool key alt+Return
sleep 0.8
read -r width height <<<"$(window_size)"
expect_scaled "$WORK/graphics.png" "fullscreen-${width}x${height}"
xdotool key alt+Return
sleep 0.5

xdotool key q
wait "$DEMO_PID" || fail "exit code $? after q"
DEMO_PID=""
echo "scaling test passed"
