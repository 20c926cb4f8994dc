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

// What the page's live region says the screen shows.
const screenSays = (page) => page.locator('#screen-text').innerText();

// The same game in two tabs: the second says at once that it runs elsewhere and shows its first
// screen, but its program stands still where it first wants its files, reading and writing none
// of them, while the first tab has them; keys typed at the note are not kept for it. Once the
// first tab is closed it goes on with the files the first left (its speed check's result), and
// a third tab goes on once the second's program has ended.
export async function tabs(context, siteUrl) {
  const address = hooks.testAddress(siteUrl, options.site, 'sixfall', {});
  const first = await sixfallAtWelcome(context, address, 'the first tab');
  const second = await sixfallAtWelcome(context, address, 'the second tab');
  const elsewhere = second.locator('#elsewhere');
  if (!(await elsewhere.isVisible())) fail('the second tab of a running game does not say why it waits');
  else pass(`the second tab shows its welcome and says: "${(await elsewhere.innerText()).replace(/\s+/g, ' ')}"`);
  // Its first key leads to the task screen, for which the program opens its files.
  await pressKey(second, 'x');
  await second.waitForTimeout(1000);
  const secondWent = await hooks.waitingForKey(second);
  const secondRead = await second.evaluate(() => Module.page.filesRead());
  await pressKey(second, 'e');  // the speed check, were it kept

  await pressKey(first, 'x');
  await hooks.untilWaitingForKey(first, 'the first tab\'s task screen');
  const taskScreen = await screenSays(first);
  // Its tables, then the speed check (there is no speed file yet), which waits for Return.
  for (const key of ['e', 'x']) {
    await pressKey(first, key);
    await hooks.untilWaitingForKey(first, `the first tab after ${key}`);
  }
  await first.evaluate(() => Module.page.storage.flush());
  const firstSpeed = await hooks.storedSpeedCheck(first, 'sixsped');
  await first.close();
  await hooks.untilWaitingForKey(second, 'the second tab once the first was closed');
  const secondScreen = await screenSays(second);
  const secondSpeed = await hooks.storedSpeedCheck(second, 'sixsped');
  if (secondWent || secondRead || (await elsewhere.isVisible()) || secondScreen !== taskScreen ||
      firstSpeed <= 0 || secondSpeed !== firstSpeed) {
    fail(`while the first tab ran the second ${secondWent ? 'went on' : 'stood still'} and had ` +
      `${secondRead ? 'read' : 'not read'} the files; once it was closed the second showed ` +
      `${JSON.stringify(secondScreen)} (the task screen: ${JSON.stringify(taskScreen)}) with the speed ` +
      `${secondSpeed} (the first tab's: ${firstSpeed})`);
  } else {
    pass(`the second tab stood still at its files while the first ran, dropped the key typed meanwhile, and ` +
      `went on once the first was closed with its speed check's result ${firstSpeed}`);
  }

  const third = await sixfallAtWelcome(context, address, 'the third tab');
  // The second's tables, then its end (the speed file is there now).
  await pressKey(second, 'e');
  await hooks.untilWaitingForKey(second, 'the second tab\'s tables');
  await pressKey(second, 'x');
  await hooks.untilEnded(second, 'the second tab');
  await pressKey(third, 'x');
  await hooks.untilWaitingForKey(third, 'the third tab once the second had ended');
  const files = await hooks.offeredFiles(third);
  if ((await third.locator('#elsewhere').isVisible()) || !files.includes('sixsped')) {
    fail(`the third tab went on without the files the earlier tabs kept: ${JSON.stringify(files)}`);
  } else {
    pass(`the third tab went on once the second had ended, with its files ${files.join(', ')}`);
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
