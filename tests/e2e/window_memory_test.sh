#!/usr/bin/env bash
# The real Quintolin started four times on one desktop (Xvfb with the Openbox window manager): a
# window made 1000 x 750 and moved opens so again, without creeping by the frame; one left in
# full screen opens in full screen and returns from it to that size and place; a damaged
# settings file gives the first start's window again.
#   window_memory_test.sh PATH/TO/quintolin
# shellcheck source=tests/e2e/game_window.sh
source "$(dirname "$0")/game_window.sh"
settings=$XDG_CONFIG_HOME/quintolin/window

launch_private_xvfb 1280x1024 "$work/xvfb.log" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
xvfb_pid=$LAUNCHED_XVFB_PID
# Full screen is the window manager's to give; it ends with the server.
openbox --sm-disable --config-file /dev/null >"$work/openbox.log" 2>&1 &
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' ||
  fail "Openbox did not start: $(cat "$work/openbox.log")"

# "X Y WIDTH HEIGHT" of the game's window.
geometry() {
  local window
  window=$(xdotool search --onlyvisible --name '^Quintolin$' | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  echo "$X $Y $WIDTH $HEIGHT"
}
# Waits for the window to take the geometry "X Y WIDTH HEIGHT".
expect_geometry() {
  local now=""
  for _ in $(seq 50); do
    now=$(geometry)
    [ "$now" = "$1" ] && return 0
    sleep 0.1
  done
  fail "$2: the window is at \"$now\", not \"$1\""
}
end_quintolin() {
  press x        # welcome: any key
  press x        # the task: any key
  press f        # the choice: end
  wait_for_end
}
full_screen="0 0 1280 1024"

start_game Quintolin "$1"
first=$(geometry)
window=$(xdotool search --onlyvisible --name '^Quintolin$' | head -n 1)
xdotool windowsize "$window" 1000 750
xdotool windowmove "$window" 50 60
for _ in $(seq 50); do
  [[ "$(geometry)" == *" 1000 750" && "$(geometry)" != "$first" ]] && break
  sleep 0.1
done
moved=$(geometry)
[[ "$moved" == *" 1000 750" ]] || fail "the window was not resized: $moved"
end_quintolin
[ -f "$settings" ] || fail "no settings in $settings"

start_game Quintolin "$1"
expect_geometry "$moved" "the second start"
press alt+Return 0.5
expect_geometry "$full_screen" "full screen"
end_quintolin

start_game Quintolin "$1"
expect_geometry "$full_screen" "the start after full screen"
press alt+Return 0.5
expect_geometry "$moved" "back from full screen"
end_quintolin

printf 'width=99999999999\nheight=\nx=12\nfullscreen=yes\n\377\000' >"$settings"
start_game Quintolin "$1"
expect_geometry "$first" "with a damaged settings file"
end_quintolin
echo "window memory passed"
