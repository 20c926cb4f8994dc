#!/usr/bin/env bash
# A whole Sixfall game played in the real window while it is recorded (--record), then replayed
# headless: the same screen at the game's end, the same score file byte for byte, the same
# tones in the same order and the same farewell.
#   recording_window.sh PATH/TO/sixfall PATH/TO/replay PATH/TO/tone_sequence
# shellcheck source=tests/e2e/game_window.sh
source "$(dirname "$0")/game_window.sh"
replay=$2
tone_sequence=$3

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw"
unset SDL_DISKAUDIODELAY
store_reference_calibration sixsped
start_game Sixfall "$1" --record "$work/game.rec"

press x                            # welcome: any key
press m                            # task screen: play with sound
press x 1                          # the tables, then the game starts
press d 0.1                        # the first piece turned,
for _ in 1 2 3; do press Left 0.1; done
press space 1.5                    # moved to the left and dropped
press s 0.1                        # the second mirrored,
press Right 0.1
press space 1.5                    # moved to the right and dropped
press g 1.5                        # the third given up
keys_to_the_end=12                 # keys typed so far: the game's last screen waits for one
window=$(xdotool search --onlyvisible --name '^Sixfall$' | head -n 1)
import -window "$window" "$work/window.png"
press x                            # the game's last screen
for letter in F e n s t e r; do press "$letter" 0.1; done
press Return 1                     # the name goes into the all-time table
press e                            # task screen: end
press x                            # the tables once more
wait_for_end
expect_farewell_and_name sixsc Fenster

mkdir "$work/replay" "$work/replay-end"
"$replay" --play "$work/game.rec" --dir "$work/replay" >"$work/replay.out" 2>&1 ||
  fail "replay: $(cat "$work/replay.out")"
cmp "$work/sixsc" "$work/replay/sixsc" || fail "the replayed score file differs"
cmp "$work/sixsped" "$work/replay/sixsped" || fail "the replayed speed file differs"
[ "$(cat "$work/replay.out")" == "Tschüß" ] || fail "replay's farewell: $(cat "$work/replay.out")"

# The window's picture at the game's end, shrunk by its whole scale factor, against replay's.
"$replay" --play "$work/game.rec" --dir "$work/replay-end" --keys "$keys_to_the_end" >/dev/null ||
  fail "replay of the first $keys_to_the_end keys"
read -r width height <<<"$(identify -format '%w %h' "$work/window.png")"
scale=$((width / 640))
[[ $scale -ge 1 && $width -eq $((640 * scale)) && $height -eq $((480 * scale)) ]] ||
  fail "the window is ${width}x${height}, no whole multiple of 640x480"
convert "$work/window.png" -sample "$((100 / scale))%" "$work/window-1x.png"
differing=$(compare -metric AE "$work/window-1x.png" "$work/replay-end/final.png" \
  "$work/diff.png" 2>&1) || true
[[ "$differing" == "0" ]] || fail "$differing pixels differ from what replay shows"

"$tone_sequence" "$work/sound.raw" "$work/replay/events.log" >"$work/tones.out" ||
  fail "the tones differ: $(cat "$work/tones.out")"
echo "Sixfall recording in the window replayed headless: passed"
