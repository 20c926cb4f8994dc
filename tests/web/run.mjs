// The games' pages in headless Chromium against the headless twin.
//
//   node run.mjs TEST --site DIR --replay PATH --colours PATH --out DIR [--reference-only]
//
// TEST is one of: sixfall, fivefall, quintolin (pictures and a run to the farewell), scores
// (a score kept across a reload, the files offered and cleared), sound (a game's tones in the
// audio graph), start (the start page), errors (a run-time error's report on the page), storage
// (a browser that refuses its storage), tabs (the same game in two tabs), hidden (a page hidden
// during a game), screen (the picture at other sizes, Scroll Lock, full screen). --reference-only
// runs the headless twin alone and writes its pictures to DIR; --keep-pictures keeps every page
// picture compared there, not only those that differ. Exit code 0 when everything
// held, 1 with the reasons otherwise, 2 for a wrong call or a missing site.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { launchBrowser } from './lib/browser.mjs';
import { comparePictures, savePictures } from './lib/compare.mjs';
import * as hooks from './lib/hooks.mjs';
import { pressKey, typeText } from './lib/keys.mjs';
import { colourPng, rgbPng } from './lib/png.mjs';
import { replayScript, runReplay, scaledPicture, snapshotColours, soundedTones, soundHertz } from './lib/reference.mjs';
import { serveSite } from './lib/server.mjs';
import { scenarios, sixfallGame } from './scenarios.mjs';

const { values: options, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    site: { type: 'string' },
    replay: { type: 'string' },
    colours: { type: 'string' },
    out: { type: 'string' },
    'reference-only': { type: 'boolean', default: false },
    'keep-pictures': { type: 'boolean', default: false },
  },
});

function usage(message) {
  console.error(`web test: ${message}`);
  console.error('usage: node run.mjs TEST --site DIR --replay PATH --colours PATH --out DIR');
  process.exit(2);
}

const testName = positionals[0];
if (positionals.length !== 1) usage('one test name wanted');
for (const option of ['replay', 'colours', 'out']) {
  if (!options[option]) usage(`--${option} missing`);
}
const outDir = path.resolve(options.out, testName);
fs.rmSync(outDir, { recursive: true, force: true });
fs.mkdirSync(outDir, { recursive: true });

// A speaker tone this low or lower changes nothing, as on the window's speaker.
const kSilentHertz = 18;

const failures = [];
const fail = (message) => {
  failures.push(message);
  console.log(`FAIL ${message}`);
};
const pass = (message) => console.log(`ok   ${message}`);

// A test's view of one game in one browser context: the page, its headless twin's folder (kept
// across runs like the page's storage) and the pictures compared so far.
class Session {
  constructor(context, siteUrl, scenario, name) {
    this.context = context;
    this.siteUrl = siteUrl;
    this.scenario = scenario;
    this.twinDir = path.join(outDir, `${name}-twin`);
    this.run = 0;
  }

  // Plays `steps` in the twin (in the same folder as the runs before) and then on a freshly
  // opened page, comparing every snapshot; ends at the farewell.
  async play(steps, { random = this.scenario.random ?? [], beforeFirstKey } = {}) {
    ++this.run;
    const label = `${this.scenario.game} run ${this.run}`;
    const twin = runReplay({
      replay: options.replay,
      game: this.scenario.game,
      dir: this.twinDir,
      steps,
      random,
    });
    if (!this.page) await this.context.addInitScript(hooks.keyWatch);
    const page = this.page ?? (await this.context.newPage());
    this.page = page;
    page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
    await page.goto(hooks.testAddress(this.siteUrl, options.site, this.scenario.game, { random }));
    await hooks.waitForHooks(page);
    // Twice the graphics screen: the canvas shows it pixel-exact, at whole factors.
    await hooks.sizeStage(page, 1280, 960);
    // As a player would, the first key comes once the first screen stands.
    await hooks.untilWaitingForKey(page, `${label}: the first screen`);
    if (beforeFirstKey) await beforeFirstKey(page);
    for (const [index, step] of steps.entries()) {
      const where = `${label} step ${index + 1}${step.snap ? ` (${step.snap})` : ''}`;
      if (step.type !== undefined) await typeText(page, step.type);
      for (const key of step.keys ?? []) await pressKey(page, key);
      if (step.end) break;
      await hooks.untilWaitingForKey(page, where);
      if (step.check) await step.check(page, where);
      if (step.snap) await this.compare(page, `${this.scenario.game}-${this.run}-${step.snap}`, where, step.snap, step.rows);
    }
    const end = await hooks.untilEnded(page, label);
    const leftToBrowser = await hooks.keysLeftToBrowser(page);
    if (leftToBrowser.length > 0) {
      const counts = {};
      for (const { code } of leftToBrowser) counts[code] = (counts[code] ?? 0) + 1;
      fail(`${label}: keys the browser acts on were left to it: ` +
        Object.entries(counts).map(([code, n]) => `${code} x${n}`).join(', '));
    }
    this.checkFarewell(label, end, twin.output, await page.evaluate(() => document.body.innerText));
    if (!(await hooks.restartOffered(page))) fail(`${label}: the ended page offers no button to start again`);
    return { page, twin };
  }

  async compare(page, fileName, where, snap, rows) {
    const expected = keepRows(snapshotColours(options.colours, this.twinDir, snap), rows);
    const actual = keepRows(await hooks.shown(page), rows);
    const onCanvas = keepRows(await hooks.shown(page, { fromCanvas: true }), rows);
    const mode = await hooks.mode(page);
    if (mode !== expected.mode) fail(`${where}: the page is in ${mode} mode, the twin in ${expected.mode}`);
    let report = comparePictures(fileName, expected, actual);
    if (report && expected.mode === 'text') {
      // A screen with blinking characters may be caught in either phase.
      const dark = keepRows(snapshotColours(options.colours, this.twinDir, snap, { blinkOff: true }), rows);
      if (!comparePictures(fileName, dark, actual)) report = '';
    }
    // What the canvas shows, where it shows the screen at whole factors (the graphics screen
    // on the tests' stage): the scaling and the canvas' byte order are the page's own.
    let canvasReport = '';
    if (!report && onCanvas) canvasReport = comparePictures(`${fileName} on the canvas`, expected, onCanvas);
    if (options['keep-pictures']) {
      fs.writeFileSync(path.join(outDir, `${fileName}-page.png`), colourPng(actual));
    }
    if (canvasReport) {
      const saved = savePictures(`${fileName}-canvas`, expected, onCanvas, outDir);
      fail(`${where}: ${canvasReport}\n  ${saved}`);
    } else if (report) {
      const saved = savePictures(fileName, expected, actual, outDir);
      await page.screenshot({ path: path.join(outDir, `${fileName}-screenshot.png`) });
      fail(`${where}: ${report}\n  ${saved}`);
    } else {
      pass(`${where}: the page shows the twin's ${expected.width}x${expected.height} ${expected.mode} screen` +
        (rows ? ` (rows ${rows[0]} to ${rows[1] - 1})` : '') + (onCanvas ? ', on the canvas too' : ''));
    }
  }

  checkFarewell(label, end, twinOutput, pageText) {
    if (end.exitCode !== 0) fail(`${label}: exit code ${end.exitCode}, not 0`);
    if (end.output.trim() !== twinOutput.trim()) {
      fail(`${label}: the program wrote ${JSON.stringify(end.output)}, the twin ${JSON.stringify(twinOutput)}`);
    }
    const farewell = twinOutput.trim();
    if (!pageText.includes(farewell)) {
      fail(`${label}: the page does not show the farewell ${JSON.stringify(farewell)}`);
    } else {
      pass(`${label}: ended with exit code ${end.exitCode}, the page shows "${farewell}"`);
    }
  }
}

// Only the rows [first, end) of a picture, where `rows` is given.
function keepRows(picture, rows) {
  if (!picture || !rows) return picture;
  return {
    ...picture,
    digits: picture.digits.slice(rows[0] * picture.width, rows[1] * picture.width),
    height: rows[1] - rows[0],
  };
}

// The twin's pictures alone, for writing scenarios before a site exists.
function referenceOnly() {
  const scenario = scenarios[testName];
  if (!scenario) usage(`no scenario ${testName}`);
  const dir = path.join(outDir, 'twin');
  const twin = runReplay({ replay: options.replay, game: scenario.game, dir, steps: scenario.steps, random: scenario.random });
  for (const step of scenario.steps) {
    if (!step.snap) continue;
    const picture = snapshotColours(options.colours, dir, step.snap);
    fs.writeFileSync(path.join(outDir, `${step.snap}.png`), colourPng(picture));
  }
  console.log(`twin pictures in ${outDir}; output ${JSON.stringify(twin.output)}; ` +
    `${soundHertz(twin.events).length} tones`);
}

const tests = {
  // The start page: a link and a picture for each game; a game's link opens its page, which
  // shows its first screen.
  async start(context, siteUrl) {
    const page = await context.newPage();
    await page.goto(`${siteUrl}/`);
    const { links, images } = await hooks.startPage(page);
    for (const game of ['sixfall', 'fivefall', 'quintolin']) {
      const target = hooks.pagePath(options.site, game);
      if (!links.includes(target)) fail(`the start page has no link to ${target}: ${JSON.stringify(links)}`);
      else pass(`the start page links to ${target}`);
    }
    const broken = images.filter((image) => !image.loaded);
    if (images.length < 3 || broken.length > 0) {
      fail(`the start page shows ${images.length} pictures, broken: ${JSON.stringify(broken)}`);
    } else {
      pass(`the start page's ${images.length} pictures load (${images.map((i) => `${i.width}x${i.height}`).join(', ')})`);
    }
    const target = hooks.pagePath(options.site, 'quintolin');
    await Promise.all([page.waitForURL(`**${target}`), page.locator(`a[href$="${target.slice(1)}"]`).first().click()]);
    // The first screen comes once the code is loaded and started, which a busy machine delays.
    let colours = 0;
    for (const until = Date.now() + 20000; Date.now() < until && colours < 2;) {
      await page.waitForTimeout(100);
      colours = await hooks.canvasColourCount(page);
    }
    if (colours < 2) fail(`the game's page opened from the start page shows no picture (${colours} colour)`);
    else pass(`the link opens ${target}, whose canvas shows the first screen (${colours} colours)`);
  },

  // Each game's first screens with real keys, every snapshot compared, to the farewell.
  // Played without sound: the game's tones are all 0 Hz then, and none may be heard.
  async sixfall(context, siteUrl) {
    const { page } = await new Session(context, siteUrl, scenarios.sixfall, 'sixfall').play(scenarios.sixfall.steps);
    const heard = (await hooks.tones(page)).filter((tone) => tone.hertz > kSilentHertz);
    if (heard.length > 0) fail(`without sound the audio graph got ${heard.length} tones: ${JSON.stringify(heard.slice(0, 5))}`);
    else pass('without sound no tone reached the audio graph');
  },
  async fivefall(context, siteUrl) {
    await new Session(context, siteUrl, scenarios.fivefall, 'fivefall').play(scenarios.fivefall.steps);
  },
  async quintolin(context, siteUrl) {
    await new Session(context, siteUrl, scenarios.quintolin, 'quintolin').play(scenarios.quintolin.steps);
  },

  // A score with a German name saved, the page reloaded: the all-time table shows it.
  async scores(context, siteUrl) {
    const session = new Session(context, siteUrl, { game: 'sixfall', random: sixfallGame.random }, 'scores');
    await session.play([
      { keys: ['x'] },
      { keys: ['o'] },
      { keys: sixfallGame.keys },
      { keys: ['x'] },
      { type: 'Jürgen Groß', keys: ['Enter'] },
      { keys: ['e'], snap: 'tables-before-reload' },
      { keys: ['x'], end: true },
    ]);
    await session.page.reload();
    await session.play([
      { keys: ['x'] },
      { keys: ['e'], snap: 'tables-after-reload' },
      { keys: ['x'], end: true },
    ], { random: [] });
    const text = fs.readFileSync(path.join(session.twinDir, 'tables-after-reload.txt'), 'utf8');
    if (!text.includes('Jürgen Groß')) fail('the twin\'s tables after the second run lack the name: the scenario is wrong');

    // The files offered for download, then cleared: the next visit starts afresh.
    const offered = (await hooks.offeredFiles(session.page)).sort();
    const kept = fs.readdirSync(session.twinDir).filter((name) => /^six/.test(name)).sort();
    if (JSON.stringify(offered) !== JSON.stringify(kept)) {
      fail(`the page offers the files ${JSON.stringify(offered)} for download, the twin keeps ${JSON.stringify(kept)}`);
    } else {
      pass(`the page offers the game's files for download: ${offered.join(', ')}`);
    }
    await hooks.clearFiles(session.page);
    for (const name of kept) fs.rmSync(path.join(session.twinDir, name));
    await session.play([
      { keys: ['x'] },
      { keys: ['e'], snap: 'tables-after-clearing' },
      { keys: ['x'] },
      { keys: ['Enter'], end: true },
    ], { random: [] });
  },

  // A run-time error's report on the page, as the twin gives it, with exit code 2; and a test
  // address with a malformed value, refused before the program starts.
  async errors(context, siteUrl) {
    const page = await context.newPage();
    await page.goto(`${hooks.testAddress(siteUrl, options.site, 'quintolin', {})}&random=drei`);
    const refused = await hooks.untilEnded(page, 'a malformed random value');
    if (refused.exitCode !== 2 || !refused.output.includes('drei')) {
      fail(`a malformed random value: ended ${JSON.stringify(refused)}, not with exit code 2 naming it`);
    } else if (!(await page.evaluate(() => document.body.innerText)).includes(refused.output)) {
      fail('a malformed random value: the page does not show the report');
    } else {
      pass(`a malformed random value is refused on the page: "${refused.output}"`);
    }

    // The first piece's value is out of range: after the speed check the program stops.
    const steps = [{ keys: ['x'] }, { keys: ['o'] }, { keys: ['x', 'Enter'], end: true }];
    const twinDir = path.join(outDir, 'errors-twin');
    fs.mkdirSync(twinDir, { recursive: true });
    fs.writeFileSync(path.join(twinDir, 'script.txt'), replayScript(steps, [99]));
    const twin = spawnSync(options.replay, ['sixfall', '--dir', twinDir, path.join(twinDir, 'script.txt')], { encoding: 'utf8' });
    const report = twin.stderr.trim().replace(/^script line \d+: /, '');
    if (twin.status !== 2 || !report) fail(`the twin did not stop at the forced value: ${twin.status} ${twin.stderr}`);
    await page.goto(hooks.testAddress(siteUrl, options.site, 'sixfall', { random: [99] }));
    await hooks.waitForHooks(page);
    await hooks.untilWaitingForKey(page, 'sixfall with a value out of range');
    for (const step of steps) {
      for (const key of step.keys) await pressKey(page, key);
      if (!step.end) await hooks.untilWaitingForKey(page, `sixfall with a value out of range, after ${step.keys}`);
    }
    const end = await hooks.untilEnded(page, 'sixfall with a value out of range', 40000);
    const shownText = await page.evaluate(() => document.body.innerText);
    if (end.exitCode !== twin.status || !end.output.includes(report) || !shownText.includes(report)) {
      fail(`a value out of range: the page ended ${JSON.stringify(end)}; the twin with exit code ${twin.status}: "${report}"`);
    } else if (!(await hooks.restartOffered(page))) {
      fail('a value out of range: the ended page offers no button to start again');
    } else {
      pass(`a value out of range ends the program with exit code ${end.exitCode}, the page shows "${report}"`);
    }
  },

  // A browser that refuses its storage (as a private window or a full disk may): the game
  // still starts, and the page says that its files will not be kept.
  async storage(context, siteUrl) {
    await context.addInitScript(() => {
      IDBFactory.prototype.open = () => {
        throw new DOMException('storage refused for the test', 'SecurityError');
      };
    });
    const session = new Session(context, siteUrl, { game: 'sixfall' }, 'storage');
    const note = () => session.page.locator('#storage-note');
    await session.play([
      { snap: 'welcome' },
      { keys: ['x'], snap: 'task-screen' },
      { keys: ['e'], snap: 'tables' },
      // The speed check, then the farewell.
      { keys: ['x', 'Enter'], end: true },
    ], {
      beforeFirstKey: async () => {
        if (!(await note().isVisible())) fail('without storage the page does not say that nothing is kept');
        else pass(`without storage the game starts and the page says: "${(await note().innerText()).replace(/\s+/g, ' ')}"`);
      },
    });
  },

  // The same game in two tabs: the second waits, saying why, until the first has ended, and
  // then starts with the files the first wrote (its speed check's result).
  async tabs(context, siteUrl) {
    const address = hooks.testAddress(siteUrl, options.site, 'sixfall', {});
    const first = await context.newPage();
    await first.goto(address);
    await hooks.waitForHooks(first);
    await hooks.untilWaitingForKey(first, 'the first tab');
    const second = await context.newPage();
    await second.goto(address);
    await hooks.waitForHooks(second);
    await second.waitForTimeout(1000);
    const elsewhere = second.locator('#elsewhere');
    if (!(await elsewhere.isVisible()) || (await hooks.mode(second)) !== null) {
      fail('the second tab of a running game started as well, or did not say why it waits');
    } else {
      pass(`the second tab waits and says: "${(await elsewhere.innerText()).replace(/\s+/g, ' ')}"`);
    }
    // The first game through its speed check to its end.
    for (const keys of [['x'], ['e'], ['x', 'Enter']]) {
      for (const key of keys) await pressKey(first, key);
      if (keys.length === 1) await hooks.untilWaitingForKey(first, `the first tab after ${keys}`);
    }
    await hooks.untilEnded(first, 'the first tab');
    await hooks.untilWaitingForKey(second, 'the second tab once the first has ended');
    const files = await hooks.offeredFiles(second);
    if ((await elsewhere.isVisible()) || !files.includes('sixsped')) {
      fail(`the second tab started without the first tab's files: ${JSON.stringify(files)}`);
    } else {
      pass(`the second tab started once the first had ended, with its files ${files.join(', ')}`);
    }
  },

  // The picture at sizes that are no whole multiple, as the window shows it there: the canvas
  // byte for byte what the shared scaler makes of the twin's snapshot at the canvas' size,
  // graphics and text, evenly and (Scroll Lock) at whole factors, on a display with two device
  // pixels to a CSS pixel, and in full screen (the button, and Alt+Enter back).
  async screen(context, siteUrl) {
    const steps = [{ snap: 'welcome' }, { keys: ['x'], snap: 'task-screen' }, { keys: ['o'], snap: 'tables' }];
    const twinDir = path.join(outDir, 'screen-twin');
    runReplay({ replay: options.replay, game: 'sixfall', dir: twinDir, steps, random: [] });
    const page = await context.newPage();
    await page.goto(hooks.testAddress(siteUrl, options.site, 'sixfall', {}));
    await hooks.waitForHooks(page);
    const settle = async (what) => {
      await page.waitForTimeout(300);  // the canvas fitted to its box anew, its frame due
      await hooks.untilWaitingForKey(page, what);
    };
    const differences = (expected, actual) => {
      let count = 0;
      let first = null;
      for (let i = 0; i < expected.length; i += 3) {
        if (expected[i] === actual[i] && expected[i + 1] === actual[i + 1] && expected[i + 2] === actual[i + 2]) continue;
        if (first === null) first = i / 3;
        ++count;
      }
      return { count, first };
    };
    const check = async (snap, what, { whole = false, size = null } = {}) => {
      const canvas = await hooks.canvasRgb(page);
      if (size && (canvas.width !== size[0] || canvas.height !== size[1])) {
        fail(`${what}: the canvas is ${canvas.width}x${canvas.height} pixels, not the ${size.join('x')} device pixels of its box`);
      }
      const expected = scaledPicture(options.colours, twinDir, snap, canvas.width, canvas.height, { whole });
      let { count: differing, first } = differences(expected, canvas.bytes);
      if (differing > 0 && (await hooks.mode(page)) === 'text') {
        // A screen with blinking characters may be caught in either phase.
        const dark = scaledPicture(options.colours, twinDir, snap, canvas.width, canvas.height, { whole, blinkOff: true });
        if (differences(dark, canvas.bytes).count === 0) differing = 0;
      }
      const where = `${what}, ${canvas.width}x${canvas.height} canvas`;
      if (canvas.bytes.length !== expected.length || differing > 0) {
        const name = `${snap}-${canvas.width}x${canvas.height}${whole ? '-whole' : ''}`;
        fs.writeFileSync(path.join(outDir, `${name}-expected.png`), rgbPng(canvas.width, canvas.height, expected));
        fs.writeFileSync(path.join(outDir, `${name}-page.png`), rgbPng(canvas.width, canvas.height, canvas.bytes));
        fail(`${where}: ${differing} pixels differ from the scaled twin, first at ` +
          `(${first % canvas.width},${Math.floor(first / canvas.width)}); pictures in ${outDir}`);
      } else {
        pass(`${where}: the scaled twin, pixel for pixel`);
      }
    };
    await hooks.sizeStage(page, 1000, 700);
    await settle('the welcome');
    await check('welcome', 'the welcome, evenly scaled', { size: [1000, 700] });
    await pressKey(page, 'ScrollLock');
    await settle('the welcome at whole factors');
    await check('welcome', 'the welcome after Scroll Lock', { whole: true });
    await pressKey(page, 'ScrollLock');
    await settle('the welcome scaled evenly again');
    await check('welcome', 'the welcome after Scroll Lock again');
    await pressKey(page, 'x');
    await settle('the task screen');
    await check('task-screen', 'the task screen');
    await pressKey(page, 'o');
    await settle('the tables');
    await check('tables', 'the tables (a text screen)');

    const cdp = await context.newCDPSession(page);
    await hooks.setStageSize(500, 350, (viewport) => cdp.send('Emulation.setDeviceMetricsOverride',
      { ...viewport, deviceScaleFactor: 2, mobile: false }), page);
    await settle('the tables on a display of two device pixels to a CSS pixel');
    await check('tables', 'the tables, two device pixels to a CSS pixel', { size: [1000, 700] });
    await cdp.send('Emulation.clearDeviceMetricsOverride');
    await cdp.detach();

    await page.locator('#fullscreen').click();
    await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 })
      .catch(() => {});
    if ((await hooks.fullscreenElement(page)) !== 'stage') {
      fail(`the full-screen button did not make the game's stage full screen (${await hooks.fullscreenElement(page)})`);
    } else {
      await settle('the tables in full screen');
      await check('tables', 'the tables in full screen');
      await pressKey(page, 'Alt+Enter');
      await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 5000 })
        .catch(() => {});
      if ((await hooks.fullscreenElement(page)) !== null) fail('Alt+Enter did not leave full screen');
      else pass('the button made the stage full screen, Alt+Enter left it');
    }
    await page.close();
  },

  // A page hidden for a while (another tab in front) holds its game still, silent, and goes
  // on at its own pace once shown, without making up for the time away: a page opened behind
  // other tabs starts once shown, a speed check hidden on its way measures what one in front
  // does, and a drop's rising tone stops while hidden and goes on once shown.
  async hidden(context, siteUrl) {
    await context.addInitScript(hooks.visibilityControl);
    const address = hooks.testAddress(siteUrl, options.site, 'sixfall', {});
    const waitsIn = async (page, milliseconds) => {
      const before = await hooks.waitsDone(page);
      await page.waitForTimeout(milliseconds);
      return (await hooks.waitsDone(page)) - before;
    };
    const page = await context.newPage();
    await page.goto(`${address}#start-hidden`);
    await hooks.waitForHooks(page);
    await page.waitForTimeout(1000);
    if ((await hooks.mode(page)) !== null) fail('a page opened hidden showed the game before it was shown');
    else pass('a page opened hidden shows nothing until it is shown');
    await hooks.setHidden(page, false);
    await hooks.untilWaitingForKey(page, 'the welcome of a page opened hidden');
    // With sound, past the tables into the first start's speed check, hidden on its way.
    for (const key of ['x', 'm']) {
      await pressKey(page, key);
      await hooks.untilWaitingForKey(page, `after ${key}`);
    }
    await pressKey(page, 'x');
    await page.waitForTimeout(500);
    const shownPace = await waitsIn(page, 2000);
    await hooks.setHidden(page, true);
    const whileHidden = await waitsIn(page, 2000);
    await hooks.setHidden(page, false);
    const afterShown = await waitsIn(page, 2000);
    const report = `${shownPace} waits in 2 s before, ${whileHidden} hidden, ${afterShown} after`;
    if (shownPace < 2) fail(`the speed check did not run before the page was hidden: ${report}`);
    else if (whileHidden !== 0) fail(`the hidden speed check went on: ${report}`);
    else if (afterShown < 2 || afterShown > shownPace + 3) fail(`once shown the check did not go on at its pace: ${report}`);
    else pass(`the hidden speed check stood still and went on at its pace once shown: ${report}`);
    await hooks.untilWaitingForKey(page, 'the end of the speed check hidden on its way');
    const hiddenCheck = await hooks.storedSpeedCheck(page, 'sixsped');

    // Into the game: a drop, hidden as it falls.
    await pressKey(page, 'Enter');
    await page.waitForTimeout(500);
    await pressKey(page, 'Space');
    await page.waitForTimeout(100);
    await hooks.setHidden(page, true);
    const tonesAtHiding = (await hooks.tones(page)).length;
    await page.waitForTimeout(1000);
    const tonesWhileHidden = (await hooks.tones(page)).length - tonesAtHiding;
    await hooks.setHidden(page, false);
    await page.waitForTimeout(1000);
    const tonesAfterShown = (await hooks.tones(page)).length - tonesAtHiding - tonesWhileHidden;
    const drop = `${tonesAtHiding} tones before hiding, ${tonesWhileHidden} hidden, ${tonesAfterShown} once shown`;
    if (tonesWhileHidden !== 0 || tonesAfterShown === 0) fail(`a drop hidden as it fell: ${drop}`);
    else pass(`a drop hidden as it fell stopped and went on once shown: ${drop}`);
    await page.close();

    // The same check again with the page in front all the time ('g' in the menu).
    const front = await context.newPage();
    await front.goto(address);
    await hooks.waitForHooks(front);
    await hooks.untilWaitingForKey(front, 'the welcome');
    await pressKey(front, 'x');
    await hooks.untilWaitingForKey(front, 'the task screen');
    await pressKey(front, 'g');
    await hooks.untilWaitingForKey(front, 'the tables');
    await pressKey(front, 'x');
    await hooks.untilWaitingForKey(front, 'the end of a speed check in front', 60000);
    const shownCheck = await hooks.storedSpeedCheck(front, 'sixsped');
    const checks = `${shownCheck.toFixed(0)} hundredths in front, ${hiddenCheck.toFixed(0)} with 2 s hidden`;
    if (!(shownCheck > 0) || Math.abs(hiddenCheck - shownCheck) > 0.05 * shownCheck) {
      fail(`the speed check counted the time it was hidden: ${checks}`);
    } else {
      pass(`the speed check left the hidden time out: ${checks}`);
    }
    await front.close();
  },

  // A game with sound: no audio before the first key, then the game's tones handed to the audio
  // graph with the twin's frequencies, in order, and found again in the samples it played.
  async sound(context, siteUrl) {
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
  },
};

async function main() {
  if (options['reference-only']) {
    referenceOnly();
    return;
  }
  const test = tests[testName];
  if (!test) usage(`no test ${testName}; tests: ${Object.keys(tests).join(', ')}`);
  if (!options.site) usage('--site missing');
  if (!fs.existsSync(path.join(options.site, 'index.html'))) {
    console.error(`web test: no site in ${options.site}: \`make web\` builds it (make test does)`);
    process.exit(2);
  }
  const started = Date.now();
  const server = await serveSite(options.site);
  const browser = await launchBrowser();
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 960 } });
    await test(context, server.url);
  } catch (error) {
    fail(error.stack ?? String(error));
  } finally {
    await browser.close();
    await server.close();
  }
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  if (failures.length > 0) {
    console.log(`web ${testName}: ${failures.length} failed in ${seconds} s; files in ${outDir}`);
    process.exit(1);
  }
  console.log(`web ${testName}: passed in ${seconds} s`);
}

await main();
