// Test hooks of a game's page, for the browser tests. The site's pages never load this file:
// the tests' server (lib/server.mjs) serves a copy of each page that does, GAME.test.html.
//
// URL parameters:
//   random=V1,V2,...   the values the program's successive Random(n) calls return, from its
//                      start on, as the replay script's `random` line gives them; each must be
//                      below that call's n (else the program reports it and ends with exit
//                      code 2). Once they are used up Random goes back to its own sequence.
//   start=HH:MM:SS.hh  the time of day the program's clock shows at its start; it runs on with
//                      the browser's clock from there. Without it: the local time of day.
// A malformed value is reported on the page (as the program's end, exit code 2) and the
// program is not started.
//
// window.gameTest:
//   shown()          -> {width, height, colours}: the last frame the program put on the canvas,
//                       at 1:1 (640 x 480 graphics, 640 x 400 text); colours holds width*height
//                       colour numbers 0..15, row by row, found from the frame's pixels through
//                       the palette in use (in graphics colour 0 shows the background hue; the
//                       lowest number wins where two show alike), -1 for a pixel none matches.
//                       {width: 0, height: 0, colours: []} before the first frame.
//   canvasShown()    -> the same read back from the canvas itself: each screen pixel's colour
//                       on the canvas (the top left of its enlarged block) as a colour number;
//                       null unless the last frame was enlarged by whole factors with nothing
//                       filtered, so that every block is of one colour.
//   mode()           -> 'graphics' | 'text' (the last frame's), null before the first frame.
//   waitsDone()      -> how many of the program's Delay waits have ended.
//   waitingForKey()  -> true while ReadKey waits with no key queued and the canvas shows the
//                       screen as it stands (no frame still due).
//   tones()          -> [{hertz, atMs}] every tone handed to the audio graph, in order; atMs is
//                       performance.now() then. Tones before the first key or click (when the
//                       browser allows no sound yet) are not handed and not listed.
//   heardTones()     -> [{hertz, ms}] the tones in the samples the audio graph played, in order,
//                       found from the rising zero crossings: a tone is a run of periods of about
//                       one length, at least two of them (the first minutes of sound only).
//   ended()          -> null while the program runs, then {exitCode, output}: output is all the
//                       program wrote to standard output and error, lines joined with "\n"
//                       (the farewell, a run-time error's report).
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const page = Module.page;
  const problems = [];

  const random = params.get('random');
  if (random !== null && random !== '') {
    for (const text of random.split(',')) {
      if (!/^\d+$/.test(text.trim())) {
        problems.push(`random: "${text}" is not a whole number of 0 or more`);
      } else {
        page.forced.push(Number(text.trim()));
      }
    }
  }
  const start = params.get('start');
  if (start !== null) {
    const match = /^(\d{1,2}):(\d{2}):(\d{2})(?:\.(\d{1,2}))?$/.exec(start);
    if (!match || Number(match[1]) > 23 || Number(match[2]) > 59 || Number(match[3]) > 59) {
      problems.push(`start: "${start}" is not a time of day HH:MM:SS.hh`);
    } else {
      const hundredths = match[4] === undefined ? 0 : Number(match[4].padEnd(2, '0'));
      page.startMilliseconds =
          ((Number(match[1]) * 60 + Number(match[2])) * 60 + Number(match[3])) * 1000 +
          hundredths * 10;
    }
  }
  if (problems.length > 0) {
    Module.noInitialRun = true;
    page.ended = { exitCode: 2, output: problems.join('\n') };
    document.getElementById('end-text').textContent = page.ended.output;
    document.getElementById('end').hidden = false;
  }

  const tones = [];
  page.onTone = (hertz) => tones.push({ hertz, atMs: performance.now() });

  const kRecordedSamplesAtMost = 10 * 60 * 48000;
  const recording = { buffers: [], samples: 0, rate: 0 };
  page.onSamples = (samples, rate) => {
    if (recording.samples + samples.length > kRecordedSamplesAtMost) return;
    recording.buffers.push(samples.slice());
    recording.samples += samples.length;
    recording.rate = rate;
  };
  // Rising zero crossings, at fractions of a sample; a stretch of silence (a tenth of a
  // millisecond or more at almost 0) ends a tone.
  function heardTones() {
    const heard = [];
    const rate = recording.rate;
    if (rate === 0) return heard;
    const kSilent = 1e-3;
    const silentRun = Math.ceil(rate / 10000);
    let previous = 0;
    let index = 0;
    let lastCrossing = null;
    let quiet = 0;
    let periods = [];
    const finish = () => {
      if (periods.length >= 2) {
        const total = periods.reduce((sum, period) => sum + period, 0);
        heard.push({ hertz: (rate * periods.length) / total, ms: (1000 * total) / rate });
      }
      periods = [];
    };
    for (const buffer of recording.buffers) {
      for (const sample of buffer) {
        if (Math.abs(sample) < kSilent) {
          if (++quiet === silentRun) {
            finish();
            lastCrossing = null;
          }
        } else {
          quiet = 0;
        }
        if (previous < 0 && sample >= 0) {
          const crossing = index - sample / (sample - previous);
          if (lastCrossing !== null) {
            const period = crossing - lastCrossing;
            const mean = periods.length > 0 ? periods.reduce((sum, p) => sum + p, 0) / periods.length : period;
            if (Math.abs(period - mean) > 0.02 * mean) finish();
            periods.push(period);
          }
          lastCrossing = crossing;
        }
        previous = sample;
        ++index;
      }
    }
    finish();
    return heard;
  }

  window.gameTest = {
    shown() {
      const width = Module._WebShownWidth ? Module._WebShownWidth() : 0;
      const height = Module._WebShownHeight ? Module._WebShownHeight() : 0;
      if (width === 0 || height === 0) return { width: 0, height: 0, colours: [] };
      const address = Module._WebShownColours();
      return { width, height,
               colours: Array.from(Module.HEAP8.subarray(address, address + width * height)) };
    },
    canvasShown() {
      if (!Module._WebShownLayout || Module._WebShownWidth() === 0) return null;
      const at = Module._WebShownLayout() >> 2;
      const [x, y, boxWidth, boxHeight, factorX, factorY, exact] = Module.HEAP32.subarray(at, at + 7);
      if (exact !== 1) return null;
      const paletteAt = Module._WebShownPalette() >> 2;
      const palette = Array.from(Module.HEAPU32.subarray(paletteAt, paletteAt + 16), (argb) => argb & 0xffffff);
      const canvas = document.getElementById('screen');
      const { data } = canvas.getContext('2d').getImageData(x, y, boxWidth, boxHeight);
      const width = boxWidth / factorX;
      const height = boxHeight / factorY;
      const colours = new Array(width * height);
      for (let row = 0; row < height; ++row) {
        for (let column = 0; column < width; ++column) {
          const i = (row * factorY * boxWidth + column * factorX) * 4;
          const rgb = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
          colours[row * width + column] = palette.indexOf(rgb);
        }
      }
      return { width, height, colours };
    },
    waitsDone() {
      return Module._WebWaitsDone ? Module._WebWaitsDone() : 0;
    },
    mode() {
      const mode = Module._WebShownMode ? Module._WebShownMode() : 0;
      return mode === 2 ? 'graphics' : mode === 1 ? 'text' : null;
    },
    waitingForKey() {
      return page.ended === null && !!Module._WebWaitingForKey && Module._WebWaitingForKey() === 1;
    },
    tones() {
      return tones.slice();
    },
    heardTones,
    ended() {
      return page.ended === null ? null : { ...page.ended };
    },
  };
})();
