#!/usr/bin/env bash
# The demo's two tones (440 Hz, then 880 Hz, 300 ms each) through SDL's file-writing sound
# driver: a square wave at a comfortable level, faded in and out, each period of one of the
# two lengths, also where the pitch changes.
#   sound_test.sh PATH/TO/platform_demo
DEMO=$1
# shellcheck source=tests/e2e/xvfb_session.sh
source "$(dirname "$0")/xvfb_session.sh"
start_xvfb

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/sound.raw"
start_demo_window
xdotool key s
wait_for_lines 3  # the key's code, then "played"
[[ "$(tail -n1 "$WORK/demo.out")" == "played" ]] || fail "the tones were not played"
xdotool key q
wait "$DEMO_PID" || fail "exit code $? after q"
DEMO_PID=""

# Mono 32-bit float samples at 48 kHz.
report=$(od -An -v -f -w4 "$WORK/sound.raw" | awk '
  { v = $1 + 0; n++
    if (v != 0) { if (!first) firstValue = v; first = 1; lastValue = v }
    if (v > peak) peak = v; if (-v > peak) peak = -v
    if (previous < 0 && v >= 0) {
      if (lastCrossing) {
        period = n - lastCrossing
        if (period >= 107 && period <= 111) low++
        else if (period >= 53 && period <= 56) high++
        else odd++
      }
      lastCrossing = n
    }
    previous = v }
  END { printf "%.4f %.4f %.4f %d %d %d\n", peak, firstValue, lastValue, low, high, odd }')
read -r peak first last low high odd <<<"$report"
echo "peak $peak, first $first, last $last, periods: $low of 440 Hz, $high of 880 Hz, $odd others"
awk -v p="$peak" 'BEGIN { exit !(p > 0.18 && p < 0.22) }' || fail "peak level $peak"
awk -v f="$first" -v l="$last" 'BEGIN { exit !(f < 0.01 && f > -0.01 && l < 0.01 && l > -0.01) }' ||
  fail "the tone starts or stops with a step ($first, $last)"
# 300 ms each: 132 and 264 periods, give or take the fades. A tone lasts as long as its wait
# really did, and on a machine busy with a parallel test run a wait can end 20 ms late; the
# recording test checks each tone against its measured wait to the sample.
[[ $low -ge 128 && $low -le 142 ]] || fail "$low periods of 440 Hz"
[[ $high -ge 260 && $high -le 282 ]] || fail "$high periods of 880 Hz"
# The period across the change of pitch mixes both lengths; a jumping wave would make many.
[[ $odd -le 2 ]] || fail "$odd periods of neither length: the wave jumps"
echo "sound test passed"
