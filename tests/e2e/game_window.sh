#!/usr/bin/env bash
# Shared by the game window tests: a game started in a scratch folder under a private Xvfb,
# keys typed at its window like a player's, and its end awaited. Source it, then:
#   start_game TITLE PATH/TO/GAME [ARGUMENTS...]  (files put into "$work" beforehand are the
#                                      game's; the window settings are kept in "$work/config")
#   press KEY [SECONDS]               (xdotool key name; waits 0.4 s afterwards by default)
#   wait_for_end                      (fails unless the game ends with exit code 0)
#   store_reference_calibration FILE  (a speed file of 714 hundredths: no speed check runs)
#   expect_farewell_and_name SCOREFILE NAME  (a falling game's table and its goodbye)
set -euo pipefail
# shellcheck source=tests/e2e/private_xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/private_xvfb.sh"

work=$(mktemp -d)
# A player of their own: no window settings of this machine's user, none left behind.
export XDG_CONFIG_HOME=$work/config
xvfb_pid=""
game_pid=""
game_title=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  # Gone for good before the test ends, so that no later server is mistaken for this one.
  [ -n "$xvfb_pid" ] && { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; } || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- standard output" >&2; cat "$work/stdout" >&2 || true
  echo "--- standard error" >&2; cat "$work/stderr" >&2 || true
  exit 1
}

start_game() {
  game_title=$1
  local game
  game=$(realpath "$2")
  shift 2
  # A game started again finds the server of the first start.
  if [ -z "$xvfb_pid" ]; then
    launch_private_xvfb 1280x1024 "$work/xvfb.log" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    xvfb_pid=$LAUNCHED_XVFB_PID
  fi
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

  # Standard input from GAME_INPUT (a file or FIFO) where set, else none.
  (cd "$work" && exec "$game" "$@" <"${GAME_INPUT:-/dev/null}" >"$work/stdout" 2>"$work/stderr") &
  game_pid=$!

  local window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "^$game_title\$" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$game_pid" 2>/dev/null || fail "$game_title ended before its window appeared"
    sleep 0.1
  done
  [ -n "$window" ] || fail "no $game_title window appeared"
  # Keys go through XTEST to the focused window, as a keyboard's would.
  xdotool windowfocus --sync "$window" || fail "cannot focus the $game_title window"
  sleep 0.5
}

press() {
  kill -0 "$game_pid" 2>/dev/null || fail "$game_title ended before the key $1"
  xdotool key "$1"
  sleep "${2:-0.4}"
}

wait_for_end() {
  for _ in $(seq 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$game_pid" 2>/dev/null; then fail "$game_title did not end"; fi
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" -eq 0 ] || fail "exit code $status"
}

# A stored calibration of 714 hundredths (Real48 8A 00 00 00 80 32), so no speed check runs.
store_reference_calibration() {
  printf '\x8a\x00\x00\x00\x80\x32' >"$work/$1"
}

expect_farewell_and_name() {
  grep -aq "$2" "$work/$1" || fail "the score file lacks the name $2"
  [ "$(stat -c %s "$work/$1")" -eq 270 ] || fail "the score file is not 270 bytes"
  grep -q 'Tschüß' "$work/stdout" || fail "no farewell on standard output"
}
