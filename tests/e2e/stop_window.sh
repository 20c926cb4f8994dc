#!/usr/bin/env bash
# The real Sixfall in a window ends promptly, without burning the processor, and keeps its
# score file whole: when its display goes away (exit code 0, as when the window is closed), and
# on SIGTERM, SIGINT and SIGHUP (128 + the signal's number) at the welcome screen, during a
# game, on a text screen, at the name entry and just as a name is stored.
#   stop_window.sh PATH/TO/sixfall
# shellcheck source=tests/e2e/game_window.sh
source "$(dirname "$0")/game_window.sh"
# A background job of a script ignores SIGINT unless job control is on; the game must get it.
set -m

game=$1
ticks_per_second=$(getconf CLK_TCK)

# The processor time the process has used so far, in clock ticks.
cpu_ticks() {
  local fields
  read -r -a fields 2>/dev/null <"/proc/$1/stat" || return 1
  echo $((fields[13] + fields[14]))
}

stop_xvfb() {
  [ -n "$xvfb_pid" ] || return 0
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}

# expect_end CASE SECONDS EXIT_CODE TICKS_BEFORE: the game ends within SECONDS with EXIT_CODE
# and has used less than a second of processor time since it had used TICKS_BEFORE.
expect_end() {
  local what=$1 seconds=$2 expected=$3 before=$4
  local ticks=$before now i
  for ((i = 0; i < seconds * 20; i++)); do
    now=$(cpu_ticks "$game_pid") || break
    ticks=$now
    sleep 0.05
  done
  local used=$((ticks - before))
  if kill -0 "$game_pid" 2>/dev/null; then
    fail "$what: still running after ${seconds} s, $used of $ticks_per_second ticks a second used"
  fi
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" -eq "$expected" ] || fail "$what: exit code $status, not $expected"
  [ "$used" -lt "$ticks_per_second" ] || fail "$what: $used ticks of processor time on the way out"
  echo "$what: exit code $status after $((i * 50)) ms or less, $used ticks"
}

no_replacement_left() {
  local left
  left=$(find "$work" -name 'sixsc?*' | head -n 1)
  [ -z "$left" ] || fail "$1: a replacement score file is left: $left"
}

scores_kept() {
  cmp -s "$work/sixsc" "$work/stored" || fail "$1: the score file changed"
  no_replacement_left "$1"
}

# Where the game is sent before its end.
at_the_welcome() { :; }
at_the_tables() {
  press x # welcome: any key
  press m # task screen: play with sound
}
in_a_game() {
  at_the_tables
  press x 1 # the tables, then the game starts
  press Left
  press Right
  press Down
}
at_the_name() {
  at_the_tables
  press x 1
  press g 1 # give up the first piece
  press x   # the game's last screen
  press Z 0.1
  press o
}

# signal_case CASE SIGNAL EXIT_CODE PLACE: the signal at the place
signal_case() {
  local what=$1 signal=$2 code=$3 place=$4
  start_game Sixfall "$game"
  "$place"
  local before
  before=$(cpu_ticks "$game_pid")
  kill -s "$signal" "$game_pid"
  expect_end "$what" 2 "$code" "$before"
  stop_xvfb
  scores_kept "$what"
}

# display_case CASE PLACE: the X server ends with the game at the place
display_case() {
  local what=$1 place=$2
  start_game Sixfall "$game"
  "$place"
  local before
  before=$(cpu_ticks "$game_pid")
  stop_xvfb
  expect_end "$what" 3 0 "$before"
  scores_kept "$what"
}

store_reference_calibration sixsped

# A name stored as a player would: the score file to keep whole.
start_game Sixfall "$game"
press x
press m
press x 1
press g 1
press x
for letter in F e n s t e r; do press "$letter" 0.1; done
press Return 1
press e
press x
wait_for_end
stop_xvfb
expect_farewell_and_name sixsc Fenster
cp "$work/sixsc" "$work/stored"

signal_case "SIGTERM at the welcome screen" TERM 143 at_the_welcome
signal_case "SIGINT during a game" INT 130 in_a_game
signal_case "SIGHUP at the tables" HUP 129 at_the_tables
signal_case "SIGTERM at the name entry" TERM 143 at_the_name
display_case "display lost at the welcome screen" at_the_welcome
display_case "display lost during a game" in_a_game
display_case "display lost at the name entry" at_the_name

# A signal just as the name goes in: the table is stored whole, or not at all.
start_game Sixfall "$game"
at_the_name
before=$(cpu_ticks "$game_pid")
xdotool key Return
kill -s TERM "$game_pid"
expect_end "SIGTERM as the name is stored" 2 143 "$before"
stop_xvfb
if ! cmp -s "$work/sixsc" "$work/stored"; then
  [ "$(stat -c %s "$work/sixsc")" -eq 270 ] || fail "the score file stored on SIGTERM is not whole"
  grep -aq Zo "$work/sixsc" || fail "the score file stored on SIGTERM lacks the name"
fi
no_replacement_left "SIGTERM as the name is stored"

echo "Sixfall ends on a lost display and on stop signals, its score file whole"
