// The start page, and each game's first screens typed at with real keys, every snapshot
// compared with the headless twin, to the farewell.
import * as hooks from '../lib/hooks.mjs';
import { fail, options, pass } from '../lib/setup.mjs';
import { Session } from '../lib/session.mjs';
import { scenarios } from '../scenarios.mjs';

// A speaker tone this low or lower changes nothing, as on the window's speaker.
const kSilentHertz = 18;

// The start page: a link and a picture for each game; a game's link opens its page, which
// shows its first screen.
export async function start(context, siteUrl) {
  const page = await context.newPage();
  await page.goto(`${siteUrl}/`);
  const { links, images } = await hooks.startPage(page);
  for (const game of ['sixfall', 'fivefall', 'quintolin']) {
    const target = hooks.pagePath(options.site, game);
    if (!links.includes(target)) fail(`the start page has no link to ${target}: ${JSON.stringify(links)}`);
    else pass(`the start page links to ${target}`);
  }
  const broken = images.filter((image) => !image.loaded);
  if (images.length < 3 || broken.length > 0) {
    fail(`the start page shows ${images.length} pictures, broken: ${JSON.stringify(broken)}`);
  } else {
    pass(`the start page's ${images.length} pictures load (${images.map((i) => `${i.width}x${i.height}`).join(', ')})`);
  }
  const target = hooks.pagePath(options.site, 'quintolin');
  await Promise.all([page.waitForURL(`**${target}`), page.locator(`a[href$="${target.slice(1)}"]`).first().click()]);
  // The first screen comes once the code is loaded and started, which a busy machine delays.
  let colours = 0;
  for (const until = Date.now() + 20000; Date.now() < until && colours < 2;) {
    await page.waitForTimeout(100);
    colours = await hooks.canvasColourCount(page);
  }
  if (colours < 2) fail(`the game's page opened from the start page shows no picture (${colours} colour)`);
  else pass(`the link opens ${target}, whose canvas shows the first screen (${colours} colours)`);
}

// Each game's first screens with real keys, every snapshot compared, to the farewell.
// Played without sound: the game's tones are all 0 Hz then, and none may be heard.
export async function sixfall(context, siteUrl) {
  const { page } = await new Session(context, siteUrl, scenarios.sixfall, 'sixfall').play(scenarios.sixfall.steps);
  const heard = (await hooks.tones(page)).filter((tone) => tone.hertz > kSilentHertz);
  if (heard.length > 0) fail(`without sound the audio graph got ${heard.length} tones: ${JSON.stringify(heard.slice(0, 5))}`);
  else pass('without sound no tone reached the audio graph');
}

export async function fivefall(context, siteUrl) {
  await new Session(context, siteUrl, scenarios.fivefall, 'fivefall').play(scenarios.fivefall.steps);
}

export async function quintolin(context, siteUrl) {
  await new Session(context, siteUrl, scenarios.quintolin, 'quintolin').play(scenarios.quintolin.steps);
}
