// The headless twin of a page: the same steps as a replay script, run by build/bin/replay in a
// folder of its own, its snapshots turned into colour numbers by snapshot_colours.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

// A step is { type: 'text', keys: [names], snap: 'name' } (text typed before the keys), each part
// optional. Every step ends where the program waits for a key, and its snapshot, if it has one,
// shows that screen (only its `rows: [first, end)` where a step says so); a step with end: true
// is the last, after which the program ends.
export function replayScript(steps, random = []) {
  const lines = [];
  if (random.length > 0) lines.push(`random ${random.join(' ')}`);
  for (const step of steps) {
    if (step.type !== undefined) lines.push(`type ${step.type}`);
    if (step.keys?.length) lines.push(`key ${step.keys.join(' ')}`);
    if (step.end) break;
    // The next keys come a moment after the program took the last ones: it has to wait for
    // them, and that wait is where the snapshot is taken.
    lines.push('wait 10');
    if (step.snap) lines.push(`snap ${step.snap}`);
  }
  return lines.join('\n') + '\n';
}

// Runs `steps` through `game` in `dir` (kept between runs, as the page's storage is).
export function runReplay({ replay, game, dir, steps, random, start }) {
  fs.mkdirSync(dir, { recursive: true });
  const script = replayScript(steps, random);
  fs.writeFileSync(path.join(dir, 'script.txt'), script);
  const args = [game, '--dir', dir];
  if (start) args.push('--start', start);
  args.push(path.join(dir, 'script.txt'));
  const run = spawnSync(replay, args, { encoding: 'utf8', timeout: 60000 });
  if (run.error) throw new Error(`replay ${game}: ${run.error.message}`);
  if (run.status !== 0) {
    throw new Error(`replay ${game} exited ${run.status}: ${run.stderr}`);
  }
  return { output: run.stdout, events: fs.readFileSync(path.join(dir, 'events.log'), 'utf8') };
}

// The snapshot NAME in `dir` as { width, height, digits }.
export function snapshotColours(tool, dir, name, { blinkOff = false } = {}) {
  const png = path.join(dir, `${name}.png`);
  const txt = path.join(dir, `${name}.txt`);
  const file = fs.existsSync(png) ? png : txt;
  if (!fs.existsSync(file)) throw new Error(`replay wrote no snapshot ${name} in ${dir}`);
  const args = blinkOff ? ['--blink-off', file] : [file];
  const text = execFileSync(tool, args, { encoding: 'utf8', maxBuffer: 1 << 24 });
  const [size, ...rows] = text.trimEnd().split('\n');
  const [width, height] = size.split(' ').map(Number);
  return { width, height, digits: rows.join(''), mode: file === png ? 'graphics' : 'text' };
}

// The picture a backend shows of snapshot `name` in an output of `width` x `height` pixels, bars
// included, as 3 bytes (R, G, B) a pixel: evenly scaled, or at whole factors with `whole`.
// A text screen's blinking characters are dark with `blinkOff`.
export function scaledPicture(tool, dir, name, width, height, { whole = false, blinkOff = false } = {}) {
  const png = path.join(dir, `${name}.png`);
  const file = fs.existsSync(png) ? png : path.join(dir, `${name}.txt`);
  const out = path.join(dir, `${name}-${width}x${height}${whole ? '-whole' : ''}${blinkOff ? '-dark' : ''}.rgb`);
  execFileSync(tool, ['--scaled', `${width}x${height}`, out, ...(whole ? ['--whole'] : []),
    ...(blinkOff ? ['--blink-off'] : []), file]);
  return fs.readFileSync(out);
}

// Every tone of the run as it sounds, in order: {hertz, ms} from each Sound in events.log to the
// next Sound or NoSound (a Sound of the tone already sounding goes on with it).
export function soundedTones(events) {
  const sounded = [];
  let current = null;
  for (const line of events.split('\n')) {
    const [at, what, argument] = line.split(' ');
    if (what !== 'Sound' && what !== 'NoSound') continue;
    const time = Number(at);
    const hertz = what === 'Sound' ? Number(argument) : 0;
    if (current !== null && current.hertz === hertz) continue;
    if (current !== null) sounded.push({ hertz: current.hertz, ms: time - current.from });
    current = hertz > 0 ? { hertz, from: time } : null;
  }
  return sounded;
}

// Every tone of the run, in order: the hertz of each Sound in events.log.
export function soundHertz(events) {
  return events
    .split('\n')
    .map((line) => line.split(' '))
    .filter((words) => words[1] === 'Sound')
    .map((words) => Number(words[2]));
}
