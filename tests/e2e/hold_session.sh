#!/usr/bin/env bash
# Shared by the window tests of the gamepad and of standing still: the hold probe (Sixfall in
# its window, see hold_probe.cpp) in a scratch folder under a private Xvfb. Source it, then:
#   start_probe PATH/TO/hold_probe   (files put into "$work" beforehand are the game's)
#   wait_text PATTERN [SECONDS]      (until the screen's texts match PATTERN, grep -E)
#   press KEY                        (an xdotool key name, at the focused window)
#   pad COMMAND...                   (a command for the virtual pad: attach, down N, up N, ...)
#   pad_press BUTTON                 (down, a tenth of a second, up)
#   frames                           (how many new pictures the window has shown so far)
#   lag                              (how far the program's clock is behind, at the last text)
#   wait_for_end                     (fails unless the game ends with exit code 0)
set -euo pipefail
# shellcheck source=tests/e2e/private_xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/private_xvfb.sh"

work=$(mktemp -d)
xvfb_pid=""
probe_pid=""
cleanup() {
  exec 3>&- || true
  [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; } || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- the probe's last lines" >&2; grep -v '^frame$' "$work/stdout" | tail -n 8 >&2 || true
  echo "--- standard error" >&2; cat "$work/stderr" >&2 || true
  exit 1
}

start_probe() {
  local probe
  probe=$(realpath "$1")
  launch_private_xvfb 1280x1024 "$work/xvfb.log" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  xvfb_pid=$LAUNCHED_XVFB_PID
  export SDL_AUDIODRIVER=dummy
  mkfifo "$work/commands"
  (cd "$work" && exec "$probe" <"$work/commands" >"$work/stdout" 2>"$work/stderr") &
  probe_pid=$!
  exec 3>"$work/commands"
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Sixfall$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$probe_pid" 2>/dev/null || fail "the probe ended before its window appeared"
    sleep 0.1
  done
  [ -n "$window" ] || fail "no Sixfall window appeared"
  xdotool windowfocus --sync "$window" || fail "cannot focus the window"
}

wait_text() {
  local pattern=$1 seconds=${2:-10}
  for _ in $(seq $((seconds * 20))); do
    if grep '^text ' "$work/stdout" | tail -n 1 | grep -qE -- "$pattern"; then return 0; fi
    kill -0 "$probe_pid" 2>/dev/null || fail "the game ended while waiting for \"$pattern\""
    sleep 0.05
  done
  fail "the screen did not come to say \"$pattern\" within $seconds s"
}

press() {
  xdotool key --window "$window" "$1" 2>/dev/null || xdotool key "$1"
}

# The game may have ended on the command before: nobody reads them then.
trap '' PIPE
pad() {
  echo "pad $*" >&3 2>/dev/null || true
}

pad_press() {
  pad down "$1"
  sleep 0.1
  pad up "$1"
}

frames() {
  grep -c '^frame$' "$work/stdout" || true
}

lag() {
  grep '^text ' "$work/stdout" | tail -n 1 | cut -d' ' -f3
}

wait_for_end() {
  exec 3>&-
  for _ in $(seq 100); do
    kill -0 "$probe_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$probe_pid" 2>/dev/null; then fail "the game did not end"; fi
  local status=0
  wait "$probe_pid" || status=$?
  probe_pid=""
  [ "$status" -eq 0 ] || fail "exit code $status"
}
