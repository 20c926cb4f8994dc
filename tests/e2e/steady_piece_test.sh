#!/usr/bin/env bash
# A series of quick moves in a real Sixfall window: no frame the window shows catches the moment
# between the piece being erased and drawn again, so the lit part of the well never shrinks while
# the first piece falls and moves.
#   steady_piece_test.sh PATH/TO/sixfall_frames_probe
# shellcheck source=tests/e2e/game_window.sh
source "$(dirname "$0")/game_window.sh"

store_reference_calibration sixsped
probe=$(realpath "$1")
frames="$work/frames.txt"
printf '#!/bin/sh\nexec %s %s\n' "$probe" "$frames" >"$work/sixfall"
chmod +x "$work/sixfall"
start_game Sixfall "$work/sixfall"

press x    # welcome
press m    # task screen: play with sound
press x 1  # the tables; the game starts
before=$(wc -l <"$frames")
# Every key costs a fall step: the keys are typed as fast as a player might, then the moves are
# given time to be done.
xdotool key --delay 120 Left Left Left Right Right Right Right Right Left Left Left Right Right Left
sleep 3
moves=$(tail -n +"$((before + 1))" "$frames" | head -n "$(($(wc -l <"$frames") - before))")
press g 1  # give the game up
press Escape
echo "frames during the moves: $(tr "\n" " " <<<"$moves")"
shown=$(wc -l <<<"$moves")
[ "$shown" -ge 5 ] || fail "only $shown frames were shown during the moves"
awk 'NR > 1 && $1 < last { print "frame " NR " shows " $1 " lit pixels after " last; bad = 1 }
     { last = $1 } END { exit bad }' <<<"$moves" || fail "a frame without the whole piece"
echo "steady piece test passed: $shown frames during the moves"
