#!/usr/bin/env bash
# Sixfall from the package, started as its menu entry starts it: a game given up and a name
# entered, and the table lands in the data folder (XDG_DATA_HOME, here with a blank in its name),
# not in the folder the menu started it in.
#   sixfall_from_menu.sh DEB_DIR
# shellcheck source=tests/e2e/game_window.sh
source "$(dirname "$0")/../e2e/game_window.sh"
# shellcheck source=tests/package/package_root.sh
source "$(dirname "$0")/package_root.sh"
unpack_package "$1"
write_menu_starter sixfall

export XDG_DATA_HOME="$work/data home"
mkdir -p "$XDG_DATA_HOME/sixfall"
store_reference_calibration "data home/sixfall/sixsped"
start_game Sixfall "$work/from-menu-sixfall"

press x        # welcome: any key
press m        # task screen: play with sound
press x 1      # the tables, then the game starts
press g 1      # give up the first piece
press x        # the game's last screen
for letter in M e n u; do press "$letter" 0.1; done
press Return 1 # the name goes into the all-time table
press e        # task screen: end
press x        # the tables once more
wait_for_end

expect_farewell_and_name "data home/sixfall/sixsc" Menu
[ ! -e "$work/sixsc" ] || fail "the table was written where the menu started the game"
echo "Sixfall from the menu passed"
