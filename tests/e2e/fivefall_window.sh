#!/usr/bin/env bash
# The real Fivefall in a window under a private Xvfb, typed at like a player: welcome, the key
# dialog, a short game with the new keys, the statistics, the name entry and the end.
#   fivefall_window.sh PATH/TO/fivefall
# shellcheck source=tests/e2e/game_window.sh
source "$(dirname "$0")/game_window.sh"

store_reference_calibration speed
start_game Fivefall "$1"

press x        # welcome: any key
press t        # task screen: assign the keys
press x 1      # the tables, then the key dialog
# left, right, drop, mirror, rotate, give up
for key in a b space c r q; do press "$key"; done
sleep 0.5
[ "$(od -An -tx1 "$work/ftast" | tr -d ' \n')" = "616220637271" ] ||
  fail "the key file holds $(od -An -tx1 "$work/ftast")"
press m        # task screen again: play with sound
press x 1      # the tables, then the game starts
press g 0.5    # the old give-up key does nothing now
press a 0.5    # left
press space 2  # drop: the first piece settles at once
press q 1      # give up the second piece
press x 1      # the game's last screen, then the statistics
press Return 1 # the statistics, then the name entry
for letter in F e n s t e r; do press "$letter" 0.1; done
press Return 1 # the name goes into the all-time table
press e        # task screen: end
press x        # the tables once more
wait_for_end

expect_farewell_and_name highsc Fenster
echo "Fivefall window run passed"
