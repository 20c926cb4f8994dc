#!/usr/bin/env bash
# The real Quintolin in a window under a private Xvfb, typed at like a player: welcome, task,
# board 11 chosen, piece 4 picked up, moved and put down, back to the choice and the end. The
# window then shows exactly what the replay tool shows after the same keys.
#   quintolin_window.sh PATH/TO/quintolin PATH/TO/replay
# shellcheck source=tests/e2e/game_window.sh
source "$(dirname "$0")/game_window.sh"

# The same keys in the replay script language, as far as the picture compared below.
mkdir "$work/replay"
"$2" quintolin --dir "$work/replay" - >/dev/null <<'SCRIPT' || fail "replay"
key x x
key Right Right Right Right Right Right Right Right Right Right Right Space
key Up Up Up Up Up Up Up Up Up Space
key Down Down Down Down Down Down Down Down Space
SCRIPT

start_game Quintolin "$1"

press_all() {
  for key in "$@"; do press "$key" 0.05; done
  sleep 0.4
}

press x                                                                   # welcome: any key
press x                                                                   # the task: any key
press_all Right Right Right Right Right Right Right Right Right Right Right space  # board 11
press_all Up Up Up Up Up Up Up Up Up space                                # piece 4 in hand
press_all Down Down Down Down Down Down Down Down space                   # and put down

# The window's picture, shrunk by its whole scale factor, against the replay's last screen.
window=$(xdotool search --onlyvisible --name '^Quintolin$' | head -n 1)
import -window "$window" "$work/window.png"
read -r width height <<<"$(identify -format '%w %h' "$work/window.png")"
scale=$((width / 640))
[[ $scale -ge 1 && $width -eq $((640 * scale)) && $height -eq $((480 * scale)) ]] ||
  fail "the window is ${width}x${height}, no whole multiple of 640x480"
convert "$work/window.png" -sample "$((100 / scale))%" "$work/window-1x.png"
differing=$(compare -metric AE "$work/window-1x.png" "$work/replay/final.png" "$work/diff.png" 2>&1) ||
  true
[[ "$differing" == "0" ]] || fail "$differing pixels differ from what replay shows"

press e        # back to the choice
press f        # and the end
wait_for_end

[ "$(cat "$work/stdout"; echo .)" == "$(printf '\n  Tschüß!.')" ] ||
  fail "standard output is not an empty line and \"  Tschüß!\""
echo "Quintolin window run passed"
