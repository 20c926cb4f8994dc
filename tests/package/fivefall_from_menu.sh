#!/usr/bin/env bash
# Fivefall from the package, started as its menu entry starts it without XDG_DATA_HOME: the keys
# chosen are saved in ~/.local/share/fivefall, beside the speed file found there.
#   fivefall_from_menu.sh DEB_DIR
# shellcheck source=tests/e2e/game_window.sh
source "$(dirname "$0")/../e2e/game_window.sh"
# shellcheck source=tests/package/package_root.sh
source "$(dirname "$0")/package_root.sh"
unpack_package "$1"
write_menu_starter fivefall

unset XDG_DATA_HOME
export HOME=$work/home
mkdir -p "$HOME/.local/share/fivefall"
store_reference_calibration home/.local/share/fivefall/speed
start_game Fivefall "$work/from-menu-fivefall"

press x        # welcome: any key
press t        # task screen: assign the keys
press x 1      # the tables, then the key dialog
# left, right, drop, mirror, rotate, give up
for key in a b space c r q; do press "$key"; done
press e        # task screen: end
press x        # the tables once more
wait_for_end

keys=$HOME/.local/share/fivefall/ftast
[ -f "$keys" ] || fail "no key file in the data folder"
[ "$(od -An -tx1 "$keys" | tr -d ' \n')" = "616220637271" ] ||
  fail "the key file holds $(od -An -tx1 "$keys")"
[ ! -e "$work/ftast" ] || fail "the keys were written where the menu started the game"
grep -q 'Tschüß' "$work/stdout" || fail "no farewell on standard output"
echo "Fivefall from the menu passed"
