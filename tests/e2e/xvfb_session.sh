#!/usr/bin/env bash
# Shared by the window tests: a private Xvfb on a free display, a scratch folder, and helpers
# to wait for the demo program's output. Source it; it cleans up when the test ends.
set -euo pipefail
# shellcheck source=tests/e2e/private_xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/private_xvfb.sh"

WORK=$(mktemp -d)
XVFB_PID=""
DEMO_PID=""

cleanup() {
  if [[ -n "$DEMO_PID" ]] && kill -0 "$DEMO_PID" 2>/dev/null; then kill "$DEMO_PID" 2>/dev/null || true; fi
  # Gone for good before the test ends, so that no later server is mistaken for this one.
  if [[ -n "$XVFB_PID" ]]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [[ -f "$WORK/demo.out" ]]; then
    echo "--- demo stdout:" >&2
    cat "$WORK/demo.out" >&2
  fi
  if [[ -f "$WORK/demo.err" ]]; then
    echo "--- demo stderr:" >&2
    cat "$WORK/demo.err" >&2
  fi
  exit 1
}

# A screen of 1400 x 1100 (the default) fits the 640 x 480 picture twice: the window opens at
# scale 2. Another size may be given, e.g. 1920x1080.
start_xvfb() {
  local size=${1:-1400x1100}
  launch_private_xvfb "$size" "$WORK/xvfb.log" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
  XVFB_PID=$LAUNCHED_XVFB_PID
}

# Waits until the demo has printed `count` lines (at most 10 s).
wait_for_lines() {
  local count=$1
  for _ in $(seq 200); do
    if [[ $(wc -l <"$WORK/demo.out") -ge $count ]]; then return 0; fi
    if ! kill -0 "$DEMO_PID" 2>/dev/null; then break; fi
    sleep 0.05
  done
  fail "expected $count lines of output"
}

# Starts `program` in its window titled `title`, waits for its first line of output and focuses
# the window (WINDOW holds its id, DEMO_PID the process). Further arguments go to xdotool's
# window search.
start_window_program() {
  local program=$1 title=$2
  shift 2
  "$program" >"$WORK/demo.out" 2>"$WORK/demo.err" &
  DEMO_PID=$!
  wait_for_lines 1
  WINDOW=$(timeout 10 xdotool search --sync "$@" --name "^$title\$" | head -n1) ||
    fail "no window titled $title"
  xdotool windowfocus --sync "$WINDOW"
}

# The demo program in its window, once it is "ready".
start_demo_window() {
  start_window_program "$DEMO" platform_demo
}

# Types `keys` (xdotool names) and expects exactly `codes` as the new output lines.
expect_codes() {
  local keys=$1 codes=$2
  local before
  before=$(wc -l <"$WORK/demo.out")
  local expected_count=$((before + $(wc -w <<<"$codes")))
  # shellcheck disable=SC2086
  xdotool key --delay 30 $keys
  wait_for_lines "$expected_count"
  sleep 0.2  # anything extra would show up now
  local got
  got=$(tail -n +"$((before + 1))" "$WORK/demo.out" | tr '\n' ' ' | sed 's/ $//')
  [[ "$got" == "$codes" ]] || fail "keys '$keys': expected '$codes', got '$got'"
}
