// Files read in under Dateien: only the game's own names and sizes; one read in while the
// game runs is what the program finds when it next reads that file, as with a file copied
// into its folder.
import fs from 'node:fs';
import path from 'node:path';
import * as hooks from '../lib/hooks.mjs';
import { runReplay } from '../lib/reference.mjs';
import { fail, options, outDir, pass } from '../lib/setup.mjs';
import { Session } from '../lib/session.mjs';
import { sixfallGame } from '../scenarios.mjs';

export async function imports(context, siteUrl) {
  // A table from elsewhere: the twin's, with a name entered.
  const elsewhere = path.join(outDir, 'elsewhere');
  runReplay({
    replay: options.replay,
    game: 'sixfall',
    dir: elsewhere,
    random: sixfallGame.random,
    steps: [{ keys: ['x'] }, { keys: ['o'] }, { keys: sixfallGame.keys }, { keys: ['x'] },
      { type: 'Vom alten PC', keys: ['Enter'] }, { keys: ['e'] }, { keys: ['x'], end: true }],
  });
  const table = fs.readFileSync(path.join(elsewhere, 'sixsc'));

  const session = new Session(context, siteUrl, { game: 'sixfall' }, 'imports');
  const cases = [
    { files: [{ name: 'notizen.txt', bytes: table }], note: /keine Datei dieses Spiels/, kept: false },
    { files: [{ name: 'sixsc', bytes: table.subarray(0, 269) }], note: /269 Bytes statt 270/, kept: false },
    { files: [{ name: 'sixsped', bytes: table }], note: /270 Bytes statt 6/, kept: false },
    // As a DOS PC names it.
    { files: [{ name: 'SIXSC', bytes: table }], note: /„sixsc“ eingelesen/, kept: true },
  ];
  const readInWhileRunning = async (page) => {
    const before = await hooks.storedFile(page, 'sixsc');
    for (const { files, note, kept } of cases) {
      const shown = await hooks.importFiles(page, files);
      const stored = await hooks.storedFile(page, 'sixsc');
      const what = `reading in ${files.map((f) => `${f.name} (${f.bytes.length} bytes)`).join(', ')}`;
      const expected = kept ? Array.from(table) : before;
      if (!note.test(shown)) fail(`${what}: the page says "${shown}"`);
      else if (JSON.stringify(stored) !== JSON.stringify(expected)) fail(`${what}: the stored sixsc is ${kept ? 'not the file read in' : 'changed'}`);
      else pass(`${what}: "${shown}"`);
    }
  };
  // Read in on the welcome screen, the table is what the tables show next: as the twin shows
  // them with the file there from the start.
  fs.mkdirSync(session.twinDir, { recursive: true });
  fs.copyFileSync(path.join(elsewhere, 'sixsc'), path.join(session.twinDir, 'sixsc'));
  const { page } = await session.play([
    { keys: ['x'] },
    { keys: ['e'], snap: 'tables-read-in' },
    { keys: ['x', 'Enter'], end: true },
  ], { beforeFirstKey: readInWhileRunning });
  const ended = await hooks.importFiles(page, [{ name: 'sixsc', bytes: table }]);
  if (!/Noch einmal starten/.test(ended)) fail(`reading in after the program ended: "${ended}"`);
  else pass(`reading in after the program ended is put off: "${ended}"`);

  const quintolin = await context.newPage();
  await quintolin.goto(hooks.testAddress(siteUrl, options.site, 'quintolin'));
  await hooks.waitForHooks(quintolin);
  await quintolin.locator('#files > summary').click();
  if (await hooks.importOffered(quintolin)) fail('Quintolin, which keeps no files, offers to read files in');
  else pass('Quintolin, which keeps no files, offers none to read in');
}
