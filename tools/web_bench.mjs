// The browser build's size and start-up, measured on this machine.
//
//   node tools/web_bench.mjs [--site build-web] [--rounds 11]
//
// For each game's page: the bytes the browser loads up to the first frame (the page, its
// scripts, style and code, as the site's server sends them to a browser that accepts brotli);
// and the time from opening the page to the first frame on its canvas that is not all black,
// in Debian's headless Chromium, median and range over the rounds (each a fresh browser
// context, so nothing comes from a cache or a service worker) — over loopback, beside a bare
// page that only draws on a canvas (what this machine's Chromium takes at least), and on an
// emulated slow link. The bare page is opened in turn with each game's page, round by round,
// so that a game is compared with it under the same load of a shared machine. Needs `npm ci`
// in tests/web (make test does).
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { launchBrowser } from '../tests/web/lib/browser.mjs';
import { pagePath } from '../tests/web/lib/hooks.mjs';
import { serveSite } from './serve_site.mjs';

const { values: options } = parseArgs({
  options: {
    site: { type: 'string', default: 'build-web' },
    // Eleven: a first frame of 60-90 ms moves by a third from one opening to the next here, and
    // the median of five moved the ratio to the bare page by a tenth from run to run.
    rounds: { type: 'string', default: '11' },
  },
});
const site = path.resolve(options.site);
const rounds = Number.parseInt(options.rounds, 10);
if (!fs.existsSync(path.join(site, 'index.html')) || !(rounds > 0)) {
  console.error(`web bench: no site in ${site} (make web builds it), or a bad --rounds`);
  process.exit(2);
}

const games = ['sixfall', 'fivefall', 'quintolin'];
const kSizeGoal = 90 * 1024;
const kBareRatioGoal = 2.5;
const kSlowLinkGoalMs = 1000;
// 1.6 Mbit/s both ways, 150 ms latency.
const kSlowLink = { offline: false, latency: 150, downloadThroughput: 200000, uploadThroughput: 200000 };

// A page that only draws on a canvas, as soon as it can: the least a first frame takes here.
const kBarePath = '/bench-bare-canvas.html';
const kBarePage = `<!DOCTYPE html><html><head><meta charset="utf-8"><title>bare</title></head>
<body style="margin:0;background:#000"><canvas id="screen" width="640" height="480"></canvas>
<script>const c = document.getElementById('screen').getContext('2d');
c.fillStyle = '#55f'; c.fillRect(100, 100, 200, 100);</script></body></html>`;
function barePage(request, response) {
  if (new URL(request.url, 'http://x').pathname !== kBarePath) return false;
  response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-cache' });
  response.end(kBarePage);
  return true;
}

// Runs in the page before its own scripts: looks at the canvas once a refresh and tells the
// bench (`reportFirstFrame`) when it first holds a pixel that is not black (the first frame).
// The pixels are looked at four bytes at once, so that looking takes the page's own work as
// little time as it can.
function firstFrameWatch() {
  const look = () => {
    const canvas = document.querySelector('canvas');
    if (canvas && canvas.width > 0 && canvas.height > 0) {
      const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
      const pixels = new Uint32Array(data.buffer, data.byteOffset, data.length >> 2);
      // The R, G and B bytes of a pixel, whatever the byte order.
      const colour = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1 ? 0x00ffffff : 0xffffff00;
      for (let i = 0; i < pixels.length; ++i) {
        if (pixels[i] & colour) {
          window.reportFirstFrame(performance.now());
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
const range = (times) => `${median(times).toFixed(0)} ms (${Math.min(...times).toFixed(0)}–${Math.max(...times).toFixed(0)})`;

// One opening of `address` in a fresh context: the first frame's time and the bytes loaded
// until then (bodies as sent, compressed), with their files. The page tells of its first frame
// through a binding, and nothing of the bench runs in it before then: waiting for it with
// Playwright's own functions would put their scripts into the page while it starts.
async function openOnce(browser, address, link) {
  const context = await browser.newContext({ serviceWorkers: 'block' });
  const page = await context.newPage();
  if (link) {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', link);
  }
  let firstFrameAt;
  const firstFrame = new Promise((resolve) => { firstFrameAt = resolve; });
  await page.exposeFunction('reportFirstFrame', (at) => firstFrameAt(at));
  await page.addInitScript(firstFrameWatch);
  await page.goto(address, { waitUntil: 'commit' });
  let timer;
  const at = await Promise.race([firstFrame, new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`${address}: no first frame within 60 s`)), 60000);
  })]);
  clearTimeout(timer);
  const seen = await page.evaluate((firstFrameAt) => {
    const entries = [performance.getEntriesByType('navigation')[0], ...performance.getEntriesByType('resource')]
      .filter((entry) => entry.responseEnd <= firstFrameAt);
    return {
      at: firstFrameAt,
      bytes: entries.reduce((sum, entry) => sum + entry.encodedBodySize, 0),
      files: entries.map((entry) => new URL(entry.name).pathname.slice(1)),
    };
  }, at);
  await context.close();
  return seen;
}

async function series(browser, address, link) {
  const runs = [];
  for (let round = 0; round < rounds; ++round) runs.push(await openOnce(browser, address, link));
  return { times: runs.map((run) => run.at), last: runs[runs.length - 1] };
}

// The same for `address` and the bare page opened in turn.
async function besideBare(browser, address, bareAddress) {
  const runs = [];
  const bareTimes = [];
  for (let round = 0; round < rounds; ++round) {
    bareTimes.push((await openOnce(browser, bareAddress, null)).at);
    runs.push(await openOnce(browser, address, null));
  }
  return { times: runs.map((run) => run.at), last: runs[runs.length - 1], bareTimes };
}

const server = await serveSite(site, { extra: barePage });
const browser = await launchBrowser();
let missed = 0;
try {
  const bareAddress = `${server.url}${kBarePath}`;
  const lines = [];
  const bareTimes = [];
  for (const game of games) {
    const address = `${server.url}${pagePath(site, game)}`;
    const loopback = await besideBare(browser, address, bareAddress);
    const slow = await series(browser, address, kSlowLink);
    bareTimes.push(...loopback.bareTimes);
    const ratio = median(loopback.times) / median(loopback.bareTimes);
    const bytes = loopback.last.bytes;
    const ok = bytes <= kSizeGoal && ratio <= kBareRatioGoal && median(slow.times) <= kSlowLinkGoalMs;
    if (!ok) ++missed;
    lines.push(
      `${game.padEnd(11)} ${kilobytes(bytes).padEnd(11)} ${range(loopback.times).padEnd(21)} ` +
        `${range(loopback.bareTimes).padEnd(19)} ${ratio.toFixed(2).padEnd(8)} ${range(slow.times)}` +
        `${ok ? '' : '  MISSED'}`,
      `            files: ${loopback.last.files.join(', ')}`,
    );
  }
  console.log(`bare canvas page: first frame ${range(bareTimes)}`);
  console.log('page        loaded      loopback              bare beside it      × bare   1.6 Mbit/s, 150 ms');
  for (const line of lines) console.log(line);
  console.log(`goals: at most ${kilobytes(kSizeGoal)} loaded, first frame at most ${kBareRatioGoal} × the bare ` +
    `page's over loopback and at most ${kSlowLinkGoalMs} ms on the slow link; ${rounds} rounds`);
} finally {
  await browser.close();
  await server.close();
}
process.exit(missed > 0 ? 1 : 0);
