// Debian's Chromium, headless, driven through playwright-core (which brings no browser).
export const kChromium = process.env.WEB_TEST_CHROMIUM || '/usr/bin/chromium';

export async function launchBrowser() {
  let chromium;
  try {
    ({ chromium } = await import('playwright-core'));
  } catch (error) {
    throw new Error(`playwright-core is not installed: run \`npm ci\` in tests/web (make test does): ${error.message}`);
  }
  return chromium.launch({
    executablePath: kChromium,
    headless: true,
    // As root in a container Chromium's sandbox cannot start; /dev/shm may be small there.
    // The audio graph runs without a sound card; nothing here lifts the autoplay rule, so sound
    // has to wait for a real key as it would for a player.
    args: ['--no-sandbox', '--disable-dev-shm-usage', '--disable-gpu'],
  });
}
