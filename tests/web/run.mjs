// The games' pages in headless Chromium against the headless twin.
//
//   node run.mjs TEST --site DIR --replay PATH --colours PATH --out DIR [--reference-only]
//
// TEST is one of: sixfall, fivefall, quintolin (pictures and a run to the farewell), scores
// (a score kept across a reload, the files offered and cleared), sound (a game's tones in the
// audio graph), start (the start page), errors (a run-time error's report on the page), storage
// (a browser that refuses its storage), slowStorage (the first screen before a slow storage's
// answer), tabs (the same game in two tabs), hidden (a page hidden
// during a game), screen (the picture at other sizes, Scroll Lock, full screen), serving (the
// server's types, compression and cache headers), shipped (the site's pages without test
// hooks), offline (a reload without the server), update (a new build taken whole), manifest
// (the manifests and icons, installable), imports (files read in under Dateien), recording (a
// game's recording downloaded and replayed headless, then watched on the page), touchSixfall,
// touchFivefall, touchQuintolin (played by taps on a phone), access (the page for keyboard and
// screen reader users), pause (the Pause key), gamepad (played with a pad). --reference-only
// runs the headless twin alone and writes its pictures to DIR; --keep-pictures keeps every page
// picture compared there, not only those that differ. Exit code 0 when everything
// held, 1 with the reasons otherwise, 2 for a wrong call or a missing site.
import fs from 'node:fs';
import path from 'node:path';
import * as errorCases from './cases/errors.mjs';
import * as fileCases from './cases/files.mjs';
import * as gameCases from './cases/games.mjs';
import * as hiddenCases from './cases/hidden.mjs';
import * as importCases from './cases/imports.mjs';
import * as recordingCases from './cases/recording.mjs';
import * as screenCases from './cases/screen.mjs';
import * as siteCases from './cases/site.mjs';
import * as pageCases from './cases/page.mjs';
import * as soundCases from './cases/sound.mjs';
import * as touchCases from './cases/touch.mjs';
import { launchBrowser } from './lib/browser.mjs';
import { colourPng } from './lib/png.mjs';
import { runReplay, snapshotColours, soundHertz } from './lib/reference.mjs';
import { serveSite } from './lib/server.mjs';
import { fail, failures, options, outDir, testName, usage } from './lib/setup.mjs';
import { scenarios } from './scenarios.mjs';

const tests = {
  ...gameCases, ...fileCases, ...errorCases, ...screenCases, ...hiddenCases, ...soundCases,
  ...siteCases, ...importCases, ...recordingCases, ...touchCases, ...pageCases,
};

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
