// The games on a phone (Chromium's phone emulation, touch): played with the on-screen buttons
// alone, every snapshot compared with the headless twin playing the same keys.
import fs from 'node:fs';
import path from 'node:path';
import { seriousViolations } from '../lib/axe.mjs';
import * as hooks from '../lib/hooks.mjs';
import { fail, options, outDir, pass } from '../lib/setup.mjs';
import { Session } from '../lib/session.mjs';
import { fivefallGame, scenarios } from '../scenarios.mjs';

const kPortrait = { width: 375, height: 667 };
const kLandscape = { width: 844, height: 390 };
// The smallest a button may be for a thumb (WCAG's target size, in CSS pixels).
const kThumb = 44;

async function phoneContext(context, viewport = kPortrait) {
  return context.browser().newContext({ viewport, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
}

// A press of the twin's key `name` as a tap on the button that `buttons` names for it.
const tapper = (buttons) => async (page, name) => {
  const action = buttons[name];
  if (!action) throw new Error(`no button for the key ${name}`);
  await page.locator(`#touch-controls [data-action="${action}"]`).tap();
};

// Text through the device's keyboard: its button focuses the field it types into, which then
// gets the text as an input method gives it (no key events).
async function typeOnDeviceKeyboard(page, text) {
  await page.locator('#touch-controls [data-action="keyboard"]').tap();
  const focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
  if (focused !== 'keyboard') fail(`the keyboard button left the focus on ${focused}, not the text field`);
  await page.keyboard.insertText(text);
}

const anyKeyAsReturn = (keys) => keys.map((key) => (key === 'x' ? 'Enter' : key));
const asTouch = (steps) => steps.map((step) => ({ ...step, keys: step.keys && anyKeyAsReturn(step.keys) }));

// The buttons' boxes, the stage's and the controls'.
const layout = (page) =>
  page.evaluate(() => {
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    };
    return {
      stage: box(document.getElementById('stage')),
      controls: box(document.getElementById('touch-controls')),
      buttons: Array.from(document.querySelectorAll('#touch-controls button'), (b) => ({ action: b.dataset.action, ...box(b) })),
      viewport: { width: innerWidth, height: innerHeight },
    };
  });

function checkLayout(where, seen, beside) {
  const small = seen.buttons.filter((b) => b.width < kThumb || b.height < kThumb);
  const outside = seen.buttons.filter((b) => b.right > seen.viewport.width + 0.5 || b.bottom > seen.viewport.height + 0.5);
  const placed = beside ? seen.controls.left >= seen.stage.right - 0.5 : seen.controls.top >= seen.stage.bottom - 0.5;
  if (small.length > 0) fail(`${where}: buttons smaller than ${kThumb} px: ${JSON.stringify(small)}`);
  else if (outside.length > 0) fail(`${where}: buttons off the screen: ${JSON.stringify(outside)}`);
  else if (!placed) fail(`${where}: the controls are not ${beside ? 'beside' : 'under'} the screen: ${JSON.stringify(seen)}`);
  else if (seen.stage.height < 150) fail(`${where}: the screen is left ${seen.stage.height} px high`);
  else {
    pass(`${where}: ${seen.buttons.length} buttons of at least ${kThumb} px ${beside ? 'beside' : 'under'} a ` +
      `${Math.round(seen.stage.width)}x${Math.round(seen.stage.height)} screen`);
  }
}

// A finger swiped from the left edge across the game and back, as the browser's gestures for
// going back a page start, then pinched and pulled down: the page and the game stay.
async function swipeAndPinch(page) {
  const before = { url: page.url(), waits: await hooks.waitsDone(page), shown: (await hooks.shown(page)).digits };
  const styles = await page.evaluate(() => ({
    stage: getComputedStyle(document.getElementById('stage')).touchAction,
    controls: getComputedStyle(document.getElementById('touch-controls')).touchAction,
    overscroll: getComputedStyle(document.documentElement).overscrollBehaviorX +
        ' ' + getComputedStyle(document.body).overscrollBehaviorY,
  }));
  const cdp = await page.context().newCDPSession(page);
  const stage = (await layout(page)).stage;
  const y = stage.top + stage.height / 2;
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  await touch('touchStart', [{ x: 2, y }]);
  for (let x = 20; x <= 360; x += 20) await touch('touchMove', [{ x, y }]);
  await touch('touchEnd', []);
  await touch('touchStart', [{ x: 150, y: stage.top + 5 }]);
  for (let dy = 20; dy <= 300; dy += 20) await touch('touchMove', [{ x: 150, y: stage.top + 5 + dy }]);
  await touch('touchEnd', []);
  await touch('touchStart', [{ x: 150, y }, { x: 200, y }]);
  for (let d = 10; d <= 100; d += 10) await touch('touchMove', [{ x: 150 - d, y }, { x: 200 + d, y }]);
  await touch('touchEnd', []);
  await cdp.detach();
  await page.waitForTimeout(500);
  const after = {
    url: page.url(),
    scale: await page.evaluate(() => (window.visualViewport ? visualViewport.scale : 1)),
    scrollY: await page.evaluate(() => scrollY),
    shown: (await hooks.shown(page)).digits,
  };
  if (styles.stage !== 'none' || styles.controls !== 'none' || styles.overscroll !== 'none none') {
    fail(`the game takes no touch gestures itself: ${JSON.stringify(styles)}`);
  } else if (after.url !== before.url) {
    fail(`a swipe over the game left the page for ${after.url}`);
  } else if (after.scale !== 1 || after.scrollY !== 0) {
    fail(`a pinch or pull over the game zoomed or moved the page: ${JSON.stringify(after)}`);
  } else if (after.shown !== before.shown || (await hooks.ended(page)) !== null) {
    fail('a swipe over the game changed the game');
  } else {
    pass(`a swipe, a pull and a pinch over the game leave the page and the game as they were (${JSON.stringify(styles)})`);
  }
}

// Sixfall from the welcome to the farewell by taps, its name typed on the device's keyboard.
export async function touchSixfall(context, siteUrl) {
  const phone = await phoneContext(context);
  const session = new Session(phone, siteUrl, scenarios.sixfall, 'touch-sixfall');
  const buttons = {
    Enter: 'return', K: 'left', M: 'right', d: 'turn', s: 'mirror', Space: 'drop', g: 'giveUp',
    o: 'key-o', e: 'key-e', Backspace: 'backspace',
  };
  const steps = asTouch(scenarios.sixfall.steps);
  const result = await session.play(steps, {
    press: tapper(buttons),
    type: typeOnDeviceKeyboard,
    stage: null,
    beforeFirstKey: async (page) => {
      checkLayout('Sixfall upright (375x667)', await layout(page), false);
      const found = await seriousViolations(page);
      if (found.length > 0) fail(`the phone page: the accessibility check finds ${found.join('; ')}`);
      else pass('the phone page with its buttons: the accessibility check finds no serious or critical violation');
      await page.screenshot({ path: `${outDir}/touch-sixfall-phone.png` });
      await swipeAndPinch(page);
      const focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
      if (focused === 'keyboard') fail('a touch on the game brought up the device keyboard');
    },
  });
  const { page: ended } = result;
  if (await ended.locator('#touch-controls').isVisible()) fail('the touch buttons still stand after the program ended');
  await phone.close();
  const lying = await phoneContext(context, kLandscape);
  const page = await lying.newPage();
  await page.goto(hooks.testAddress(siteUrl, options.site, 'sixfall'));
  await hooks.waitForHooks(page);
  await hooks.untilWaitingForKey(page, 'Sixfall lying');
  checkLayout('Sixfall lying (844x390)', await layout(page), true);
  await lying.close();
}

// Fivefall: keys chosen in its dialog on the device's keyboard, then, on the next visit, a
// game steered with the buttons, which send the chosen keys; the twin gets those keys typed.
export async function touchFivefall(context, siteUrl) {
  const phone = await phoneContext(context);
  const chosen = { left: 'j', right: 'l', drop: 'k', mirror: 'i', turn: 'u', giveUp: 'q' };
  const scenario = { game: 'fivefall', random: fivefallGame.random };
  const session = new Session(phone, siteUrl, scenario, 'touch-fivefall');
  const asChosen = { d: chosen.turn, K: chosen.left, M: chosen.right, Space: chosen.drop, g: chosen.giveUp, s: chosen.mirror };
  const buttons = { Enter: 'return', o: 'key-o', t: 'key-t', e: 'key-e' };
  for (const [action, key] of Object.entries(chosen)) buttons[key] = action;
  // The dialog's answers are typed one at a time: it drops a key typed ahead. The first 't'
  // runs the speed check on its way (no speed file yet).
  const dialog = Object.values(chosen).map((key) => ({ type: key }));
  dialog[dialog.length - 1].snap = 'task-screen-new-keys';
  await session.play([
    { snap: 'welcome' },
    { keys: ['Enter'], snap: 'task-screen' },
    { keys: ['t'], snap: 'tables' },
    { keys: ['Enter'] },
    { keys: ['Enter'], snap: 'key-dialog' },
    ...dialog,
    { keys: ['e'] },
    { keys: ['Enter'], end: true },
  ], { press: tapper(buttons), type: typeOnDeviceKeyboard, stage: null });

  // The game's keys are tapped while the speed check runs, as in the twin they are queued then:
  // without the speed file it runs again.
  fs.rmSync(path.join(session.twinDir, 'speed'));
  const gameKeys = anyKeyAsReturn(fivefallGame.keys).map((key) => asChosen[key] ?? key);
  await session.play([
    { keys: ['Enter'] },
    { keys: ['o'], snap: 'tables' },
    { keys: gameKeys, snap: 'row-cleared' },
    { keys: ['Enter'], snap: 'statistics' },
    { keys: ['Enter'] },
    { type: 'Web', keys: ['Enter'], snap: 'task-screen-again' },
    { keys: ['e'], snap: 'tables-with-score' },
    { keys: ['Enter'], end: true },
  ], {
    press: tapper(buttons),
    type: typeOnDeviceKeyboard,
    stage: null,
    beforeFirstKey: (page) => page.evaluate(() => FS.unlink('speed')),
  });
  await phone.close();
}

// A tap on the canvas where it shows the screen's pixel (x, y).
async function tapScreenAt(page, x, y) {
  const point = await page.evaluate(([x, y]) => {
    const at = Module._WebShownLayout() >> 2;
    const [boxX, boxY, boxWidth, boxHeight] = Module.HEAP32.subarray(at, at + 4);
    const canvas = document.getElementById('screen');
    const rect = canvas.getBoundingClientRect();
    const scale = rect.width / canvas.width;
    return {
      x: rect.left + (boxX + ((x + 0.5) * boxWidth) / Module._WebShownWidth()) * scale,
      y: rect.top + (boxY + ((y + 0.5) * boxHeight) / Module._WebShownHeight()) * scale,
    };
  }, [x, y]);
  await page.touchscreen.tap(point.x, point.y);
}

// Quintolin's board 4 covered by taps: nine pieces fetched from home with the cursor pad,
// turned, mirrored, moved and put down (the moves of the replay test of a covered board), the
// screen compared with the twin's after every put-down, then back to the choice and out.
const kCoverBoardFour = [
  ['K K K K K K K K K H H H H H H H', 'M M M M M M M M M M M P P P P P P P P'],
  ['K K K K K K K K K H H H H H H H H H H', 'M M M M M M M M M M P P P P P P P P'],
  ['K K K K K K H H H H H H H', 'M M M M M M M M P P P P P P P P'],
  ['K K K K K K K K K K K K K H H', 'd M M M M M M M M M M M M M M P P P'],
  ['M M M M M M H H H H H H H H', 's d K K K K K K K K P P P P P P P P P P'],
  ['K K K K H H H H H H H H H H', 'd d M M M M M P P P P P P P P P P P'],
  ['K K H H H H H H H H H H H H', 'd K K P P P P P P P P P P P P P P'],
  ['M M M M M M M M M M M M M M M H H H H H H H H H H', 's d K K K K K K K K K K K K K P P P P P P P P P'],
  ['M M M M M M M M M M M M M H H H H H H H H H H H H H', 'd d K K K K K K K K K K K K K K P P P P P P P P P P P P P P'],
];

export async function touchQuintolin(context, siteUrl) {
  const phone = await phoneContext(context);
  const session = new Session(phone, siteUrl, { game: 'quintolin' }, 'touch-quintolin');
  const buttons = {
    Enter: 'return', K: 'left', M: 'right', H: 'up', P: 'down', Space: 'pick',
    d: 'turn', s: 'mirror', e: 'back', f: 'key-f',
  };
  const keys = (text) => text.split(' ');
  const steps = [
    { snap: 'welcome' },
    { keys: ['Enter'] },
    { keys: ['Enter'], snap: 'choice' },
    // Board 4, chosen at piece 4's top left cell (210, 30): on the page a tap there moves the
    // cursor as the arrows do.
    { keys: [...keys('K K K K K H H H H H H H H H H H H'), 'Space'], pageKeys: ['at:210,30', 'Space'], snap: 'board' },
  ];
  kCoverBoardFour.forEach(([toPiece, inHand], index) => {
    steps.push({ keys: [...keys(toPiece), 'Space'] });
    steps.push({ keys: [...keys(inHand), 'Space'], snap: `placed-${index + 1}` });
  });
  steps.push({ keys: ['e'], snap: 'choice-again' }, { keys: ['f'], end: true });
  const tap = tapper(buttons);
  const press = async (page, key) => {
    const at = /^at:(\d+),(\d+)$/.exec(key);
    if (!at) return tap(page, key);
    await tapScreenAt(page, Number(at[1]), Number(at[2]));
    await page.waitForTimeout(300);
    return hooks.untilWaitingForKey(page, `after a tap at ${at[1]}, ${at[2]}`);
  };
  await session.play(steps, {
    press,
    stage: null,
    beforeFirstKey: async (page) => checkLayout('Quintolin upright (375x667)', await layout(page), false),
  });
  await phone.close();
}
