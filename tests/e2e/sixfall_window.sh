#!/usr/bin/env bash
# The real Sixfall in a window under a private Xvfb, typed at like a player: welcome, menu,
# tables, a game given up at once, the name entry, the menu again and the end.
#   sixfall_window.sh PATH/TO/sixfall
source "$(dirname "$0")/game_window.sh"

# A stored calibration of 714 hundredths (Real48 8A 00 00 00 80 32), so no speed check runs.
printf '\x8a\x00\x00\x00\x80\x32' >"$work/sixsped"
start_game Sixfall "$1"

press x        # welcome: any key
press m        # task screen: play with sound
press x 1      # the tables, then the game starts
press g 1      # give up the first piece
press x        # the game's last screen
for letter in F e n s t e r; do press "$letter" 0.1; done
press Return 1 # the name goes into the all-time table
press e        # task screen: end
press x        # the tables once more
wait_for_end

grep -aq 'Fenster' "$work/sixsc" || fail "the score file lacks the name"
[ "$(stat -c %s "$work/sixsc")" -eq 270 ] || fail "the score file is not 270 bytes"
grep -q 'Tschüß' "$work/stdout" || fail "no farewell on standard output"
echo "Sixfall window run passed"
