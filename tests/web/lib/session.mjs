// A test's games played on a page and in the headless twin, their pictures compared.
import fs from 'node:fs';
import path from 'node:path';
import { comparePictures, savePictures } from './compare.mjs';
import * as hooks from './hooks.mjs';
import { pressKey, typeText } from './keys.mjs';
import { colourPng } from './png.mjs';
import { runReplay, snapshotColours } from './reference.mjs';
import { fail, options, outDir, pass } from './setup.mjs';

// A test's view of one game in one browser context: the page, its headless twin's folder (kept
// across runs like the page's storage) and the pictures compared so far.
export class Session {
  constructor(context, siteUrl, scenario, name) {
    this.context = context;
    this.siteUrl = siteUrl;
    this.scenario = scenario;
    this.twinDir = path.join(outDir, `${name}-twin`);
    this.run = 0;
  }

  // Plays `steps` in the twin (in the same folder as the runs before) and then on a freshly
  // opened page, comparing every snapshot; ends at the farewell. `press` and `type` put a key
  // and a text into the page (real key events unless given); `stage` is the size the game's
  // stage is given first (null: the page's as it comes).
  async play(steps, {
    random = this.scenario.random ?? [], beforeFirstKey, press = pressKey, type = typeText,
    stage = { width: 1280, height: 960 },
  } = {}) {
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
    if (stage) await hooks.sizeStage(page, stage.width, stage.height);
    // As a player would, the first key comes once the first screen stands.
    await hooks.untilWaitingForKey(page, `${label}: the first screen`);
    if (beforeFirstKey) await beforeFirstKey(page);
    for (const [index, step] of steps.entries()) {
      const where = `${label} step ${index + 1}${step.snap ? ` (${step.snap})` : ''}`;
      if (step.type !== undefined) await type(page, step.type);
      // `pageKeys`, where given, are what the page gets instead of `keys` (another way to the
      // same screen).
      for (const key of step.pageKeys ?? step.keys ?? []) await press(page, key);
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
export function keepRows(picture, rows) {
  if (!picture || !rows) return picture;
  return {
    ...picture,
    digits: picture.digits.slice(rows[0] * picture.width, rows[1] * picture.width),
    height: rows[1] - rows[0],
  };
}
