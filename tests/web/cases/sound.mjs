// A game's tones: none before the first key, then those the twin played, handed to the audio
// graph and found in its samples.
import * as hooks from '../lib/hooks.mjs';
import { soundedTones, soundHertz } from '../lib/reference.mjs';
import { fail, pass } from '../lib/setup.mjs';
import { Session } from '../lib/session.mjs';
import { sixfallGame } from '../scenarios.mjs';

// A game with sound: no audio before the first key, then the game's tones handed to the audio
// graph with the twin's frequencies, in order, and found again in the samples it played.
export async function sound(context, siteUrl) {
  await context.addInitScript(hooks.audioWatch);
  const session = new Session(context, siteUrl, { game: 'sixfall', random: sixfallGame.random }, 'sound');
  let tonesBeforeKey = null;
  let audioBeforeKey = null;
  let audioInGame = null;
  let tonesInGame = [];
  const { page, twin } = await session.play([
    { snap: 'welcome' },
    { keys: ['x'] },
    { keys: ['m'] },
    {
      keys: sixfallGame.keys,
      check: async (p) => {
        audioInGame = await hooks.audioSeen(p);
        tonesInGame = await hooks.tones(p);
      },
    },
    { keys: ['x'] },
    { type: 'Web', keys: ['Enter'] },
    { keys: ['e'] },
    { keys: ['x'], end: true },
  ], {
    beforeFirstKey: async (p) => {
      // A while on the welcome screen, as a player would look at it.
      await new Promise((done) => setTimeout(done, 1000));
      tonesBeforeKey = await hooks.tones(p);
      audioBeforeKey = await hooks.audioSeen(p);
    },
  });
  if (tonesBeforeKey.length > 0) fail(`${tonesBeforeKey.length} tones before the first key: ${JSON.stringify(tonesBeforeKey.slice(0, 5))}`);
  else pass('no tone before the first key');
  const running = audioBeforeKey.contexts.filter((c) => c.state === 'running');
  if (running.length > 0 || audioBeforeKey.resumedAt.length > 0) {
    fail(`audio started before the first key: ${JSON.stringify(audioBeforeKey)}`);
  } else {
    pass(`no audio running before the first key (${audioBeforeKey.contexts.length} contexts made, all suspended)`);
  }
  const expected = soundHertz(twin.events);
  const heard = (await hooks.tones(page)).map((tone) => tone.hertz);
  if (expected.length === 0) fail('the twin played no tone: the scenario is wrong');
  if (JSON.stringify(heard) !== JSON.stringify(expected)) {
    let first = heard.findIndex((hz, i) => hz !== expected[i]);
    if (first < 0) first = Math.min(heard.length, expected.length);
    const around = (list) => JSON.stringify(list.slice(Math.max(0, first - 3), first + 5));
    fail(`the audio graph got ${heard.length} tones, the twin played ${expected.length}; ` +
      `first difference at tone ${first}: page ${around(heard)}, twin ${around(expected)} (from tone ${Math.max(0, first - 3)})`);
  } else {
    pass(`the audio graph got the twin's ${expected.length} tones in order (${[...new Set(expected)].length} frequencies)`);
  }
  // What the audio graph played, found in its samples: every tone long enough to measure
  // (15 ms and 4 periods or more) at its frequency and length, in order; of the drops' short
  // rising tones of 3 periods or more, the most at their frequencies (a short tone that follows
  // one close to it in pitch may merge with it into one).
  const sounded = soundedTones(twin.events);
  const heardTones = await page.evaluate(() => window.gameTest.heardTones());
  const near = (a, b, share) => Math.abs(a - b) <= share * b;
  const inOrder = (wanted, matches) => {
    let at = 0;
    const found = [];
    for (const tone of wanted) {
      const index = heardTones.findIndex((heard, i) => i >= at && matches(heard, tone));
      if (index >= 0) {
        found.push(tone);
        at = index + 1;
      }
    }
    return found;
  };
  const long = sounded.filter((tone) => tone.ms >= 15 && (tone.hertz * tone.ms) / 1000 >= 4);
  const longHeard = inOrder(long, (heard, tone) => near(heard.hertz, tone.hertz, 0.02) &&
    Math.abs(heard.ms - tone.ms) <= 0.25 * tone.ms + 3);
  const short = sounded.filter((tone) => tone.ms < 15 && (tone.hertz * tone.ms) / 1000 >= 3);
  // The drops rise alike from different pitches: each short tone is looked for anywhere, each
  // heard tone taken once.
  const taken = new Set();
  const shortHeard = short.filter((tone) => {
    const index = heardTones.findIndex((heard, i) => !taken.has(i) && heard.ms < 15 &&
      near(heard.hertz, tone.hertz, 0.015));
    if (index >= 0) taken.add(index);
    return index >= 0;
  });
  const describe = (tones) => tones.map((t) => `${Math.round(t.hertz)} Hz ${Math.round(t.ms)} ms`).join(', ');
  if (long.length === 0 || longHeard.length < long.length) {
    const missing = long.filter((tone) => !longHeard.includes(tone));
    fail(`the audio graph did not play the twin's long tones: missing ${describe(missing)}; heard ${describe(heardTones)}`);
  } else {
    pass(`the audio graph played the twin's ${long.length} long tones at their pitch and length: ${describe(long)}`);
  }
  if (short.length === 0 || shortHeard.length < 0.5 * short.length) {
    fail(`the audio graph played ${shortHeard.length} of the twin's ${short.length} short tones at their pitch`);
  } else {
    pass(`the audio graph played ${shortHeard.length} of the twin's ${short.length} short tones at their pitch`);
  }
  if (audioInGame === null) fail('the game over screen was not reached');
  else if (!audioInGame.contexts.some((c) => c.state === 'running')) {
    fail(`no audio context ran while the game was over: ${JSON.stringify(audioInGame.contexts)}`);
  } else {
    pass('an audio context runs once keys were pressed');
  }
  if (audioInGame?.firstKeyAt != null && tonesInGame.some((tone) => tone.atMs < audioInGame.firstKeyAt)) {
    fail(`a tone is timed before the first key (${audioInGame.firstKeyAt.toFixed(0)} ms)`);
  }
}
