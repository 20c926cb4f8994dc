#!/usr/bin/env bash
# Quintolin from the package, started as its menu entry starts it: welcome, task, choice and the
# end, in a data folder of its own made under a home with a blank in its name; it leaves no file.
#   quintolin_from_menu.sh DEB_DIR
# shellcheck source=tests/e2e/game_window.sh
source "$(dirname "$0")/../e2e/game_window.sh"
# shellcheck source=tests/package/package_root.sh
source "$(dirname "$0")/package_root.sh"
unpack_package "$1"
write_menu_starter quintolin

export XDG_DATA_HOME=relative/is/ignored
export HOME="$work/my home"
mkdir "$HOME"
start_game Quintolin "$work/from-menu-quintolin"

press x        # welcome: any key
press x        # the task: any key
press f        # the choice: end
wait_for_end

folder=$HOME/.local/share/quintolin
[ -d "$folder" ] || fail "no data folder $folder"
[ -z "$(ls -A "$folder")" ] || fail "Quintolin left files: $(ls -A "$folder")"
[ "$(cat "$work/stdout"; echo .)" == "$(printf '\n  Tschüß!.')" ] ||
  fail "standard output is not an empty line and \"  Tschüß!\""
echo "Quintolin from the menu passed"
