#!/usr/bin/env bash
# Starts an Xvfb of the test's own. Source it, then:
#   launch_private_xvfb SIZE LOG   (e.g. 1280x1024; exports DISPLAY, sets LAUNCHED_XVFB_PID;
#                                   returns 1 when no server would start)
# Each server gets a display number picked at random from a wide range instead of the lowest free
# one: a server started on the number of one that is still going away (another test just ended)
# would have its clients reach the old one, which then vanishes under them.
launch_private_xvfb() {
  local size=$1 log=$2 number
  for _ in $(seq 20); do
    number=$(((RANDOM * 32768 + RANDOM) % 60000 + 1000))
    if [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; then continue; fi
    Xvfb ":$number" -screen 0 "${size}x24" -nolisten tcp -noreset >"$log" 2>&1 &
    LAUNCHED_XVFB_PID=$!
    # The server names its display before it takes connections.
    for _ in $(seq 100); do
      kill -0 "$LAUNCHED_XVFB_PID" 2>/dev/null || break
      if DISPLAY=":$number" xdotool getdisplaygeometry >/dev/null 2>&1; then
        export DISPLAY=":$number"
        return 0
      fi
      sleep 0.1
    done
    kill "$LAUNCHED_XVFB_PID" 2>/dev/null || true
    wait "$LAUNCHED_XVFB_PID" 2>/dev/null || true
  done
  return 1
}
