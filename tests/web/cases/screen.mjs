// The picture at other sizes than a whole multiple, after Scroll Lock, at two device pixels to
// a CSS pixel and in full screen.
import fs from 'node:fs';
import path from 'node:path';
import * as hooks from '../lib/hooks.mjs';
import { pressKey } from '../lib/keys.mjs';
import { rgbPng } from '../lib/png.mjs';
import { runReplay, scaledPicture } from '../lib/reference.mjs';
import { fail, options, outDir, pass } from '../lib/setup.mjs';

// The picture at sizes that are no whole multiple, as the window shows it there: the canvas
// byte for byte what the shared scaler makes of the twin's snapshot at the canvas' size,
// graphics and text, evenly and (Scroll Lock) at whole factors, on a display with two device
// pixels to a CSS pixel, and in full screen (the button, and Alt+Enter back).
export async function screen(context, siteUrl) {
  const steps = [{ snap: 'welcome' }, { keys: ['x'], snap: 'task-screen' }, { keys: ['o'], snap: 'tables' }];
  const twinDir = path.join(outDir, 'screen-twin');
  runReplay({ replay: options.replay, game: 'sixfall', dir: twinDir, steps, random: [] });
  const page = await context.newPage();
  await page.goto(hooks.testAddress(siteUrl, options.site, 'sixfall', {}));
  await hooks.waitForHooks(page);
  const settle = async (what) => {
    await page.waitForTimeout(300);  // the canvas fitted to its box anew, its frame due
    await hooks.untilWaitingForKey(page, what);
  };
  const differences = (expected, actual) => {
    let count = 0;
    let first = null;
    for (let i = 0; i < expected.length; i += 3) {
      if (expected[i] === actual[i] && expected[i + 1] === actual[i + 1] && expected[i + 2] === actual[i + 2]) continue;
      if (first === null) first = i / 3;
      ++count;
    }
    return { count, first };
  };
  const check = async (snap, what, { whole = false, size = null } = {}) => {
    const canvas = await hooks.canvasRgb(page);
    if (size && (canvas.width !== size[0] || canvas.height !== size[1])) {
      fail(`${what}: the canvas is ${canvas.width}x${canvas.height} pixels, not the ${size.join('x')} device pixels of its box`);
    }
    const expected = scaledPicture(options.colours, twinDir, snap, canvas.width, canvas.height, { whole });
    let { count: differing, first } = differences(expected, canvas.bytes);
    if (differing > 0 && (await hooks.mode(page)) === 'text') {
      // A screen with blinking characters may be caught in either phase.
      const dark = scaledPicture(options.colours, twinDir, snap, canvas.width, canvas.height, { whole, blinkOff: true });
      if (differences(dark, canvas.bytes).count === 0) differing = 0;
    }
    const where = `${what}, ${canvas.width}x${canvas.height} canvas`;
    if (canvas.bytes.length !== expected.length || differing > 0) {
      const name = `${snap}-${canvas.width}x${canvas.height}${whole ? '-whole' : ''}`;
      fs.writeFileSync(path.join(outDir, `${name}-expected.png`), rgbPng(canvas.width, canvas.height, expected));
      fs.writeFileSync(path.join(outDir, `${name}-page.png`), rgbPng(canvas.width, canvas.height, canvas.bytes));
      fail(`${where}: ${differing} pixels differ from the scaled twin, first at ` +
        `(${first % canvas.width},${Math.floor(first / canvas.width)}); pictures in ${outDir}`);
    } else {
      pass(`${where}: the scaled twin, pixel for pixel`);
    }
  };
  await hooks.sizeStage(page, 1000, 700);
  await settle('the welcome');
  await check('welcome', 'the welcome, evenly scaled', { size: [1000, 700] });
  await pressKey(page, 'ScrollLock');
  await settle('the welcome at whole factors');
  await check('welcome', 'the welcome after Scroll Lock', { whole: true });
  await pressKey(page, 'ScrollLock');
  await settle('the welcome scaled evenly again');
  await check('welcome', 'the welcome after Scroll Lock again');
  await pressKey(page, 'x');
  await settle('the task screen');
  await check('task-screen', 'the task screen');
  await pressKey(page, 'o');
  await settle('the tables');
  await check('tables', 'the tables (a text screen)');

  const cdp = await context.newCDPSession(page);
  await hooks.setStageSize(500, 350, (viewport) => cdp.send('Emulation.setDeviceMetricsOverride',
    { ...viewport, deviceScaleFactor: 2, mobile: false }), page);
  await settle('the tables on a display of two device pixels to a CSS pixel');
  await check('tables', 'the tables, two device pixels to a CSS pixel', { size: [1000, 700] });
  await cdp.send('Emulation.clearDeviceMetricsOverride');
  await cdp.detach();

  await page.locator('#fullscreen').click();
  await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 })
    .catch(() => {});
  if ((await hooks.fullscreenElement(page)) !== 'stage') {
    fail(`the full-screen button did not make the game's stage full screen (${await hooks.fullscreenElement(page)})`);
  } else {
    await settle('the tables in full screen');
    await check('tables', 'the tables in full screen');
    await pressKey(page, 'Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 5000 })
      .catch(() => {});
    if ((await hooks.fullscreenElement(page)) !== null) fail('Alt+Enter did not leave full screen');
    else pass('the button made the stage full screen, Alt+Enter left it');
  }
  await page.close();
}
