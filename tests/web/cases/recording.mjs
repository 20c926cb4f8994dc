// A game recorded on its page: once it has ended the page offers the recording for download,
// and replayed headless it gives the page's own table byte for byte and its farewell. Picked on
// the page, the same recording is watched there to the same farewell, the stored table
// untouched.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import * as hooks from '../lib/hooks.mjs';
import { fail, options, outDir, pass } from '../lib/setup.mjs';
import { Session } from '../lib/session.mjs';
import { sixfallGame } from '../scenarios.mjs';

const storedTable = (page) => page.evaluate(() => Array.from(Module.page.storage.read('sixsc')));

export async function recording(context, siteUrl) {
  const session = new Session(context, siteUrl, { game: 'sixfall', random: sixfallGame.random }, 'recording');
  const { page } = await session.play([
    { keys: ['x'] },
    { keys: ['o'] },
    { keys: sixfallGame.keys },
    { keys: ['x'] },
    { type: 'Rekord', keys: ['Enter'] },
    { keys: ['e'] },
    { keys: ['x'], end: true },
  ]);

  const offer = page.locator('#recording-download');
  if (!(await offer.isVisible())) {
    fail('the ended page offers no recording for download');
    return;
  }
  const name = await offer.getAttribute('download');
  if (!/^sixfall-.*\.rec$/.test(name ?? '')) fail(`the recording is offered as ${name}`);
  const text = await page.evaluate(async () =>
    (await fetch(document.getElementById('recording-download').href)).text());
  const file = path.join(outDir, 'downloaded.rec');
  fs.writeFileSync(file, text);
  pass(`the ended page offers the recording ${name}, ${text.split('\n').length - 1} lines`);

  const dir = path.join(outDir, 'replayed');
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  const replayed = spawnSync(options.replay, ['--play', file, '--dir', dir], { encoding: 'utf8', timeout: 60000 });
  const table = await storedTable(page);
  if (replayed.status !== 0) {
    fail(`replay --play of the downloaded recording exited ${replayed.status}: ${replayed.stderr}`);
  } else if (!replayed.stdout.includes('Tschüß')) {
    fail(`the replayed recording wrote ${JSON.stringify(replayed.stdout)}`);
  } else if (JSON.stringify(Array.from(fs.readFileSync(path.join(dir, 'sixsc')))) !== JSON.stringify(table)) {
    fail('the replayed recording leaves another score file than the page stored');
  } else {
    pass('replayed headless, the downloaded recording gives the page\'s score file byte for byte');
  }

  // Watched on the page: it starts again and plays the recording to the farewell.
  await Promise.all([page.waitForEvent('load'), page.setInputFiles('#recording-file', file)]);
  await hooks.waitForHooks(page);
  const end = await hooks.untilEnded(page, 'watching the recording', 60000);
  const watched = await page.evaluate(() => Module.page.watching === true);
  const pageText = await page.evaluate(() => document.body.innerText);
  if (!watched) fail('the page did not watch the picked recording');
  else if (end.exitCode !== 0 || !pageText.includes('Tschüß')) {
    fail(`watching ended with exit code ${end.exitCode}: ${JSON.stringify(end.output)}`);
  } else if (JSON.stringify(await storedTable(page)) !== JSON.stringify(table)) {
    fail('watching the recording changed the stored score file');
  } else {
    pass('the picked recording is watched on the page to its farewell; the stored table stays');
  }
}
