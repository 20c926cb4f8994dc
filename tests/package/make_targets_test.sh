#!/usr/bin/env bash
# The Makefile's targets for players, run from this tree: `make install`, `make package` and
# `make sixfall` on a machine that lacks packages ask only for the games' build dependencies;
# `make install DESTDIR=…` with those alone builds no test nor tool, looks for no GoogleTest and
# installs the games under /usr/games; `make sixfall` then plays in the menu's data folder,
# leaving the clone and the folder it was started in as they were.
#   make_targets_test.sh SOURCE_DIR
# shellcheck source=tests/e2e/game_window.sh
source "$(dirname "$0")/../e2e/game_window.sh"
source_dir=$(realpath "$1")
# A make of its own, not a part of the one that may be running the tests.
unset MAKEFLAGS MFLAGS MAKELEVEL

# Stand-ins: apt-get notes what it was asked to install and refuses, so nothing is installed.
shims=$work/shims
mkdir "$shims"
cat >"$shims/apt-get" <<'SHIM'
#!/bin/sh
[ "$1" = update ] && exit 0
shift
for word in "$@"; do case $word in -*) ;; install) ;; *) echo "$word" ;; esac; done >>"$ASKED"
exit 1
SHIM
printf '#!/bin/sh\nexec "$@"\n' >"$shims/sudo"
# dpkg-query finding nothing installed.
printf '#!/bin/sh\nexit 1\n' >"$shims/dpkg-query"
chmod +x "$shims"/*

build_dependencies="cmake make g++ pkg-config libsdl2-dev libx11-dev libxrender-dev zlib1g-dev console-data"
asked_for() {
  export ASKED=$work/asked-$1
  : >"$ASKED"
  if PATH=$shims:$PATH make -C "$source_dir" --no-print-directory "$1" BUILD="$work/unused" \
    DESTDIR="$work/unused-root" >"$work/make.log" 2>&1; then
    fail "make $1 went on without its packages"
  fi
  sort "$ASKED" | tr '\n' ' '
}
expect_asked() {
  local target=$1 expected
  expected=$(tr ' ' '\n' <<<"$2" | sort | tr '\n' ' ')
  local asked
  asked=$(asked_for "$target")
  [ "$asked" = "$expected" ] || fail "make $target asked for: $asked; expected: $expected"
}
expect_asked sixfall "$build_dependencies"
expect_asked install "$build_dependencies libpng-dev"
expect_asked package "$build_dependencies libpng-dev dpkg-dev"
[ ! -e "$work/unused" ] || fail "make went on to configure without its packages"

# The real install, with this machine's packages; asking for any would fail.
rm "$shims/dpkg-query"
export ASKED=$work/asked-real
build=$work/build
PATH=$shims:$PATH make -C "$source_dir" --no-print-directory install BUILD="$build" \
  DESTDIR="$work/root" PREFIX=/usr JOBS="${JOBS:-2}" >"$work/make.log" 2>&1 ||
  fail "make install: $(tail -n 30 "$work/make.log")"
[ ! -s "$ASKED" ] || fail "make install asked for $(cat "$ASKED")"
grep -qx 'GAMES_BUILD_TESTS:BOOL=OFF' "$build/CMakeCache.txt" || fail "the build has its tests on"
! grep -q '^GTest_DIR' "$build/CMakeCache.txt" || fail "GoogleTest was looked for"
[ -z "$(find "$build" -name '*_tests' -type f)" ] || fail "tests were built"
[ ! -e "$build/bin/replay" ] || fail "the tools were built"
for game in sixfall fivefall quintolin; do
  [ -x "$work/root/usr/games/$game" ] || fail "no $game in /usr/games"
  [ -f "$work/root/usr/share/applications/$game.desktop" ] || fail "no menu entry for $game"
done
[ -n "$(ls "$work/root/usr/share/metainfo")" ] || fail "no software-centre entries"

# `make sixfall` in a window: the welcome, the end, the tables; the table lands in the data
# folder (a speed file waits there, so no speed check runs).
clone_before=$(git -C "$source_dir" status --porcelain --ignored=no 2>/dev/null || true)
export XDG_DATA_HOME=$work/data
mkdir -p "$XDG_DATA_HOME/sixfall"
store_reference_calibration data/sixfall/sixsped
printf '#!/bin/sh\nexec make -C "%s" --no-print-directory sixfall BUILD="%s"\n' \
  "$source_dir" "$build" >"$work/make-sixfall"
chmod +x "$work/make-sixfall"
start_game Sixfall "$work/make-sixfall"
press x        # welcome: any key
press e        # task screen: end
press x        # the tables
wait_for_end
[ -f "$XDG_DATA_HOME/sixfall/sixsc" ] || fail "no table in the data folder"
[ -z "$(find "$work" -maxdepth 1 -name 'six*')" ] || fail "files where make was started"
[ "$(git -C "$source_dir" status --porcelain --ignored=no 2>/dev/null || true)" = "$clone_before" ] ||
  fail "the clone changed: $(git -C "$source_dir" status --porcelain)"
grep -q 'Tschüß' "$work/stdout" || fail "no farewell on standard output"
echo "make targets passed"
