#!/usr/bin/env bash
# The real Sixfall in a window under a private Xvfb, typed at like a player: welcome, menu,
# tables, a game given up at once, the name entry, the menu again and the end.
#   sixfall_window.sh PATH/TO/sixfall
# shellcheck source=tests/e2e/game_window.sh
source "$(dirname "$0")/game_window.sh"

store_reference_calibration sixsped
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

expect_farewell_and_name sixsc Fenster
echo "Sixfall window run passed"
