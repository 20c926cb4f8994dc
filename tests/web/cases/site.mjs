// The site as it is delivered: its server's types, compression and cache headers, pages without
// test hooks, the service worker (offline, a new build taken whole), the manifests and icons.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import * as hooks from '../lib/hooks.mjs';
import { pressKey } from '../lib/keys.mjs';
import { serveSite } from '../lib/server.mjs';
import { fail, options, pass } from '../lib/setup.mjs';

const kGames = ['sixfall', 'fivefall', 'quintolin'];
const kFinishSite = fileURLToPath(new URL('../../../tools/finish_site.mjs', import.meta.url));
const kHashed = /\.[0-9a-f]{10}\.[a-z0-9]+$/;
const kYear = 'public, max-age=31536000, immutable';

// A GET as it goes over the wire (fetch would undo the compression): { status, headers, body }.
const get = (url, headers) => new Promise((resolve, reject) => {
  http.get(url, { headers }, (response) => {
    const chunks = [];
    response.on('data', (chunk) => chunks.push(chunk));
    response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
  }).on('error', reject);
});

const siteFiles = (dir, prefix = '') => fs.readdirSync(dir, { withFileTypes: true }).flatMap((entry) =>
  (entry.isDirectory() ? siteFiles(path.join(dir, entry.name), `${prefix}${entry.name}/`) : [`${prefix}${entry.name}`]));

// The site's server: each kind of file with its type, compressed as the browser accepts, kept
// for a year when its name carries its hash and asked again otherwise; nothing outside the site.
export async function serving(context, siteUrl) {
  const names = siteFiles(options.site).filter((name) => !/\.(br|gz)$/.test(name));
  const pick = (pattern) => names.find((name) => pattern.test(name));
  const cases = [
    { name: pick(/^sixfall\.[0-9a-f]{10}\.wasm$/), type: 'application/wasm', cache: kYear },
    { name: pick(/^game\.[0-9a-f]{10}\.js$/), type: 'text/javascript; charset=utf-8', cache: kYear },
    { name: pick(/^style\.[0-9a-f]{10}\.css$/), type: 'text/css; charset=utf-8', cache: kYear },
    { name: 'sixfall.html', type: 'text/html; charset=utf-8', cache: 'no-cache' },
    { name: 'sixfall.webmanifest', type: 'application/manifest+json', cache: 'no-cache' },
    { name: 'service_worker.js', type: 'text/javascript; charset=utf-8', cache: 'no-cache' },
    { name: pick(/^icons\/sixfall-512\.[0-9a-f]{10}\.png$/), type: 'image/png', cache: kYear, stored: true },
  ];
  const encodings = [
    { accept: 'gzip, deflate, br', expect: 'br' },
    { accept: 'gzip', expect: 'gzip' },
    { accept: 'br;q=0, gzip;q=1', expect: 'gzip' },
    { accept: '', expect: null },
  ];
  for (const file of cases) {
    if (!file.name) {
      fail(`the site lacks a file the server test wants: ${JSON.stringify(cases.map((c) => c.name))}`);
      continue;
    }
    const original = fs.readFileSync(path.join(options.site, file.name));
    const problems = [];
    let etag = null;
    for (const encoding of encodings) {
      const response = await get(`${siteUrl}/${file.name}`, { 'Accept-Encoding': encoding.accept });
      const body = response.body;
      const sentEncoding = response.headers['content-encoding'] ?? null;
      const wanted = file.stored ? null : encoding.expect;
      const decoded = sentEncoding === 'br' ? zlib.brotliDecompressSync(body)
        : sentEncoding === 'gzip' ? zlib.gunzipSync(body) : body;
      if (response.status !== 200) problems.push(`status ${response.status}`);
      if (response.headers['content-type'] !== file.type) problems.push(`type ${response.headers['content-type']}`);
      if (response.headers['cache-control'] !== file.cache) problems.push(`cache ${response.headers['cache-control']}`);
      if (sentEncoding !== wanted) problems.push(`"${encoding.accept}" gave encoding ${sentEncoding}, not ${wanted}`);
      if (!file.stored && !/Accept-Encoding/i.test(response.headers.vary ?? '')) problems.push('no Vary: Accept-Encoding');
      if (!decoded.equals(original)) problems.push(`"${encoding.accept}" gave other bytes`);
      if (encoding.expect === null) etag = response.headers.etag;
    }
    const again = await get(`${siteUrl}/${file.name}`, { 'Accept-Encoding': '', 'If-None-Match': etag ?? '' });
    if (again.status !== 304) problems.push(`asked again with its ETag: ${again.status}, not 304`);
    if (problems.length > 0) fail(`${file.name}: ${problems.join('; ')}`);
    else pass(`${file.name}: ${file.type}, ${file.stored ? 'stored as it is' : 'brotli or gzip as accepted'}, Cache-Control: ${file.cache}, 304 when unchanged`);
  }
  const brotli = (name) => fs.statSync(path.join(options.site, `${name}.br`)).size;
  const page = fs.readFileSync(path.join(options.site, 'sixfall.html'), 'utf8');
  const loaded = [...page.matchAll(/(?:src|href)="([^"]+)"/g)].map((match) => match[1])
    .filter((name) => /\.(js|css|wasm)$/.test(name));
  const unhashed = loaded.filter((name) => !kHashed.test(name) || !fs.existsSync(path.join(options.site, name)));
  if (unhashed.length > 0) fail(`the page loads files without a hash in their names, or missing: ${unhashed.join(', ')}`);
  else pass(`the page loads only hashed names (${loaded.length} files, ${(loaded.reduce((sum, name) => sum + brotli(name), 0) / 1024).toFixed(1)} kB with brotli)`);
  for (const [request, what] of [['/nothing.js', 'a missing file'], ['/../../etc/passwd', 'a path above the site'],
    ['/%2e%2e/%2e%2e/etc/passwd', 'an encoded path above the site']]) {
    const response = await get(`${siteUrl}${request}`, {});
    if (response.status !== 404 || response.body.includes('root:')) fail(`${what} (${request}): ${response.status}`);
    else pass(`${what} is not found (${request})`);
  }
}

// The site's own pages take no test values from their address and load no test hooks: a
// malformed value, which the tests' copy refuses, leaves the game running.
export async function shipped(context, siteUrl) {
  for (const game of kGames) {
    const page = await context.newPage();
    await page.goto(`${siteUrl}${hooks.pagePath(options.site, game)}?test=1&random=drei&start=25:00:00`);
    await hooks.untilCanvasShows(page, `${game}'s page`);
    await page.waitForTimeout(500);
    const seen = await hooks.pageInside(page);
    const problems = [];
    if (seen.hooks) problems.push('window.gameTest is there');
    if (seen.ended) problems.push('the program ended');
    if (seen.scripts.some((name) => /test/.test(name))) problems.push(`it loads ${seen.scripts.join(', ')}`);
    if (problems.length > 0) fail(`${game}'s page with ?test=1: ${problems.join('; ')}`);
    else pass(`${game}'s page with ?test=1&random=drei plays on, without test hooks (${seen.scripts.join(', ')})`);
    await page.close();
  }
  await speakerOnAudioThread(context, siteUrl);
}

// After the first key the speaker plays through an AudioWorklet, not the deprecated
// ScriptProcessorNode (of which the browser warns on the console).
async function speakerOnAudioThread(context, siteUrl) {
  const page = await context.newPage();
  const warnings = [];
  page.on('console', (message) => { if (/ScriptProcessor/i.test(message.text())) warnings.push(message.text()); });
  await page.goto(`${siteUrl}${hooks.pagePath(options.site, 'sixfall')}`);
  await hooks.untilCanvasShows(page, 'the page for its sound');
  await pressKey(page, 'x');
  const node = await hooks.untilSpeakerNode(page);
  if (node !== 'AudioWorkletNode' || warnings.length > 0) {
    fail(`the speaker plays through ${node}; console: ${JSON.stringify(warnings)}`);
  } else {
    pass('after the first key the speaker plays through an AudioWorkletNode');
  }
  await page.close();
}

// The site's service worker at work: a page visited once plays when the server is gone.
export async function offline(context) {
  const server = await serveSite(options.site);
  const page = await context.newPage();
  const address = `${server.url}${hooks.pagePath(options.site, 'sixfall')}`;
  await page.goto(address);
  await hooks.untilControlledByServiceWorker(page, 'the first visit');
  const keptFiles = await hooks.keptFiles(page);
  const built = hooks.siteBuild(options.site);
  const missing = built.files.filter((file) => !keptFiles.files.includes(file.name));
  if (keptFiles.caches.length !== 1 || missing.length > 0) {
    fail(`after the first visit the kept files are ${JSON.stringify(keptFiles.caches)}, missing ${missing.map((f) => f.name).join(', ')}`);
  } else {
    pass(`after the first visit the service worker keeps all ${built.files.length} files of build ${built.version}`);
  }
  await server.close();
  await page.reload();
  await playsAfterReload(page, 'offline');
  await page.close();
}

// After the page's picture, a key changes it: the program runs.
async function playsAfterReload(page, what) {
  await hooks.untilCanvasShows(page, what);
  await page.waitForTimeout(300);
  const before = await hooks.canvasDigest(page);
  await pressKey(page, 'x');
  let after = before;
  for (const until = Date.now() + 10000; Date.now() < until && after === before;) {
    await page.waitForTimeout(100);
    after = await hooks.canvasDigest(page);
  }
  if (after === before) fail(`${what}: the page shows its first screen, but a key changes nothing`);
  else pass(`${what}: the page shows its first screen and a key leads on`);
}

// A second build made from the first: the same files with a changed script, finished anew.
function secondBuild(dir) {
  const stage = path.join(dir, 'stage');
  const site = path.join(dir, 'site');
  fs.cpSync(options.site, stage, { recursive: true, filter: (from) => !/\.(br|gz)$/.test(from) });
  const worker = path.join(stage, 'service_worker.js');
  fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/^const build = .*\n/, ''));
  const script = fs.readdirSync(stage).find((name) => /^game\.[0-9a-f]{10}\.js$/.test(name));
  // A statement, not a comment: the site's scripts lose their comments.
  fs.appendFileSync(path.join(stage, script), '\nwindow.secondBuild = true;\n');
  const finished = spawnSync(process.execPath, [kFinishSite, '--stage', stage, '--site', site], { encoding: 'utf8' });
  if (finished.status !== 0) throw new Error(`finish_site: ${finished.stderr}`);
  return site;
}

// A page of the first build open, the second one put on the server: a reload takes the second
// whole, every file of it, and the service worker then keeps only the second, offline too.
export async function update(context) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'games-site-'));
  try {
    const first = options.site;
    const second = secondBuild(dir);
    let root = first;
    const server = await serveSite(() => root);
    const page = await context.newPage();
    const address = `${server.url}${hooks.pagePath(first, 'sixfall')}`;
    await page.goto(address);
    await hooks.untilControlledByServiceWorker(page, 'the first build');
    await hooks.untilCanvasShows(page, 'the first build');
    root = second;
    const secondBuildFiles = hooks.siteBuild(second);
    const secondNames = new Set(secondBuildFiles.files.map((file) => file.name));
    await page.reload();
    await hooks.untilCanvasShows(page, 'the reload after the second build');
    const loaded = (await hooks.pageInside(page)).loaded;
    const foreign = loaded.filter((name) => !secondNames.has(name));
    if (foreign.length > 0 || loaded.length < 4) {
      fail(`the reload after the second build loaded files not of it: ${foreign.join(', ')} (of ${loaded.join(', ')})`);
    } else {
      pass(`the reload took the second build whole: ${loaded.join(', ')}`);
    }
    const kept = await hooks.untilKeptBuild(page, secondBuildFiles.version);
    const notSecond = kept.files.filter((name) => !secondNames.has(name));
    if (kept.caches.length !== 1 || notSecond.length > 0 || kept.files.length !== secondNames.size) {
      fail(`the service worker keeps ${JSON.stringify(kept.caches)} with ${kept.files.length} files, ` +
        `${notSecond.length} not of the second build`);
    } else {
      pass(`the service worker replaced the first build by the second (${kept.caches[0]}, ${kept.files.length} files)`);
    }
    await server.close();
    await page.reload();
    const offlineLoaded = (await hooks.pageInside(page)).loaded;
    if (offlineLoaded.some((name) => !secondNames.has(name))) fail(`offline the page loaded ${offlineLoaded.join(', ')}`);
    await playsAfterReload(page, 'the second build offline');
    await page.close();
    await halfChanged(context, first, second);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// A server that sends one page of another build while the service worker fetches the site:
// the service worker keeps nothing of it, and takes the site once it is whole again.
async function halfChanged(context, first, second) {
  let mixed = true;
  const server = await serveSite((request) => (mixed && request.url.startsWith('/fivefall.html') ? second : first));
  const page = await context.newPage();
  await page.addInitScript(hooks.serviceWorkerWatch);
  await page.goto(`${server.url}${hooks.pagePath(first, 'sixfall')}`);
  await hooks.untilCanvasShows(page, 'a page of a half-changed site');
  const refused = await hooks.untilServiceWorkerSettles(page);
  const keptMixed = await hooks.keptFiles(page);
  mixed = false;
  await page.reload();
  await hooks.untilControlledByServiceWorker(page, 'the site whole again');
  const kept = await hooks.untilKeptBuild(page, hooks.siteBuild(first).version);
  if (refused !== 'redundant' || keptMixed.caches.length > 0) {
    fail(`a half-changed site: the service worker ended ${refused}, keeping ${JSON.stringify(keptMixed.caches)}`);
  } else if (kept.caches.length !== 1) {
    fail(`the site whole again: the service worker keeps ${JSON.stringify(kept.caches)}`);
  } else {
    pass('a half-changed site is refused whole by the service worker, and taken once it is whole again');
  }
  await page.close();
  await server.close();
}

// The start page's and each game's manifest: the name, the page it starts at and its two icons,
// drawn (not empty) at their sizes; the browser finds nothing that keeps it from being installed.
export async function manifest(context, siteUrl) {
  const pages = [
    { path: '/index.html', name: 'Sixfall, Fivefall und Quintolin' },
    ...kGames.map((game) => ({ path: hooks.pagePath(options.site, game), name: game[0].toUpperCase() + game.slice(1) })),
  ];
  for (const { path: pagePath, name } of pages) {
    const page = await context.newPage();
    await page.goto(`${siteUrl}${pagePath}`);
    await hooks.untilControlledByServiceWorker(page, pagePath);
    const seen = await hooks.manifestOf(page);
    const problems = [];
    if (!seen) {
      fail(`${pagePath} has no manifest`);
      await page.close();
      continue;
    }
    if (seen.manifest.name !== name) problems.push(`name ${seen.manifest.name}`);
    if (new URL(seen.manifest.start_url, seen.url).pathname !== pagePath) {
      problems.push(`start_url ${seen.manifest.start_url}`);
    }
    for (const size of [192, 512]) {
      const icon = seen.icons.find((i) => i.sizes === `${size}x${size}`);
      if (!icon) problems.push(`no ${size} px icon`);
      else if (icon.width !== size || icon.height !== size || icon.opaque < 0.1 * size * size) {
        problems.push(`the ${size} px icon is ${icon.width}x${icon.height} with ${icon.opaque} opaque pixels`);
      }
    }
    const cdp = await context.newCDPSession(page);
    const { errors } = await cdp.send('Page.getAppManifest');
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    await cdp.detach();
    if (errors.length > 0) problems.push(`the browser reads it with errors ${JSON.stringify(errors)}`);
    // The tests' browser contexts are private windows, which install nothing.
    const hindrances = installabilityErrors.filter((error) => error.errorId !== 'in-incognito');
    if (hindrances.length > 0) problems.push(`not installable: ${JSON.stringify(hindrances)}`);
    if (problems.length > 0) fail(`${pagePath}'s manifest: ${problems.join('; ')}`);
    else pass(`${pagePath}'s manifest: "${seen.manifest.name}", starts at ${seen.manifest.start_url}, icons 192 and 512 px, installable`);
    await page.close();
  }
}
