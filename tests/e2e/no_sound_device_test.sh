#!/usr/bin/env bash
# Without a sound device the program plays on in silence, and standard error holds at most one
# line saying so, whatever the audio libraries would write: once through ALSA with a card that
# is not there, once with SDL's own choice of driver (only where the machine has no sound card,
# so that the test stays silent elsewhere). SDL's dummy driver, which plays nowhere, is a device
# like any other: it is opened, closed after the silence and opened again, and says nothing.
#   no_sound_device_test.sh PATH/TO/speaker_probe
PROBE=$1
# shellcheck source=tests/e2e/xvfb_session.sh
source "$(dirname "$0")/xvfb_session.sh"
start_xvfb

# Runs the probe, plays part b twice (a device found later would be tried again) and quits.
run_silently() {
  start_window_program "$PROBE" speaker_probe
  for round in 1 2; do
    xdotool key b
    for _ in $(seq 200); do
      if [[ $(grep -c '^played$' "$WORK/demo.out" || true) -ge $round ]]; then break; fi
      sleep 0.05
    done
  done
  xdotool key q
  wait "$DEMO_PID" || fail "exit code $? after q"
  DEMO_PID=""
  [[ $(grep -c '^played$' "$WORK/demo.out") -eq 2 ]] || fail "the tones were not played"
  local lines
  lines=$(wc -l <"$WORK/demo.err")
  echo "$1: $lines line(s) on standard error: $(cat "$WORK/demo.err")"
  [[ $lines -le 1 ]] || fail "$1: $lines lines on standard error"
  if [[ $lines -eq 1 ]]; then
    grep -q '^No sound: ' "$WORK/demo.err" || fail "$1: not the one line about the sound"
  fi
}

SDL_AUDIODRIVER=dummy run_silently "the dummy driver"
[[ ! -s "$WORK/demo.err" ]] || fail "the dummy driver is a device, yet something was said"
SDL_AUDIODRIVER=alsa AUDIODEV=hw:99 run_silently "ALSA without that card"
[[ $(wc -l <"$WORK/demo.err") -eq 1 ]] || fail "nothing said about the missing sound"
if [[ ! -e /dev/snd ]]; then
  (unset SDL_AUDIODRIVER AUDIODEV; run_silently "the default driver")
fi
echo "no sound device test passed"
