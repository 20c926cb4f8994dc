// The browser build's size and start-up, measured on this machine.
//
//   node tools/web_bench.mjs [--site build-web] [--rounds 5]
//
// For each game's page: the bytes the browser loads (the page, its scripts, styles and the
// program's code), as stored and gzip-compressed as a web server would send them; and the time
// from opening the page to the first frame on its canvas that is not all black, in Debian's
// headless Chromium over a loopback server, median and range over the rounds (each a fresh
// browser context, so nothing comes from a cache). Needs `npm ci` in tests/web (make test does).
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import zlib from 'node:zlib';
import { launchBrowser } from '../tests/web/lib/browser.mjs';
import { pagePath } from '../tests/web/lib/hooks.mjs';
import { serveSite } from '../tests/web/lib/server.mjs';

const { values: options } = parseArgs({
  options: {
    site: { type: 'string', default: 'build-web' },
    rounds: { type: 'string', default: '5' },
  },
});
const site = path.resolve(options.site);
const rounds = Number.parseInt(options.rounds, 10);
if (!fs.existsSync(path.join(site, 'index.html')) || !(rounds > 0)) {
  console.error(`web bench: no site in ${site} (make web builds it), or a bad --rounds`);
  process.exit(2);
}

const games = ['sixfall', 'fivefall', 'quintolin'];
const kSizeGoal = 1024 * 1024;
const kFirstFrameGoalMs = 1000;

// Runs in the page before its own scripts: looks at the canvas once a refresh and notes when it
// first holds a pixel that is not black (the game's first frame).
function firstFrameWatch() {
  window.__firstFrameAt = null;
  const look = () => {
    const canvas = document.querySelector('canvas');
    if (canvas && canvas.width > 0 && canvas.height > 0) {
      const context = canvas.getContext('2d');
      const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
      for (let i = 0; i < data.length; i += 4) {
        if (data[i] | data[i + 1] | data[i + 2]) {
          window.__firstFrameAt = performance.now();
          return;
        }
      }
    }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const kilobytes = (bytes) => `${(bytes / 1024).toFixed(1)} kB`;

// The page's own files and what it loads: its scripts, styles and .wasm, found by name.
function pageFiles(game) {
  const page = path.join(site, pagePath(site, game));
  const html = fs.readFileSync(page, 'utf8');
  const referenced = [...html.matchAll(/(?:src|href)="([^"#?]+)"/g)]
    .map((match) => path.resolve(path.dirname(page), match[1]))
    .filter((file) => /\.(js|css|wasm)$/.test(file) && fs.existsSync(file));
  const wasm = referenced
    .filter((file) => file.endsWith('.js'))
    .map((file) => file.replace(/\.js$/, '.wasm'))
    .filter((file) => fs.existsSync(file));
  return [...new Set([page, ...referenced, ...wasm])];
}

const server = await serveSite(site);
const browser = await launchBrowser();
let missed = 0;
try {
  console.log('page        stored      gzip        first frame (median, range)');
  for (const game of games) {
    const files = pageFiles(game);
    let stored = 0;
    let compressed = 0;
    for (const file of files) {
      const content = fs.readFileSync(file);
      stored += content.length;
      compressed += zlib.gzipSync(content, { level: 9 }).length;
    }
    const times = [];
    for (let round = 0; round < rounds; ++round) {
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.addInitScript(firstFrameWatch);
      await page.goto(`${server.url}${pagePath(site, game)}`);
      await page.waitForFunction(() => window.__firstFrameAt !== null, null, { timeout: 30000 });
      times.push(await page.evaluate(() => window.__firstFrameAt));
      await context.close();
    }
    const sizeOk = compressed < kSizeGoal;
    const timeOk = median(times) < kFirstFrameGoalMs;
    if (!sizeOk || !timeOk) ++missed;
    console.log(
      `${game.padEnd(11)} ${kilobytes(stored).padEnd(11)} ${kilobytes(compressed).padEnd(11)} ` +
        `${median(times).toFixed(0)} ms (${Math.min(...times).toFixed(0)}–${Math.max(...times).toFixed(0)})` +
        `${sizeOk && timeOk ? '' : '  MISSED'}`,
    );
    console.log(`            files: ${files.map((file) => path.relative(site, file)).join(', ')}`);
  }
  console.log(`goals: under ${kilobytes(kSizeGoal)} compressed, first frame under ${kFirstFrameGoalMs} ms; ${rounds} rounds`);
} finally {
  await browser.close();
  await server.close();
}
process.exit(missed > 0 ? 1 : 0);
