#!/usr/bin/env bash
# Tones as a game plays them, recorded through SDL's file-writing sound driver: each lasts as
# long as the program waited, to within a millisecond, the first one after a silence too.
# Part a starts with the device closed (it opens at the first tone), part b after the device
# closed itself in two seconds of silence: the driver then starts a new file, and its 9 ms
# tone must be there, whole, at the start.
#   sound_recording_test.sh PATH/TO/speaker_probe PATH/TO/tone_check
PROBE=$1
CHECK=$2
# shellcheck source=tests/e2e/xvfb_session.sh
source "$(dirname "$0")/xvfb_session.sh"
start_xvfb

# The driver writes what the speaker opens it with (mono float, 48 kHz) and waits a buffer's
# time (10 ms, SDL_DISKAUDIODELAY unset) after each buffer, so it keeps the clock's pace.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/sound.raw"
unset SDL_DISKAUDIODELAY
start_window_program "$PROBE" speaker_probe

# Plays part $1 and waits for its "played"; the device is closed by then, the file complete.
play() {
  local before
  before=$(grep -c '^played$' "$WORK/demo.out" || true)
  xdotool key "$1"
  for _ in $(seq 300); do
    if [[ $(grep -c '^played$' "$WORK/demo.out" || true) -gt $before ]]; then return 0; fi
    kill -0 "$DEMO_PID" 2>/dev/null || break
    sleep 0.05
  done
  fail "part $1 was not played"
}

play a
cp "$WORK/sound.raw" "$WORK/a.raw"
grep '^tone ' "$WORK/demo.out" >"$WORK/a.plan"
"$CHECK" "$WORK/a.raw" <"$WORK/a.plan" || fail "part a does not sound as planned"

play b
grep '^tone ' "$WORK/demo.out" | tail -n +"$(($(wc -l <"$WORK/a.plan") + 1))" >"$WORK/b.plan"
# A file that went on from part a would hold its tones first: the device was opened anew.
"$CHECK" "$WORK/sound.raw" --first-within 40 <"$WORK/b.plan" ||
  fail "part b does not sound as planned"

xdotool key q
wait "$DEMO_PID" || fail "exit code $? after q"
DEMO_PID=""
[[ ! -s "$WORK/demo.err" ]] || fail "the probe wrote to standard error"
echo "sound recording test passed"
