#!/usr/bin/env bash
# Without any display the demo reports the graphics error and ends with exit code 1, and
# without a sound device nothing else changes.
#   no_display_test.sh PATH/TO/platform_demo
DEMO=$1
# shellcheck source=tests/e2e/xvfb_session.sh
source "$(dirname "$0")/xvfb_session.sh"

unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
# A machine with a graphics card could be driven directly from the console; keep to X.
if [[ -e /dev/dri ]]; then export SDL_VIDEODRIVER=x11; fi

status=0
timeout 20 "$DEMO" </dev/null >"$WORK/demo.out" 2>"$WORK/demo.err" || status=$?
[[ $status -eq 1 ]] || fail "exit code $status, expected 1"
grep -qxF "Graphics error: graphics not initialized (use InitGraph)" \
  "$WORK/demo.out" "$WORK/demo.err" || fail "no graphics error reported"
# Before that report the platform says why: no display set, or the one named not reachable.
grep -qF "cannot open the screen: no display is set" "$WORK/demo.err" ||
  fail "no reason given without a display: $(cat "$WORK/demo.err")"
status=0
DISPLAY=:987 timeout 20 "$DEMO" </dev/null >"$WORK/demo.out" 2>"$WORK/demo.err" || status=$?
[[ $status -eq 1 ]] || fail "exit code $status with an unreachable display, expected 1"
grep -qF "cannot open the screen on display :987 (DISPLAY): it cannot be reached" \
  "$WORK/demo.err" || fail "the unreachable display is not named: $(cat "$WORK/demo.err")"
echo "no display test passed"
