// A run-time error's report and a malformed test value, on the page.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import * as hooks from '../lib/hooks.mjs';
import { pressKey } from '../lib/keys.mjs';
import { replayScript } from '../lib/reference.mjs';
import { fail, options, outDir, pass } from '../lib/setup.mjs';

// A run-time error's report on the page, as the twin gives it, with exit code 2; and a test
// address with a malformed value, refused before the program starts.
export async function errors(context, siteUrl) {
  const page = await context.newPage();
  await page.goto(`${hooks.testAddress(siteUrl, options.site, 'quintolin', {})}&random=drei`);
  const refused = await hooks.untilEnded(page, 'a malformed random value');
  if (refused.exitCode !== 2 || !refused.output.includes('drei')) {
    fail(`a malformed random value: ended ${JSON.stringify(refused)}, not with exit code 2 naming it`);
  } else if (!(await page.evaluate(() => document.body.innerText)).includes(refused.output)) {
    fail('a malformed random value: the page does not show the report');
  } else {
    pass(`a malformed random value is refused on the page: "${refused.output}"`);
  }

  // The first piece's value is out of range: after the speed check the program stops.
  const steps = [{ keys: ['x'] }, { keys: ['o'] }, { keys: ['x', 'Enter'], end: true }];
  const twinDir = path.join(outDir, 'errors-twin');
  fs.mkdirSync(twinDir, { recursive: true });
  fs.writeFileSync(path.join(twinDir, 'script.txt'), replayScript(steps, [99]));
  const twin = spawnSync(options.replay, ['sixfall', '--dir', twinDir, path.join(twinDir, 'script.txt')], { encoding: 'utf8' });
  const report = twin.stderr.trim().replace(/^script line \d+: /, '');
  if (twin.status !== 2 || !report) fail(`the twin did not stop at the forced value: ${twin.status} ${twin.stderr}`);
  await page.goto(hooks.testAddress(siteUrl, options.site, 'sixfall', { random: [99] }));
  await hooks.waitForHooks(page);
  await hooks.untilWaitingForKey(page, 'sixfall with a value out of range');
  for (const step of steps) {
    for (const key of step.keys) await pressKey(page, key);
    if (!step.end) await hooks.untilWaitingForKey(page, `sixfall with a value out of range, after ${step.keys}`);
  }
  const end = await hooks.untilEnded(page, 'sixfall with a value out of range', 40000);
  const shownText = await page.evaluate(() => document.body.innerText);
  if (end.exitCode !== twin.status || !end.output.includes(report) || !shownText.includes(report)) {
    fail(`a value out of range: the page ended ${JSON.stringify(end)}; the twin with exit code ${twin.status}: "${report}"`);
  } else if (!(await hooks.restartOffered(page))) {
    fail('a value out of range: the ended page offers no button to start again');
  } else {
    pass(`a value out of range ends the program with exit code ${end.exitCode}, the page shows "${report}"`);
  }
}
