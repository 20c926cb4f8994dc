#!/usr/bin/env bash
# A whole game played in the real window while it is recorded (--record), then replayed
# headless from the recording: the same screen where the game waited at its end, the same
# files byte for byte, the same tones in the same order and the same farewell.
#   recording_window.sh sixfall|fivefall|quintolin PATH/TO/GAME PATH/TO/replay PATH/TO/tone_sequence
# shellcheck source=tests/e2e/game_window.sh
source "$(dirname "$0")/game_window.sh"
game=$1
replay=$3
tone_sequence=$4
typed=0  # keys typed so far

type_keys() {
  local pause=$1
  shift
  for key in "$@"; do
    press "$key" "$pause"
    typed=$((typed + 1))
  done
}

# The window's picture now; the screen replay shows after as many keys is compared below.
take_picture() {
  local window
  window=$(xdotool search --onlyvisible --name "^$game_title\$" | head -n 1)
  import -window "$window" "$work/window.png"
  keys_to_picture=$typed
}

# Board 4 covered with nine pieces (as tests/quintolin/covered_board_test.cpp places them).
quintolin_cover_board_four() {
  local placements=(
    "K K K K K H H H H H H H H H H H H"
    "K K K K K K K K K H H H H H H H" "M M M M M M M M M M M P P P P P P P P"
    "K K K K K K K K K H H H H H H H H H H" "M M M M M M M M M M P P P P P P P P"
    "K K K K K K H H H H H H H" "M M M M M M M M P P P P P P P P"
    "K K K K K K K K K K K K K H H" "d M M M M M M M M M M M M M M P P P"
    "M M M M M M H H H H H H H H" "s d K K K K K K K K P P P P P P P P P P"
    "K K K K H H H H H H H H H H" "d d M M M M M P P P P P P P P P P P"
    "K K H H H H H H H H H H H H" "d K K P P P P P P P P P P P P P P"
    "M M M M M M M M M M M M M M M H H H H H H H H H H"
    "s d K K K K K K K K K K K K K P P P P P P P P P"
    "M M M M M M M M M M M M M H H H H H H H H H H H H H"
    "d d K K K K K K K K K K K K K K P P P P P P P P P P P P P P"
  )
  for keys in "${placements[@]}"; do
    # shellcheck disable=SC2086
    type_keys 0.03 $keys
    type_keys 0.3 space
  done
}

# The falling games take their pieces from a seed made of the time of day: for them it stands
# still at a second whose pieces are known (bar, bar, 3 x 2 block in Sixfall; bar, bar, L in
# Fivefall), so that the keys below clear a row. Only the game's wall clock stands; its waits
# keep time.
faketime_library=$(find /usr/lib -path "*/faketime/libfaketimeMT.so.1" 2>/dev/null | head -n 1)
[[ -n "$faketime_library" ]] ||
  fail "libfaketime is missing: install the Debian package faketime (make deps does)"
at_frozen_time() {
  frozen=(/usr/bin/env "LD_PRELOAD=$faketime_library" "FAKETIME=2026-12-25 $1"
          FAKETIME_DONT_FAKE_MONOTONIC=1
          # In the sanitizer build the preloaded clock comes before the sanitizer's runtime,
          # which it would otherwise refuse.
          "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
}

# The rows in the all-time table's first entry of the score file $1 (after its 21-byte name and
# 4-byte points).
rows_of_best() {
  od -An -j25 -N2 -tu2 "$1" | tr -d ' '
}

# A falling game's bottom row filled from its known pieces and cleared: two bars laid flat from
# the left wall, the third piece turned and moved to the right wall; then the next piece
# mirrored, moved one step and dropped. The game's keys to turn, move left, move right, drop and
# mirror, and how many steps to the left the first bar goes and to the right the second and
# the third.
clear_the_bottom_row() {
  local turn=$1 left=$2 right=$3 drop=$4 mirror=$5
  # shellcheck disable=SC2046  # one word per key
  type_keys 0.1 "$turn" $(printf "$left %.0s" $(seq "$6"))
  type_keys 1.5 "$drop"
  # shellcheck disable=SC2046
  type_keys 0.1 "$turn" $(printf "$right %.0s" $(seq "$7"))
  type_keys 1.5 "$drop"
  # shellcheck disable=SC2046
  type_keys 0.1 "$turn" $(printf "$right %.0s" $(seq "$8"))
  type_keys 3 "$drop"        # the row clears, with its tones and flash
  type_keys 0.1 "$mirror" "$right"
  type_keys 1.5 "$drop"
}

# A falling game TITLE ($1) at PATH ($2) started recorded, with its speed file ($3) at the
# reference calibration, at the standing time of day ($4) whose pieces the keys below expect.
start_recorded_falling_game() {
  store_reference_calibration "$3"
  at_frozen_time "$4"
  start_game "$1" "${frozen[@]}" "$2" --record "$work/game.rec"
}

# The name entry after a game, then the end over the tables.
enter_the_name_and_end() {
  type_keys 0.1 F e n s t e r
  type_keys 1 Return           # the name goes into the all-time table
  type_keys 0.4 e x
}

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw"
unset SDL_DISKAUDIODELAY
case $game in
  sixfall)
    start_recorded_falling_game Sixfall "$2" sixsped 19:51:33
    type_keys 0.4 x m            # welcome, task screen: play with sound
    type_keys 1 x                # the tables, then the game starts
    clear_the_bottom_row d Left Right space s 6 2 8  # bar, bar, 3 x 2 block
    type_keys 1.5 g              # the piece after given up
    take_picture                 # the game's last screen
    type_keys 0.4 x
    enter_the_name_and_end
    files="sixsc sixsped"
    scores=sixsc
    farewell=$'Tschüß\n'
    ;;
  fivefall)
    start_recorded_falling_game Fivefall "$2" speed 00:24:49
    type_keys 0.4 x t            # welcome, task screen: assign the keys
    type_keys 1 x                # the tables, then the key dialog
    type_keys 0.4 a b space c r q  # left, right, drop, mirror, turn, give up
    type_keys 0.4 m              # task screen again: play with sound
    type_keys 1 x                # the tables, then the game starts
    clear_the_bottom_row r a b space c 4 2 6  # bar, bar, L on its side
    type_keys 1 q                # the piece after given up
    type_keys 1 x                # the game's last screen, then the statistics
    take_picture
    type_keys 1 Return           # the statistics, then the name entry
    enter_the_name_and_end
    files="highsc speed ftast"
    scores=highsc
    farewell=$'Tschüß\n'
    ;;
  quintolin)
    start_game Quintolin "$2" --record "$work/game.rec"
    type_keys 0.4 x x            # welcome, the task
    quintolin_cover_board_four
    take_picture                 # the board covered
    type_keys 0.4 e f            # back to the choice and the end
    files=""
    scores=""
    farewell=$'\n  Tschüß!'
    ;;
  *) fail "no such game: $game" ;;
esac
wait_for_end

mkdir "$work/replay" "$work/replay-picture"
"$replay" --play "$work/game.rec" --dir "$work/replay" >"$work/replay.out" 2>"$work/replay.err" ||
  fail "replay: $(cat "$work/replay.err")"
for file in $files; do
  cmp "$work/$file" "$work/replay/$file" || fail "the replayed $file differs"
done
if [[ -n "$scores" ]]; then
  [[ "$(rows_of_best "$work/$scores")" -ge 1 ]] || fail "no row was cleared in the window"
fi
[ "$(cat "$work/stdout"; echo .)" == "$farewell." ] || fail "the game's farewell: $(cat "$work/stdout")"
[ "$(cat "$work/replay.out"; echo .)" == "$farewell." ] ||
  fail "replay's farewell: $(cat "$work/replay.out")"

"$replay" --play "$work/game.rec" --dir "$work/replay-picture" --keys "$keys_to_picture" \
  >/dev/null || fail "replay of the first $keys_to_picture keys"
read -r width height <<<"$(identify -format '%w %h' "$work/window.png")"
scale=$((width / 640))
[[ $scale -ge 1 && $width -eq $((640 * scale)) && $height -eq $((480 * scale)) ]] ||
  fail "the window is ${width}x${height}, no whole multiple of 640x480"
convert "$work/window.png" -sample "$((100 / scale))%" "$work/window-1x.png"
differing=$(compare -metric AE "$work/window-1x.png" "$work/replay-picture/final.png" \
  "$work/diff.png" 2>&1) || true
[[ "$differing" == "0" ]] || fail "$differing pixels differ from what replay shows"

if [[ -n "$files" ]]; then
  "$tone_sequence" "$work/sound.raw" "$work/replay/events.log" >"$work/tones.out" ||
    fail "the tones differ: $(cat "$work/tones.out")"
fi
echo "$game recorded in the window and replayed headless: passed"
