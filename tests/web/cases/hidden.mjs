// A page hidden for a while, as another tab in front hides it.
import * as hooks from '../lib/hooks.mjs';
import { pressKey } from '../lib/keys.mjs';
import { fail, options, pass } from '../lib/setup.mjs';

// A page hidden for a while (another tab in front) holds its game still, silent, and goes
// on at its own pace once shown, without making up for the time away: a page opened behind
// other tabs starts once shown, a speed check hidden on its way measures what one in front
// does, and a drop's rising tone stops while hidden and goes on once shown.
export async function hidden(context, siteUrl) {
  await context.addInitScript(hooks.visibilityControl);
  const address = hooks.testAddress(siteUrl, options.site, 'sixfall', {});
  const waitsIn = async (page, milliseconds) => {
    const before = await hooks.waitsDone(page);
    await page.waitForTimeout(milliseconds);
    return (await hooks.waitsDone(page)) - before;
  };
  const page = await context.newPage();
  await page.goto(`${address}#start-hidden`);
  await hooks.waitForHooks(page);
  await page.waitForTimeout(1000);
  if ((await hooks.mode(page)) !== null) fail('a page opened hidden showed the game before it was shown');
  else pass('a page opened hidden shows nothing until it is shown');
  await hooks.setHidden(page, false);
  await hooks.untilWaitingForKey(page, 'the welcome of a page opened hidden');
  // With sound, past the tables into the first start's speed check, hidden on its way.
  for (const key of ['x', 'm']) {
    await pressKey(page, key);
    await hooks.untilWaitingForKey(page, `after ${key}`);
  }
  await pressKey(page, 'x');
  await page.waitForTimeout(500);
  const shownPace = await waitsIn(page, 2000);
  await hooks.setHidden(page, true);
  const whileHidden = await waitsIn(page, 2000);
  await hooks.setHidden(page, false);
  const afterShown = await waitsIn(page, 2000);
  const report = `${shownPace} waits in 2 s before, ${whileHidden} hidden, ${afterShown} after`;
  if (shownPace < 2) fail(`the speed check did not run before the page was hidden: ${report}`);
  else if (whileHidden !== 0) fail(`the hidden speed check went on: ${report}`);
  else if (afterShown < 2 || afterShown > shownPace + 3) fail(`once shown the check did not go on at its pace: ${report}`);
  else pass(`the hidden speed check stood still and went on at its pace once shown: ${report}`);
  await hooks.untilWaitingForKey(page, 'the end of the speed check hidden on its way');
  const hiddenCheck = await hooks.storedSpeedCheck(page, 'sixsped');

  // Into the game: a drop, hidden as it falls.
  await pressKey(page, 'Enter');
  await page.waitForTimeout(500);
  await pressKey(page, 'Space');
  await page.waitForTimeout(100);
  await hooks.setHidden(page, true);
  const tonesAtHiding = (await hooks.tones(page)).length;
  await page.waitForTimeout(1000);
  const tonesWhileHidden = (await hooks.tones(page)).length - tonesAtHiding;
  await hooks.setHidden(page, false);
  await page.waitForTimeout(1000);
  const tonesAfterShown = (await hooks.tones(page)).length - tonesAtHiding - tonesWhileHidden;
  const drop = `${tonesAtHiding} tones before hiding, ${tonesWhileHidden} hidden, ${tonesAfterShown} once shown`;
  if (tonesWhileHidden !== 0 || tonesAfterShown === 0) fail(`a drop hidden as it fell: ${drop}`);
  else pass(`a drop hidden as it fell stopped and went on once shown: ${drop}`);
  await page.close();

  // The same check again with the page in front all the time ('g' in the menu).
  const front = await context.newPage();
  await front.goto(address);
  await hooks.waitForHooks(front);
  await hooks.untilWaitingForKey(front, 'the welcome');
  await pressKey(front, 'x');
  await hooks.untilWaitingForKey(front, 'the task screen');
  await pressKey(front, 'g');
  await hooks.untilWaitingForKey(front, 'the tables');
  await pressKey(front, 'x');
  await hooks.untilWaitingForKey(front, 'the end of a speed check in front', 60000);
  const shownCheck = await hooks.storedSpeedCheck(front, 'sixsped');
  const checks = `${shownCheck.toFixed(0)} hundredths in front, ${hiddenCheck.toFixed(0)} with 2 s hidden`;
  if (!(shownCheck > 0) || Math.abs(hiddenCheck - shownCheck) > 0.05 * shownCheck) {
    fail(`the speed check counted the time it was hidden: ${checks}`);
  } else {
    pass(`the speed check left the hidden time out: ${checks}`);
  }
  await front.close();
}
