// The page for everyone: the focus leaves the game and comes back with the documented keys, the
// screen's texts are read out, an accessibility check finds nothing serious; Pause holds the
// game; a gamepad plays it.
import { seriousViolations } from '../lib/axe.mjs';
import * as hooks from '../lib/hooks.mjs';
import { pressKey } from '../lib/keys.mjs';
import { fail, options, pass } from '../lib/setup.mjs';
import { Session } from '../lib/session.mjs';
import { scenarios, sixfallGame } from '../scenarios.mjs';

async function checkAxe(page, what) {
  const found = await seriousViolations(page);
  if (found.length > 0) fail(`${what}: the accessibility check finds ${found.join('; ')}`);
  else pass(`${what}: the accessibility check finds no serious or critical violation`);
}

const focused = (page) => page.evaluate(() => {
  const element = document.activeElement;
  return element ? (element.id || element.className || element.tagName) : null;
});
const screenText = (page) => page.evaluate(() => document.getElementById('screen-text').textContent);

async function untilScreenText(page, expected, what) {
  try {
    await page.waitForFunction((text) => document.getElementById('screen-text').textContent.includes(text),
      expected, { timeout: 10000 });
    pass(`${what}: the live region holds "${expected}"`);
  } catch {
    fail(`${what}: the live region does not hold "${expected}": ${JSON.stringify(await screenText(page))}`);
  }
}

// The start page and a game's page: the accessibility check, the canvas' name, the live
// region, the focus out and back, no touch buttons without touch, the message without script.
export async function access(context, siteUrl) {
  const start = await context.newPage();
  await start.goto(`${siteUrl}/`);
  await checkAxe(start, 'the start page');
  await start.close();

  const page = await context.newPage();
  await page.goto(hooks.testAddress(siteUrl, options.site, 'sixfall'));
  await hooks.waitForHooks(page);
  await hooks.untilWaitingForKey(page, 'the welcome');
  await checkAxe(page, 'the game page');
  const named = await page.getByRole('img', { name: /Bildschirm von Sixfall/ }).count();
  if (named !== 1) fail(`the canvas has no accessible name (${named} images so named)`);
  else pass('the canvas is an image named "Bildschirm von Sixfall …"');
  const live = await page.evaluate(() => {
    const region = document.getElementById('screen-text');
    return region ? region.getAttribute('aria-live') : null;
  });
  if (live !== 'polite') fail(`the screen's texts are in no live region (aria-live ${live})`);
  await untilScreenText(page, 'Beliebige Taste drücken!', 'the welcome');
  if ((await page.locator('#touch-controls').count()) !== 0) fail('a page without touch shows touch buttons');

  // Tab, Shift+Tab, Esc and F6 are the game's; Ctrl+F6 takes the focus out without a key, as
  // the game's field says to whoever reaches it.
  if ((await page.getByRole('textbox', { name: /Strg\+F6/ }).count()) !== 1) fail('the game\'s field does not name the key that leaves it');
  const welcome = (await hooks.shown(page)).digits;
  if ((await focused(page)) !== 'keyboard') fail(`the game does not have the focus at first: ${await focused(page)}`);
  await page.keyboard.press('Control+F6');
  const outside = await focused(page);
  await page.keyboard.press('Tab');
  const next = await focused(page);
  await page.waitForTimeout(300);
  if (outside !== 'home') fail(`Ctrl+F6 moved the focus to ${outside}, not to the back link`);
  else if (next === 'keyboard' || next === 'home') fail(`Tab after Ctrl+F6 went to ${next}, not to the page's next control`);
  else if ((await hooks.shown(page)).digits !== welcome || !(await hooks.waitingForKey(page))) {
    fail('Ctrl+F6 reached the game as a key');
  } else {
    pass(`Ctrl+F6 moves the focus out of the game to the back link, Tab on to ${next}, the game gets no key`);
  }
  await page.locator('#screen').click();
  if ((await focused(page)) !== 'keyboard') fail(`a click on the screen left the focus on ${await focused(page)}`);
  await pressKey(page, 'x');
  await hooks.untilWaitingForKey(page, 'the task screen');
  await untilScreenText(page, '(g)eschwindigkeitsprüfung oder (e)nde', 'the task screen, after a click brought the focus back');
  await pressKey(page, 'o');
  await hooks.untilWaitingForKey(page, 'the tables');
  await untilScreenText(page, 'Punkte', 'the tables (a text screen)');
  await page.close();

  const noScript = await context.browser().newContext({ javaScriptEnabled: false });
  const bare = await noScript.newPage();
  await bare.goto(`${siteUrl}${hooks.pagePath(options.site, 'sixfall')}`);
  const said = await bare.evaluate(() => document.body.innerText);
  if (!said.includes('JavaScript')) fail(`without JavaScript the game page says nothing of it: ${JSON.stringify(said)}`);
  else pass('without JavaScript the game page says that it needs it');
  await noScript.close();
}

// Pause holds the program where it is until the next key; neither key reaches it, and its clock
// leaves the time out.
export async function pause(context, siteUrl) {
  const address = hooks.testAddress(siteUrl, options.site, 'sixfall');
  const page = await context.newPage();
  await page.goto(address);
  await hooks.waitForHooks(page);
  await hooks.untilWaitingForKey(page, 'the welcome');
  await pressKey(page, 'x');
  await hooks.untilWaitingForKey(page, 'the task screen');
  const taskScreen = (await hooks.shown(page)).digits;
  // 'e' would end the program; as the key that ends a pause it must not.
  await page.keyboard.press('Pause');
  const noted = await page.locator('#paused').isVisible();
  await pressKey(page, 'e');
  await page.waitForTimeout(500);
  if (!noted) fail('a pause is not shown on the page');
  if ((await hooks.shown(page)).digits !== taskScreen || (await hooks.mode(page)) !== 'graphics') {
    fail('the key that ended a pause reached the program');
  } else {
    pass('Pause, then e: the task screen still stands, neither key reached the program');
  }
  // Into the speed check (no speed file yet), paused on its way for 2 s.
  await pressKey(page, 'm');
  await hooks.untilWaitingForKey(page, 'the tables');
  await pressKey(page, 'x');
  await page.waitForTimeout(700);
  const running = await hooks.waitsDone(page);
  await page.waitForTimeout(1500);
  const pace = (await hooks.waitsDone(page)) - running;
  await page.keyboard.press('Pause');
  const paused = (await hooks.shown(page)).digits;
  const atPause = await hooks.waitsDone(page);
  await page.waitForTimeout(2000);
  const whilePaused = (await hooks.waitsDone(page)) - atPause;
  const stood = (await hooks.shown(page)).digits === paused;
  await page.keyboard.press('Shift');  // a modifier alone did not end a pause either
  await page.waitForTimeout(300);
  const afterShift = (await hooks.waitsDone(page)) - atPause;
  await pressKey(page, 'Space');
  await page.waitForFunction((at) => window.gameTest.waitsDone() > at, atPause, { timeout: 10000 }).catch(() => {});
  const afterKey = (await hooks.waitsDone(page)) - atPause;
  const report = `${pace} waits in 1.5 s before, ${whilePaused} in 2 s paused, ${afterShift} after Shift, ${afterKey} after a key`;
  if (pace < 1) fail(`the speed check did not run before the pause: ${report}`);
  else if (whilePaused !== 0 || !stood) fail(`the paused speed check went on: ${report}`);
  else if (afterShift !== 0) fail(`Shift alone ended the pause: ${report}`);
  else if (afterKey < 1) fail(`a key did not end the pause: ${report}`);
  else pass(`the paused speed check stood still, screen and all, until a key: ${report}`);
  await hooks.untilWaitingForKey(page, 'the end of the paused speed check', 60000);
  const pausedCheck = await hooks.storedSpeedCheck(page, 'sixsped');
  // The same check unpaused ('g' in the menu), after Return and the first game given up.
  await pressKey(page, 'Enter');
  await page.waitForTimeout(300);
  await pressKey(page, 'g');
  await hooks.untilWaitingForKey(page, 'the end of the first game');
  await pressKey(page, 'x');
  await hooks.untilWaitingForKey(page, 'the statistics or tables');
  for (let tries = 0; tries < 6 && (await hooks.mode(page)) !== 'graphics'; ++tries) {
    await pressKey(page, 'Enter');
    await hooks.untilWaitingForKey(page, 'back to the task screen');
  }
  await pressKey(page, 'g');
  await hooks.untilWaitingForKey(page, 'the tables before the second check');
  await pressKey(page, 'x');
  await hooks.untilWaitingForKey(page, 'the end of the second check', 60000);
  const check = await hooks.storedSpeedCheck(page, 'sixsped');
  const checks = `${check.toFixed(0)} hundredths unpaused, ${pausedCheck.toFixed(0)} with 2 s paused`;
  if (!(check > 0) || Math.abs(pausedCheck - check) > 0.05 * check) fail(`the clock counted the pause: ${checks}`);
  else pass(`the clock left the pause out: ${checks}`);
  await page.close();
}

// Runs in the page before its own scripts: one gamepad in the standard layout that a test
// presses (`window.__pad.press(button)`), as navigator.getGamepads lists it.
function padStub() {
  const pad = {
    id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
    axes: [0, 0, 0, 0],
  };
  let reads = 0;
  navigator.getGamepads = () => {
    ++reads;
    return [pad, null, null, null];
  };
  window.__pad = {
    reads: () => reads,
    set(button, down) {
      pad.buttons[button] = { pressed: down, touched: down, value: down ? 1 : 0 };
      pad.timestamp = performance.now();
    },
    stick(x, y) {
      pad.axes = [x, y, 0, 0];
    },
  };
  addEventListener('load', () => dispatchEvent(new Event('gamepadconnected')));
}

// A button pressed until the page has read the pad twice since (so it saw it down), then let go
// until it has read it twice again: a busy machine's slow frames lose no press.
async function pressButton(page, button) {
  if (button === undefined) throw new Error('no pad button for that key');
  for (const down of [true, false]) {
    const reads = await page.evaluate(([b, d]) => {
      window.__pad.set(b, d);
      return window.__pad.reads();
    }, [button, down]);
    // Once the program has ended the pad is read no more.
    await page.waitForFunction((r) => window.__pad.reads() >= r + 2 || Module.page.ended !== null, reads,
      { timeout: 10000, polling: 10 });
  }
}

// Sixfall with a pad alone from the welcome through a game and the tables to the end, every
// snapshot compared with the twin typing the keys the buttons stand for.
export async function gamepad(context, siteUrl) {
  await context.addInitScript(padStub);
  const buttons = { Enter: 9, K: 14, M: 15, d: 1, s: 2, Space: 0, g: 3, o: 5, m: 4, e: 8 };
  const press = (page, key) => pressButton(page, buttons[key]);
  const gameKeys = sixfallGame.keys.map((key) => (key === 'x' ? 'Enter' : key));
  const steps = [
    { snap: 'welcome' },
    { keys: ['Enter'], snap: 'task-screen' },
    { keys: ['o'], snap: 'tables' },
    { keys: gameKeys, snap: 'row-cleared' },
    { keys: ['Enter'] },
    // The name, with no keyboard: none.
    { keys: ['Enter'], snap: 'task-screen-again' },
    { keys: ['e'], snap: 'tables-with-score' },
    { keys: ['Enter'], end: true },
  ];
  const session = new Session(context, siteUrl, { game: 'sixfall', random: scenarios.sixfall.random }, 'gamepad-sixfall');
  const { page } = await session.play(steps, { press });
  await page.close();

  // Quintolin: the stick held to one side repeats like a held arrow key, and stops with it.
  const holdStick = async (page, where) => {
    await page.evaluate(() => {
      window.__presses = 0;
      const send = Module._WebPressCodes;
      Module._WebPressCodes = (...codes) => { ++window.__presses; return send(...codes); };
      window.__pad.stick(-1, 0);
    });
    await page.waitForTimeout(1000);
    const held = await page.evaluate(() => { window.__pad.stick(0, 0); return window.__presses; });
    await page.waitForTimeout(400);
    const after = await page.evaluate(() => window.__presses);
    if (held < 2 || held > 14 || after !== held) fail(`${where}: the stick held for 1 s gave ${held} presses, ${after} in all after it was let go`);
    else pass(`${where}: the stick held for 1 s gave ${held} presses, none after it was let go`);
    await hooks.untilWaitingForKey(page, `${where}, the stick let go`);
  };
  const quintolinButtons = { Enter: 9, f: 8 };
  await new Session(context, siteUrl, { game: 'quintolin' }, 'gamepad-quintolin').play([
    { snap: 'welcome' },
    { keys: ['Enter'] },
    { keys: ['Enter'], snap: 'choice' },
    { check: holdStick },
    { keys: ['f'], end: true },
  ], { press: (page, key) => pressButton(page, quintolinButtons[key]) });
}
