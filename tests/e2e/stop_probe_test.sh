#!/usr/bin/env bash
# Stop signals and a lost display end a program waiting in SDL's event wait at once, through
# Halt, with 128 + the signal's number or with 0; an event sent to a window already gone is let
# pass, while any other error of the window system still ends the program.
#   stop_probe_test.sh PATH/TO/stop_probe
# shellcheck source=tests/e2e/xvfb_session.sh
source "$(dirname "$0")/xvfb_session.sh"
# A background job of a script ignores SIGINT unless job control is on; the probe must get it.
set -m
PROBE=$1

start_probe() {
  start_xvfb
  "$PROBE" wait >"$WORK/demo.out" 2>"$WORK/demo.err" &
  DEMO_PID=$!
  wait_for_lines 1
}

stop_xvfb() {
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
}

# expect_end CASE SECONDS EXIT_CODE
expect_end() {
  local i
  for ((i = 0; i < $2 * 20; i++)); do
    kill -0 "$DEMO_PID" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$DEMO_PID" 2>/dev/null; then fail "$1: still waiting after $2 s"; fi
  local status=0
  wait "$DEMO_PID" || status=$?
  DEMO_PID=""
  [ "$status" -eq "$3" ] || fail "$1: exit code $status, not $3"
  grep -qx "terminated with $3" "$WORK/demo.out" || fail "$1: not ended through Halt"
  echo "$1: exit code $status after $((i * 50)) ms or less"
}

for stop in TERM:143 INT:130 HUP:129; do
  start_probe
  kill -s "${stop%:*}" "$DEMO_PID"
  expect_end "SIG${stop%:*}" 2 "${stop#*:}"
  stop_xvfb
done

start_probe
stop_xvfb
expect_end "display lost" 3 0
grep -q "connection to display .* was lost" "$WORK/demo.err" || fail "no word of the lost display"

start_xvfb
status=0
"$PROBE" late-wakeup >"$WORK/demo.out" 2>"$WORK/demo.err" || status=$?
for when in "while the video runs" "after the video ended"; do
  grep -qx "an event to the gone window $when is harmless" "$WORK/demo.out" ||
    fail "an event to the gone window $when ended the program"
done
[ "$status" -eq 1 ] || fail "mapping the gone window: exit code $status, not 1"
grep -q "X_MapWindow" "$WORK/demo.err" || fail "mapping the gone window was not reported"
if grep -q "X_SendEvent" "$WORK/demo.err"; then fail "an event to the gone window was reported"; fi

echo "stop probe passed"
