#!/usr/bin/env bash
# Each program's farewell, ended headless through the replay tool: on a terminal the shell's
# prompt after it begins on a line of its own; into a pipe or a file the output is the program's
# bytes exactly, Quintolin's "  Tschüß!" without a line end.
#   farewell_line_end_test.sh PATH/TO/replay
set -euo pipefail
replay=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Game, the keys from its start to its end (falling games: the speed check's "Fertig!" too), and
# the bytes it writes.
cases=(
  "sixfall|key x\nkey e\nkey x\nkey Enter|Tschüß\n"
  "fivefall|key x\nkey e\nkey x\nkey Enter|Tschüß\n"
  "quintolin|key x x\nkey f|\n  Tschüß!"
)
for case in "${cases[@]}"; do
  IFS='|' read -r game keys written <<<"$case"
  dir=$work/$game
  mkdir "$dir"
  printf '%b\n' "$keys" >"$dir/keys"
  command=$(printf '%q ' "$replay" "$game" --dir "$dir" --out "$dir" "$dir/keys")

  # A pipe, and a file.
  expected=$(printf %b "$written"; echo .)
  piped=$(bash -c "$command" | cat; echo .)
  [ "$piped" == "$expected" ] || fail "$game into a pipe wrote $(printf %q "$piped")"
  bash -c "$command" >"$dir/out"
  [ "$(cat "$dir/out"; echo .)" == "$expected" ] || fail "$game into a file: $(od -c "$dir/out")"

  # A pseudo-terminal (script from util-linux), which shows a line end as CR LF: the program's
  # own line ends are kept, and one more comes only where its last line was open.
  shown=$(script -q -e -c "$command" /dev/null </dev/null | tr -d '\r'; echo .)
  terminal=$(printf %b "$written"; [[ "$written" == *'\n' ]] || echo; echo .)
  [ "$shown" == "$terminal" ] || fail "$game on a terminal showed $(printf %q "$shown")"
done
echo "farewell line ends passed"
