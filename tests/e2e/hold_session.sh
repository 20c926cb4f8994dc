#!/usr/bin/env bash
# Shared by the window tests of the gamepad and of standing still: the hold probe (Sixfall in
# its window, see hold_probe.cpp) started like a game (game_window.sh: press, wait_for_end and
# the scratch folder "$work" come from there). Source it, then:
#   start_probe PATH/TO/hold_probe   (WINDOW holds its window's id)
#   wait_text PATTERN [SECONDS]      (until the screen's texts match PATTERN, grep -E)
#   pad COMMAND...                   (a command for the virtual pad: attach, down N, up N, ...)
#   pad_press BUTTON                 (down, a tenth of a second, up)
#   frames                           (how many new pictures the window has shown so far)
#   lag                              (how far the program's clock is behind, at the last text)
# shellcheck source=tests/e2e/game_window.sh
source "$(dirname "${BASH_SOURCE[0]}")/game_window.sh"

# The probe's output has a line for every picture: only its last texts are worth showing.
fail() {
  echo "FAIL: $*" >&2
  echo "--- the probe's last lines" >&2; grep -v '^frame$' "$work/stdout" | tail -n 8 >&2 || true
  echo "--- standard error" >&2; cat "$work/stderr" >&2 || true
  exit 1
}

start_probe() {
  mkfifo "$work/commands"
  # Held open for reading and writing, so that neither end waits for the other.
  exec 3<>"$work/commands"
  GAME_INPUT="$work/commands" start_game Sixfall "$1"
  # shellcheck disable=SC2034  # for the scripts that source this one
  WINDOW=$(xdotool search --onlyvisible --name '^Sixfall$' | head -n 1)
}

wait_text() {
  local pattern=$1 seconds=${2:-10}
  for _ in $(seq $((seconds * 20))); do
    if grep '^text ' "$work/stdout" | tail -n 1 | grep -qE -- "$pattern"; then return 0; fi
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended while waiting for \"$pattern\""
    sleep 0.05
  done
  fail "the screen did not come to say \"$pattern\" within $seconds s"
}

pad() {
  echo "pad $*" >&3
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
