// The games' files in the browser's storage: kept across a reload, offered and cleared, a
// storage refused, a slow storage, the same game in two tabs.
import fs from 'node:fs';
import path from 'node:path';
import * as hooks from '../lib/hooks.mjs';
import { pressKey } from '../lib/keys.mjs';
import { fail, options, pass } from '../lib/setup.mjs';
import { Session } from '../lib/session.mjs';
import { sixfallGame } from '../scenarios.mjs';

// A score with a German name saved, the page reloaded: the all-time table shows it.
export async function scores(context, siteUrl) {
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
}

// A browser that refuses its storage (as a private window or a full disk may): the game
// still starts, and the page says that its files will not be kept.
export async function storage(context, siteUrl) {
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
}

// Sixfall's page opened in a new tab, until it waits for a key (`init` runs in it first).
async function sixfallAtWelcome(context, address, what, init = null) {
  const page = await context.newPage();
  if (init) await page.addInitScript(init);
  await page.goto(address);
  await hooks.waitForHooks(page);
  await hooks.untilWaitingForKey(page, what);
  return page;
}

// Sixfall from its welcome through its speed check (whose result it keeps) to its end.
async function speedCheckToEnd(page, what) {
  for (const keys of [['x'], ['e'], ['x', 'Enter']]) {
    for (const key of keys) await pressKey(page, key);
    if (keys.length === 1) await hooks.untilWaitingForKey(page, `${what} after ${keys}`);
  }
  await hooks.untilEnded(page, what);
}

// The same game in two tabs: the second waits, saying why, until the first has ended, and
// then starts with the files the first wrote (its speed check's result).
export async function tabs(context, siteUrl) {
  const address = hooks.testAddress(siteUrl, options.site, 'sixfall', {});
  const first = await sixfallAtWelcome(context, address, 'the first tab');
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
  await speedCheckToEnd(first, 'the first tab');
  await hooks.untilWaitingForKey(second, 'the second tab once the first has ended');
  const files = await hooks.offeredFiles(second);
  if ((await elsewhere.isVisible()) || !files.includes('sixsped')) {
    fail(`the second tab started without the first tab's files: ${JSON.stringify(files)}`);
  } else {
    pass(`the second tab started once the first had ended, with its files ${files.join(', ')}`);
  }
}

// Runs in the page before its own scripts: the browser's storage answers only once the test
// lets it (`window.__openStorage()`), as a slow one would.
function heldStorage() {
  const open = IDBFactory.prototype.open;
  const waiting = [];
  window.__openStorage = () => { for (const start of waiting.splice(0)) start(); };
  IDBFactory.prototype.open = function heldOpen(...args) {
    const request = new EventTarget();
    for (const type of ['success', 'error', 'upgradeneeded', 'blocked']) request[`on${type}`] = null;
    waiting.push(() => {
      const real = open.apply(this, args);
      for (const name of ['result', 'error', 'transaction', 'readyState']) {
        Object.defineProperty(request, name, { get: () => real[name] });
      }
      for (const type of ['success', 'error', 'upgradeneeded', 'blocked']) {
        real.addEventListener(type, (event) => request[`on${type}`]?.call(request, event));
      }
    });
    return request;
  };
}

// A slow storage holds the game's first screen back no more than it would hold back a game
// that keeps no files; the files it holds are there once the program first uses them.
export async function slowStorage(context, siteUrl) {
  const address = hooks.testAddress(siteUrl, options.site, 'sixfall', {});
  const first = await sixfallAtWelcome(context, address, 'the first run');
  await speedCheckToEnd(first, 'the first run');
  await first.close();

  const page = await sixfallAtWelcome(context, address, 'the welcome with the storage held', heldStorage);
  const readBefore = await page.evaluate(() => Module.page.filesRead());
  await pressKey(page, 'x');
  await page.waitForTimeout(500);
  const goneOn = await hooks.waitingForKey(page);
  await page.evaluate(() => window.__openStorage());
  await hooks.untilWaitingForKey(page, 'the task screen once the storage answered');
  const files = await hooks.offeredFiles(page);
  if (readBefore || goneOn || !files.includes('sixsped')) {
    fail(`with the storage held the welcome came ${readBefore ? 'only after the files were read' : 'first'}, ` +
      `the program ${goneOn ? 'went on without its files' : 'waited for its files'}, then had ${JSON.stringify(files)}`);
  } else {
    pass(`with the storage held the welcome came first, the program waited for its files at its first key and then had ${files.join(', ')}`);
  }
  await page.close();
}
