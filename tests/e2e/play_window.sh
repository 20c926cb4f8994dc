#!/usr/bin/env bash
# A kept Sixfall recording watched in the real window (--play): it shows the recorded screens
# at the points where the program waits, keys typed meanwhile do not reach the game, and it
# ends with the recorded farewell. With "stop", Esc stops watching at once, without one.
#   play_window.sh PATH/TO/sixfall PATH/TO/replay RECORDING [stop]
# shellcheck source=tests/e2e/game_window.sh
source "$(dirname "$0")/game_window.sh"
replay=$2
recording=$(realpath "$3")

# Whether the window shows exactly the picture in $1, shrunk by its whole scale factor.
window_shows() {
  local window width height scale
  window=$(xdotool search --onlyvisible --name '^Sixfall$' | head -n 1) || return 1
  import -window "$window" "$work/window.png" 2>/dev/null || return 1
  read -r width height <<<"$(identify -format '%w %h' "$work/window.png")"
  scale=$((width / 640))
  [[ $scale -ge 1 && $width -eq $((640 * scale)) && $height -eq $((480 * scale)) ]] || return 1
  convert "$work/window.png" -sample "$((100 / scale))%" "$work/window-1x.png"
  [[ "$(compare -metric AE "$work/window-1x.png" "$1" "$work/diff.png" 2>&1)" == "0" ]]
}

# Waits (at most 30 s) until the window shows the screen where replay waits after $1 keys.
expect_screen_after_keys() {
  mkdir -p "$work/after-$1"
  "$replay" --play "$recording" --dir "$work/after-$1" --keys "$1" >/dev/null ||
    fail "replay of the first $1 keys"
  for _ in $(seq 150); do
    window_shows "$work/after-$1/final.png" && return 0
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.2
  done
  fail "the window never showed the screen after the recording's first $1 keys"
}

if [[ "${4-}" == "stop" ]]; then
  start_game Sixfall "$1" --play "$recording"
  started=$(date +%s)
  press Escape 0.1
  wait_for_end
  (($(date +%s) - started < 8)) || fail "Esc did not stop watching at once"
  ! grep -q 'Tschüß' "$work/stdout" || fail "the game went on to its farewell after Esc"
  echo "Sixfall --play stopped by Esc: passed"
  exit 0
fi

start_game Sixfall "$1" --play "$recording"
press x 0.1        # typed while watching: thrown away
press Left 0.1
expect_screen_after_keys 12   # the game given up, its last screen
press g 0.1
expect_screen_after_keys 21   # the task screen after the name was entered
wait_for_end
[ "$(cat "$work/stdout")" == "Tschüß" ] || fail "not the recorded farewell: $(cat "$work/stdout")"
[ ! -e "$work/sixsc" ] || fail "watching wrote a score file where the game was started"
echo "Sixfall --play in the window: passed"
