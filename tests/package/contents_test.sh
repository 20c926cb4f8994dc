#!/usr/bin/env bash
# The package's control fields and files, unpacked into a scratch root: the three programs in
# /usr/games, their desktop entries (valid, with icons at every size), readable manual pages,
# software-centre entries that appstreamcli accepts, the copyright and changelog files, no
# complaint of lintian above an info, and the menu launcher, which runs a game in the user's data
# folder whatever the paths hold; then installed and removed with dpkg in a scratch database.
#   contents_test.sh DEB_DIR
# shellcheck source=tests/e2e/game_window.sh
source "$(dirname "$0")/../e2e/game_window.sh"
# shellcheck source=tests/package/package_root.sh
source "$(dirname "$0")/package_root.sh"
unpack_package "$1"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2-2.0-0 libx11-6 libxrender1; do
  [[ ", $depends," == *", $library"[\ ,]* ]] || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "not in the games section"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
version=$(dpkg-deb -f "$deb" Version)

# Lintian, from errors down to warnings (overrides only with their reasons, in the package).
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian: $(cat "$work/lintian.log")"
grep -q '^# ' "$root/usr/share/lintian/overrides/$PACKAGE_NAME" ||
  fail "the lintian overrides give no reason"

doc=$root/usr/share/doc/$PACKAGE_NAME
head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not machine-readable"
[[ "$(zcat "$doc/changelog.Debian.gz" | head -n 1)" == "$PACKAGE_NAME ($version) "* ]] ||
  fail "the changelog's latest entry is not version $version"

docs=$(dirname "$0")/../../docs
for game in sixfall fivefall quintolin; do
  program=$root/usr/games/$game
  [ -x "$program" ] || fail "$program is missing"
  # Only what playing needs: no test or headless parts.
  needed=$(readelf -d "$program" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p')
  [[ "$needed" == *libSDL2* ]] || fail "$game does not use SDL2: $needed"
  [[ "$needed" != *libpng* && "$needed" != *gtest* ]] || fail "$game links $needed"

  entry=$root/usr/share/applications/$game.desktop
  desktop-file-validate "$entry" || fail "$entry is not valid"
  grep -qx "Icon=$game" "$entry" || fail "$entry names no icon $game"
  grep -q '^Categories=Game;' "$entry" || fail "$entry is not in the games menu"
  [ -x "$(menu_command "$game")" ] || fail "the launcher of $entry is missing"

  for size in 16 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x$size/apps/$game.png
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x$size" ] || fail "$icon is not ${size}x$size"
    # Drawn, not empty: some pixels opaque, the corners clear.
    opaque=$(convert "$icon" -alpha extract -format '%[fx:maxima]' info:)
    [ "$opaque" = 1 ] || fail "$icon shows nothing"
    corner=$(convert "$icon" -alpha extract -format '%[fx:p{0,0}]' info:)
    [ "$corner" = 0 ] || fail "$icon has no clear background"
  done

  page=$root/usr/share/man/man6/$game.6.gz
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man cannot show $page"
  [ -z "$warnings" ] || fail "$page: $warnings"
  text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION KEYS FILES "EXIT STATUS"; do
    grep -qx "$section" <<<"$text" || fail "$page has no $section"
  done
  grep -q "^ *$game - " <<<"$text" || fail "$page does not name $game"

  # The software centre's entry: valid, launching this desktop entry, of this release, with
  # screenshots that are the ones in docs/.
  metainfo=("$root"/usr/share/metainfo/*."${game^}".metainfo.xml)
  [ -f "${metainfo[0]}" ] || fail "no software-centre entry for $game"
  appstreamcli validate --no-net "${metainfo[0]}" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli: $(cat "$work/appstream.log")"
  grep -q "<launchable type=\"desktop-id\">$game.desktop</launchable>" "${metainfo[0]}" ||
    fail "${metainfo[0]} does not launch $game.desktop"
  grep -q "<release version=\"${version%-*}\" date=" "${metainfo[0]}" ||
    fail "${metainfo[0]} does not list release ${version%-*}"
  shots=$(sed -n 's|.*<image>.*/\([^/]*\)</image>.*|\1|p' "${metainfo[0]}")
  [ -n "$shots" ] || fail "${metainfo[0]} shows no screenshots"
  for shot in $shots; do
    [ -f "$docs/$shot" ] || fail "${metainfo[0]} shows $shot, which docs/ lacks"
  done
done
[ ! -e "$root/usr/bin" ] || fail "programs in /usr/bin: $(ls "$root/usr/bin")"

# The launcher with a stand-in game beside it, in a tree of its own: where it runs the game.
launcher=$(menu_command sixfall)
tree=$work/tree
mkdir -p "$tree/usr/games" "$tree/usr/libexec/$PACKAGE_NAME"
cp "$launcher" "$tree/usr/libexec/$PACKAGE_NAME/"
for game in sixfall fivefall quintolin; do
  printf '#!/bin/sh\npwd >"$WHERE"\n' >"$tree/usr/games/$game"
  chmod +x "$tree/usr/games/$game"
done
stand_in=$tree/usr/libexec/$PACKAGE_NAME/start-from-menu
export WHERE=$work/where

# A home whose name would run a command or split into words if it were not quoted.
home=$work/'a b $(touch injected) `touch injected` ;touch injected'
mkdir -p "$home"
ran_in() {
  rm -f "$WHERE"
  (cd "$work" && env "$@" "$stand_in" sixfall) || fail "the launcher failed with $*"
  cat "$WHERE"
}
[ "$(ran_in HOME="$home" XDG_DATA_HOME=)" = "$home/.local/share/sixfall" ] ||
  fail "without XDG_DATA_HOME the game runs in $(cat "$WHERE")"
[ "$(ran_in HOME="$home" XDG_DATA_HOME="$work/data *")" = "$work/data */sixfall" ] ||
  fail "with XDG_DATA_HOME the game runs in $(cat "$WHERE")"
[ "$(ran_in HOME="$home" XDG_DATA_HOME=relative/data)" = "$home/.local/share/sixfall" ] ||
  fail "a relative XDG_DATA_HOME was not ignored"
[ ! -e "$work/relative" ] || fail "a relative XDG_DATA_HOME was made"
[ -z "$(find "$work" -name injected)" ] || fail "a path's text was run as a command"
for bad in "" other ../sixfall "sixfall extra"; do
  status=0
  HOME=$home "$stand_in" "$bad" >/dev/null 2>&1 || status=$?
  [ "$status" -eq 64 ] || fail "the launcher took \"$bad\" for a game (exit code $status)"
done
status=0
(unset HOME XDG_DATA_HOME; "$stand_in" sixfall) >/dev/null 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "without HOME the launcher still ran a game"
# Installed with dpkg into a database of its own (this machine's packages are not involved, so
# the libraries it depends on are not looked for) and removed again: nothing is left.
dpkg_root=$work/dpkg-root
mkdir -p "$dpkg_root/var/lib/dpkg/updates" "$dpkg_root/var/lib/dpkg/info"
touch "$dpkg_root/var/lib/dpkg/status"
scratch_dpkg() { dpkg --root="$dpkg_root" --force-not-root --log=/dev/null "$@" >"$work/dpkg.log" 2>&1; }
scratch_dpkg --force-depends -i "$deb" || fail "dpkg -i: $(cat "$work/dpkg.log")"
[ -x "$dpkg_root/usr/games/sixfall" ] || fail "dpkg -i installed no sixfall"
scratch_dpkg -r "$PACKAGE_NAME" || fail "dpkg -r: $(cat "$work/dpkg.log")"
[ ! -e "$dpkg_root/usr" ] || fail "dpkg -r left $(find "$dpkg_root/usr" | head -n 5)"
echo "package contents passed"
