#!/usr/bin/env bash
# The real Quintolin in a window under a private Xvfb, typed at like a player: welcome, task,
# board 11 chosen, piece 4 picked up, moved and put down, back to the choice and the end. The
# window then shows exactly what the replay tool shows after the same keys.
#   quintolin_window.sh PATH/TO/quintolin PATH/TO/replay
set -euo pipefail

quintolin=$(realpath "$1")
replay=$(realpath "$2")
work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- standard output" >&2; cat "$work/stdout" >&2 || true
  echo "--- standard error" >&2; cat "$work/stderr" >&2 || true
  exit 1
}

# The same keys in the replay script language, as far as the picture compared below.
mkdir "$work/replay"
"$replay" quintolin --dir "$work/replay" - >/dev/null <<'SCRIPT' || fail "replay"
key x x
key Right Right Right Right Right Right Right Right Right Right Right Space
key Up Up Up Up Up Up Up Up Up Space
key Down Down Down Down Down Down Down Down Space
SCRIPT

# A screen of 1400 x 1100 fits the 640 x 480 picture twice: the window opens at scale 2.
Xvfb -displayfd 3 -screen 0 1400x1100x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display_number=""
for _ in $(seq 100); do
  display_number=$(head -n 1 "$work/display" 2>/dev/null || true)
  [ -n "$display_number" ] && break
  sleep 0.1
done
[ -n "$display_number" ] || fail "Xvfb did not start"
export DISPLAY=":$display_number"
export SDL_AUDIODRIVER=dummy

(cd "$work" && exec "$quintolin" >"$work/stdout" 2>"$work/stderr") &
game_pid=$!

window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Quintolin$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no Quintolin window appeared"
# Keys go through XTEST to the focused window, as a keyboard's would.
xdotool windowfocus --sync "$window" || fail "cannot focus the Quintolin window"
sleep 0.5

press() {
  kill -0 "$game_pid" 2>/dev/null || fail "Quintolin ended before the keys $*"
  xdotool key --delay 40 "$@"
  sleep 0.4
}

press x              # welcome: any key
press x              # the task: any key
press Right Right Right Right Right Right Right Right Right Right Right space  # board 11
press Up Up Up Up Up Up Up Up Up space                                         # piece 4 in hand
press Down Down Down Down Down Down Down Down space                            # and put down

# The window's picture, shrunk by its whole scale factor, against the replay's last screen.
sleep 0.3
import -window "$window" "$work/window.png"
read -r width height <<<"$(identify -format '%w %h' "$work/window.png")"
scale=$((width / 640))
[[ $scale -ge 1 && $width -eq $((640 * scale)) && $height -eq $((480 * scale)) ]] ||
  fail "the window is ${width}x${height}, no whole multiple of 640x480"
convert "$work/window.png" -sample "$((100 / scale))%" "$work/window-1x.png"
differing=$(compare -metric AE "$work/window-1x.png" "$work/replay/final.png" "$work/diff.png" 2>&1) ||
  true
[[ "$differing" == "0" ]] || fail "$differing pixels differ from what replay shows"

press e              # back to the choice
press f              # and the end

for _ in $(seq 100); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$game_pid" 2>/dev/null; then fail "Quintolin did not end"; fi
status=0
wait "$game_pid" || status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "exit code $status"

[ "$(cat "$work/stdout"; echo .)" == "$(printf '\n  Tschüß!.')" ] ||
  fail "standard output is not an empty line and \"  Tschüß!\""
echo "Quintolin window run passed"
