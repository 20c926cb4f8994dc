# shellcheck shell=bash
# Shared by the package tests: the package in DEB_DIR unpacked into a scratch root, as dpkg would
# install it, without touching this machine's own packages. Source it after game_window.sh
# (whose clean-up removes $work and the root in it):
#   unpack_package DEB_DIR     (sets $deb and $root)
#   menu_command GAME          (the desktop entry's launcher, found inside the root)
PACKAGE_NAME=sixfall-fivefall-quintolin
# From game_window.sh, which is sourced first.
work=${work:?}

unpack_package() {
  local debs=("$1"/"$PACKAGE_NAME"_*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "not one package in $1: ${debs[*]}"
  deb=${debs[0]}
  root=$work/root
  mkdir "$root"
  dpkg -x "$deb" "$root" || fail "dpkg -x $deb"
}

# The Exec line names the launcher by its installed path; the root stands in for /.
menu_command() {
  local entry=$root/usr/share/applications/$1.desktop exec
  exec=$(sed -n 's/^Exec=//p' "$entry")
  [ "$exec" = "/usr/libexec/$PACKAGE_NAME/start-from-menu $1" ] ||
    fail "$entry starts \"$exec\""
  printf '%s\n' "$root${exec% *}"
}

# A program that start_game can run: the game as its menu entry starts it.
write_menu_starter() {
  local launcher
  launcher=$(menu_command "$1")
  printf '#!/bin/sh\nexec "%s" %s\n' "$launcher" "$1" >"$work/from-menu-$1"
  chmod +x "$work/from-menu-$1"
}
