#!/usr/bin/env bash
# Remakes the README's pictures with the replay tool: Sixfall's task screen and a game in
# progress, a Fivefall game and its statistics, Quintolin's choice screen and a board.
# Usage: tools/make_screenshots.sh [BUILD_DIR]   (default: build)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$repo/build}")
replay="$build/bin/replay"
[ -x "$replay" ] || { echo "no $replay: build first (make build)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$repo/docs"

# The task screen, where the program waits for the menu key once the welcome is over.
mkdir "$work/task"
printf 'key x\n' | "$replay" sixfall --dir "$work/task" >/dev/null
cp "$work/task/final.png" "$repo/docs/task-screen.png"

# A game: a calibration of 714 hundredths is stored (Real48 8A 00 00 00 80 32) so that no speed
# check runs; four pieces are steered and dropped, the fifth is caught in mid-fall.
mkdir "$work/game"
printf '\x8a\x00\x00\x00\x80\x32' >"$work/game/sixsped"
"$replay" sixfall --dir "$work/game" - >/dev/null <<'SCRIPT'
random 0 3 8 11 26
key x
key m
key x
# the bar to the left wall, the block beside it
key Left Left Left Left Left Left Space
key Left Left Left Left Space
# one piece to the right, one turned and pushed to the right wall
key Right Right Space
key d Right Right Right Right Right Space
wait 5000
snap game
SCRIPT
cp "$work/game/game.png" "$repo/docs/game.png"

# Quintolin: the choice screen, then board 4 with five pieces put down on it, each picked up at
# home, turned or mirrored as it needs and moved into place with the capitals K, M, H and P.
mkdir "$work/quintolin"
"$replay" quintolin --dir "$work/quintolin" - >/dev/null <<'SCRIPT'
key x x
wait 10
snap quintolin-choice
key K K K K K H H H H H H H H H H H H Space
key K K K K K K K K K H H H H H H H Space
key M M M M M M M M M M M P P P P P P P P Space
key K K K K K K K K K H H H H H H H H H H Space
key M M M M M M M M M M P P P P P P P P Space
key K K K K K K H H H H H H H Space
key M M M M M M M M P P P P P P P P Space
key K K K K K K K K K K K K K H H Space
key d M M M M M M M M M M M M M M P P P Space
key M M M M M M H H H H H H H H Space
key s d K K K K K K K K P P P P P P P P P P Space
SCRIPT
cp "$work/quintolin/quintolin-choice.png" "$repo/docs/quintolin-choice.png"
cp "$work/quintolin/final.png" "$repo/docs/quintolin-board.png"
echo "wrote docs/quintolin-choice.png and docs/quintolin-board.png"

# Fivefall: bars and blocks dropped side by side, one row cleared, a piece caught in mid-fall;
# then the game given up and its statistics.
mkdir "$work/fivefall"
printf '\x8a\x00\x00\x00\x80\x32' >"$work/fivefall/speed"
"$replay" fivefall --dir "$work/fivefall" - >/dev/null <<'SCRIPT'
random 0 0 0 0 0 0 0 0 0 0 0 0 0 0 3 8 10
key x
key m
key x
key Left Left Left Left Left Space
key Left Left Left Left Space
key Left Left Left Space
key Left Left Space
key Left Space
key Space
key Right Space
key Right Right Space
key Right Right Right Space
key Right Right Right Right Space
key Right Right Right Right Right Space
key Right Right Right Right Right Right Space
key Right Right Right Right Right Right Right Space
key Right Right Right Right Right Right Right Right Space
key d Left Left Space
key s Right Right Space
wait 4000
snap fivefall-game
key g
wait 1000
key x
wait 10
snap fivefall-statistics
SCRIPT
cp "$work/fivefall/fivefall-game.png" "$repo/docs/fivefall-game.png"
cp "$work/fivefall/fivefall-statistics.png" "$repo/docs/fivefall-statistics.png"
echo "wrote docs/task-screen.png, docs/game.png, docs/fivefall-game.png and" \
  "docs/fivefall-statistics.png"
