// Everything the tests know of the pages: where each game's page lies and the test hooks its
// copy for the tests offers (the site's own pages have none). Only this module calls them.
import fs from 'node:fs';
import path from 'node:path';

// The game's page below the site's root, as a path for the address.
export function pagePath(site, game) {
  for (const candidate of [`${game}/index.html`, `${game}.html`]) {
    if (fs.existsSync(path.join(site, candidate))) return '/' + candidate;
  }
  throw new Error(`no page for ${game} in ${site} (looked for ${game}/index.html and ${game}.html)`);
}

// The tests' copy of a game's page (served beside it by lib/server.mjs), with its test hooks.
export function testPagePath(site, game) {
  return pagePath(site, game).replace(/\.html$/, '.test.html');
}

// The address of a game's page in test mode, with forced values for Random and the clock's start.
export function testAddress(siteUrl, site, game, { random = [], start } = {}) {
  const query = new URLSearchParams({ test: '1' });
  if (random.length > 0) query.set('random', random.join(','));
  if (start) query.set('start', start);
  return `${siteUrl}${testPagePath(site, game)}?${query}`;
}

// Runs in the page before its own scripts: notes when the first key went down and every audio
// context made and resumed, so that a test can tell whether sound waited for the player.
export function audioWatch() {
  const watch = { firstKeyAt: null, contexts: [], resumedAt: [] };
  window.__audioWatch = watch;
  addEventListener(
    'keydown',
    () => {
      if (watch.firstKeyAt === null) watch.firstKeyAt = performance.now();
    },
    true,
  );
  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const Original = window[name];
    if (typeof Original !== 'function') continue;
    const Watched = class extends Original {
      constructor(...args) {
        super(...args);
        watch.contexts.push({ madeAt: performance.now(), context: this });
      }
      resume(...args) {
        watch.resumedAt.push(performance.now());
        return super.resume(...args);
      }
    };
    window[name] = Watched;
  }
}

// Runs in the page before its own scripts: keeps every key-down event, so that a test can see
// afterwards which of them the page left to the browser (arrows scroll, Space pages down,
// Backspace and F-keys have their own actions there).
export function keyWatch() {
  const seen = [];
  window.__keyWatch = seen;
  addEventListener('keydown', (event) => seen.push(event), true);
}

// The browser-used keys that went down while the game had the page and were not kept from the
// browser: [{ key, code }].
export const keysLeftToBrowser = (page) =>
  page.evaluate(() => {
    const browserKeys = /^(Arrow(Up|Down|Left|Right)|PageUp|PageDown|Home|End|Backspace|Tab|F\d+| )$/;
    return window.__keyWatch
      .filter((event) => browserKeys.test(event.key) && !event.defaultPrevented)
      .map((event) => ({ key: event.key, code: event.code }));
  });

// Whether the page, its program ended, offers a button that starts it again.
export const restartOffered = (page) => page.locator('#again').isVisible();

// The page's files panel: the names offered for download.
export async function offeredFiles(page) {
  await page.locator('#files > summary').click();
  await page.locator('#file-list li').first().waitFor();
  return page.locator('#file-list a[download]').evaluateAll((links) =>
    links.filter((link) => link.href.startsWith('blob:')).map((link) => link.getAttribute('download')));
}

// Clears the game's files with the panel's button, saying yes when asked; the page reloads.
export async function clearFiles(page) {
  page.once('dialog', (dialog) => dialog.accept());
  await Promise.all([page.waitForEvent('load'), page.locator('#clear-files').click()]);
}

// The start page: each game's link and picture.
export const startPage = (page) =>
  page.evaluate(() => ({
    links: Array.from(document.querySelectorAll('a[href]'), (a) => new URL(a.href).pathname),
    images: Array.from(document.images, (image) => ({
      src: new URL(image.src).pathname,
      loaded: image.complete && image.naturalWidth > 0,
      width: image.naturalWidth,
      height: image.naturalHeight,
    })),
  }));

// How many different colours the middle of the page's canvas shows (a page without hooks).
export const canvasColourCount = (page) =>
  page.evaluate(() => {
    const canvas = document.querySelector('canvas');
    const context = canvas.getContext('2d');
    const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
    const colours = new Set();
    for (let i = 0; i < data.length; i += 4 * 7) colours.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    return colours.size;
  });

export async function waitForHooks(page, timeout = 20000) {
  await page.waitForFunction(() => typeof window.gameTest === 'object' && window.gameTest !== null,
    null, { timeout });
}

// The last frame on the canvas as one hexadecimal digit per pixel, '-' where no colour of the
// palette matches: as the program made it, or (`fromCanvas`) as read back from the canvas, null
// where the canvas does not show it at whole factors.
export async function shown(page, { fromCanvas = false } = {}) {
  return page.evaluate((fromCanvas) => {
    const frame = fromCanvas ? window.gameTest.canvasShown() : window.gameTest.shown();
    if (frame === null) return null;
    let digits = '';
    const chunk = [];
    for (let i = 0; i < frame.colours.length; ++i) {
      const c = frame.colours[i];
      chunk.push(c >= 0 && c <= 15 ? c.toString(16) : '-');
      if (chunk.length === 4096) {
        digits += chunk.join('');
        chunk.length = 0;
      }
    }
    digits += chunk.join('');
    return { width: frame.width, height: frame.height, digits };
  }, fromCanvas);
}

// The whole canvas as it stands: its size in pixels and 3 bytes (R, G, B) a pixel.
export async function canvasRgb(page) {
  const { width, height, base64 } = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    const bytes = new Uint8Array((data.length / 4) * 3);
    for (let i = 0, j = 0; i < data.length; i += 4, j += 3) {
      bytes[j] = data[i];
      bytes[j + 1] = data[i + 1];
      bytes[j + 2] = data[i + 2];
    }
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return { width: canvas.width, height: canvas.height, base64: btoa(binary) };
  });
  return { width, height, bytes: Buffer.from(base64, 'base64') };
}

export const fullscreenElement = (page) =>
  page.evaluate(() => (document.fullscreenElement ? document.fullscreenElement.id : null));

// Makes the game's stage (the canvas' box) `width` x `height` CSS pixels, whatever the header
// above it takes.
export async function sizeStage(page, width, height) {
  await setStageSize(width, height, (viewport) => page.setViewportSize(viewport), page);
}

// The same through `setViewport({width, height})`; the header above the stage may wrap at a
// new width, so its height is taken again until the stage has the height wanted.
export async function setStageSize(width, height, setViewport, page) {
  const stageHeight = () => page.evaluate(() => document.getElementById('stage').getBoundingClientRect().height);
  let viewportHeight = height;
  for (let tries = 0; tries < 4; ++tries) {
    await setViewport({ width, height: viewportHeight });
    await page.waitForTimeout(50);
    const missing = height - (await stageHeight());
    if (Math.abs(missing) < 0.5) return;
    viewportHeight += Math.round(missing);
  }
}

export const mode = (page) => page.evaluate(() => window.gameTest.mode());
export const waitsDone = (page) => page.evaluate(() => window.gameTest.waitsDone());

// Runs in the page before its own scripts: lets a test hide the page and show it again, as
// switching tabs does (\`window.__setHidden(true)\`), the page seeing it as it would see that.
export function visibilityControl() {
  let hidden = location.hash === '#start-hidden';  // a page opened in a tab behind others
  Object.defineProperty(Document.prototype, 'hidden', { configurable: true, get: () => hidden });
  Object.defineProperty(Document.prototype, 'visibilityState', {
    configurable: true,
    get: () => (hidden ? 'hidden' : 'visible'),
  });
  window.__setHidden = (value) => {
    hidden = value;
    document.dispatchEvent(new Event('visibilitychange'));
  };
}
// The speed check's result in the game's stored speed file, in hundredths of a second (the
// file holds one 6-byte real: exponent byte, 39-bit fraction, sign in the top bit).
export async function storedSpeedCheck(page, fileName) {
  const bytes = await page.evaluate((name) => Array.from(Module.page.storage.read(name)), fileName);
  if (bytes.length < 6 || bytes[0] === 0) return 0;
  let fraction = bytes[5] & 0x7f;
  for (let i = 4; i >= 1; --i) fraction = fraction * 256 + bytes[i];
  const value = (1 + fraction / 2 ** 39) * 2 ** (bytes[0] - 129);
  return bytes[5] & 0x80 ? -value : value;
}

export const setHidden = (page, hidden) => page.evaluate((value) => window.__setHidden(value), hidden);
export const waitingForKey = (page) => page.evaluate(() => window.gameTest.waitingForKey());
export const tones = (page) => page.evaluate(() => window.gameTest.tones());
export const ended = (page) => page.evaluate(() => window.gameTest.ended());

// What the audio watch saw: the first key's time, and each context's making and state.
export const audioSeen = (page) =>
  page.evaluate(() => {
    const watch = window.__audioWatch;
    return {
      firstKeyAt: watch.firstKeyAt,
      resumedAt: watch.resumedAt,
      contexts: watch.contexts.map((c) => ({ madeAt: c.madeAt, state: c.context.state })),
    };
  });

// Until the program blocks in ReadKey with nothing queued and the screen shown is current.
// The hook is asked twice a short while apart, so that a key just typed but not yet taken from
// the page's queue is not mistaken for the wait before it.
export async function untilWaitingForKey(page, what, timeout = 30000) {
  const until = Date.now() + timeout;
  let inARow = 0;
  while (Date.now() < until) {
    inARow = (await waitingForKey(page)) ? inARow + 1 : 0;
    if (inARow >= 2) return;
    const end = await ended(page);
    if (end) throw new Error(`${what}: the program ended instead of waiting for a key: ${JSON.stringify(end)}`);
    await new Promise((done) => setTimeout(done, 25));
  }
  throw new Error(`${what}: the page did not come to wait for a key within ${timeout / 1000} s`);
}

export async function untilEnded(page, what, timeout = 30000) {
  try {
    await page.waitForFunction(() => window.gameTest.ended() !== null, null, { timeout, polling: 50 });
  } catch {
    throw new Error(`${what}: the program did not end within ${timeout / 1000} s`);
  }
  return ended(page);
}

// Until the page's canvas shows a picture (two colours or more), hooks or not.
export async function untilCanvasShows(page, what, timeout = 20000) {
  for (const until = Date.now() + timeout; Date.now() < until;) {
    if ((await canvasColourCount(page).catch(() => 0)) >= 2) return;
    await page.waitForTimeout(100);
  }
  throw new Error(`${what}: the canvas shows no picture within ${timeout / 1000} s`);
}

// A short digest of what the canvas shows, to tell two pictures apart.
export const canvasDigest = (page) =>
  page.evaluate(() => {
    const canvas = document.querySelector('canvas');
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let hash = 0;
    for (let i = 0; i < data.length; i += 4) hash = (hash * 31 + data[i] + 7 * data[i + 1] + 13 * data[i + 2]) | 0;
    return `${canvas.width}x${canvas.height}:${hash}`;
  });

// What a page holds: the scripts it loads (not those written into it), the site's files it loaded (page and resources, by their
// names below the site), whether test hooks are there and whether the program ended.
export const pageInside = (page) =>
  page.evaluate(() => {
    const base = new URL('.', location.href);
    const name = (url) => new URL(url, location.href).href.slice(base.href.length);
    const loaded = [name(location.href.split('?')[0]), ...performance.getEntriesByType('resource')
      .map((entry) => entry.name).filter((url) => url.startsWith(base.href)).map(name)];
    return {
      scripts: Array.from(document.scripts).filter((script) => script.src).map((script) => name(script.src)),
      loaded: [...new Set(loaded)].filter((file) => file !== 'service_worker.js'),
      hooks: typeof window.gameTest === 'object',
      ended: !document.getElementById('end').hidden,
    };
  });

// The build a finished site holds, as its service worker names it: { version, files }.
export function siteBuild(site) {
  const text = fs.readFileSync(path.join(site, 'service_worker.js'), 'utf8');
  const match = /^const build = (.*);\n/.exec(text);
  if (!match) throw new Error(`${site}/service_worker.js names no build`);
  return JSON.parse(match[1]);
}

// Until the site's service worker has kept its build and answers the page's requests.
export async function untilControlledByServiceWorker(page, what, timeout = 30000) {
  try {
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => undefined));
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout });
  } catch (error) {
    throw new Error(`${what}: no service worker took the page within ${timeout / 1000} s: ${error.message}`);
  }
}

// The caches the page's origin keeps and the site's files in them.
export const keptFiles = (page) =>
  page.evaluate(async () => {
    const base = new URL('.', location.href).href;
    const names = await caches.keys();
    const files = [];
    for (const name of names) {
      for (const request of await (await caches.open(name)).keys()) files.push(request.url.slice(base.length));
    }
    return { caches: names, files };
  });

// Until the service worker keeps the build `version` and nothing else.
export async function untilKeptBuild(page, version, timeout = 30000) {
  let kept = null;
  for (const until = Date.now() + timeout; Date.now() < until;) {
    kept = await keptFiles(page);
    if (kept.caches.length === 1 && kept.caches[0].endsWith(version)) return kept;
    await page.waitForTimeout(200);
  }
  return kept;
}

// The page's manifest and its icons as the browser loads them: { url, manifest, icons:
// [{sizes, width, height, opaque}] }, null without a manifest.
export const manifestOf = (page) =>
  page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    if (!link) return null;
    const manifest = await (await fetch(link.href)).json();
    const icons = [];
    for (const icon of manifest.icons ?? []) {
      const image = new Image();
      image.src = new URL(icon.src, link.href).href;
      try {
        await image.decode();
      } catch {
        icons.push({ sizes: icon.sizes, width: 0, height: 0, opaque: 0 });
        continue;
      }
      const canvas = document.createElement('canvas');
      canvas.width = image.naturalWidth;
      canvas.height = image.naturalHeight;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
      let opaque = 0;
      for (let i = 3; i < data.length; i += 4) if (data[i] === 255) ++opaque;
      icons.push({ sizes: icon.sizes, width: image.naturalWidth, height: image.naturalHeight, opaque });
    }
    return { url: link.href, manifest, icons };
  });

// Reads `files` ([{ name, bytes }]) in with the files panel's button and closes the panel
// again (the game has the keys then); resolves with the note the page shows about them.
export async function importFiles(page, files) {
  const summary = page.locator('#files > summary');
  const note = page.locator('#import-note');
  if (!(await page.locator('#files').evaluate((panel) => panel.open))) await summary.click();
  await page.evaluate(() => { document.getElementById('import-note').textContent = ''; });
  const chooser = page.waitForEvent('filechooser');
  await page.locator('#import-files').click();
  await (await chooser).setFiles(files.map(({ name, bytes }) =>
    ({ name, mimeType: 'application/octet-stream', buffer: Buffer.from(bytes) })));
  await page.waitForFunction(() => document.getElementById('import-note').textContent !== '');
  const text = await note.innerText();
  await summary.click();
  // The page gives the keys back to the game once the panel has closed.
  await page.waitForFunction(() => document.activeElement?.id === 'keyboard');
  return text;
}

// Whether the files panel offers to read files in.
export const importOffered = (page) => page.locator('#import-files').isVisible();

// A file of the game's folder as the page keeps it, null when there is none.
export const storedFile = (page, name) =>
  page.evaluate((file) => (Module.page.storage.files().includes(file) ?
    Array.from(Module.page.storage.read(file)) : null), name);

// The kind of audio node the page's speaker plays through once it has one (null until then).
export async function untilSpeakerNode(page, timeout = 10000) {
  try {
    await page.waitForFunction(() => Module.page.audio?.node != null, null, { timeout });
  } catch {
    return null;
  }
  return page.evaluate(() => Module.page.audio.node.constructor.name);
}

// Runs in the page before its own scripts: follows the service worker the page registers to
// its end, 'activated' or 'redundant' (its installation failed), in window.__serviceWorkerEnd.
export function serviceWorkerWatch() {
  window.__serviceWorkerEnd = null;
  const register = navigator.serviceWorker.register.bind(navigator.serviceWorker);
  navigator.serviceWorker.register = async (...args) => {
    const registration = await register(...args);
    const worker = registration.installing ?? registration.waiting ?? registration.active;
    const settle = () => {
      if (worker.state === 'activated' || worker.state === 'redundant') window.__serviceWorkerEnd = worker.state;
    };
    worker.addEventListener('statechange', settle);
    settle();
    return registration;
  };
}

// With serviceWorkerWatch: how the service worker the page registered ended.
export async function untilServiceWorkerSettles(page, timeout = 30000) {
  try {
    await page.waitForFunction(() => window.__serviceWorkerEnd !== null, null, { timeout });
  } catch {
    return 'still installing';
  }
  return page.evaluate(() => window.__serviceWorkerEnd);
}
