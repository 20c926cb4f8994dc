// Keys in the replay script's names, typed into the page as real key events.
const kNamed = {
  Space: 'Space',
  Enter: 'Enter',
  Esc: 'Escape',
  Backspace: 'Backspace',
  Tab: 'Tab',
  Home: 'Home',
  End: 'End',
  Up: 'ArrowUp',
  Down: 'ArrowDown',
  Left: 'ArrowLeft',
  Right: 'ArrowRight',
  PgUp: 'PageUp',
  PgDn: 'PageDown',
  Ins: 'Insert',
  Del: 'Delete',
  ScrollLock: 'ScrollLock',
};
for (let n = 1; n <= 12; ++n) kNamed[`F${n}`] = `F${n}`;

const kModifiers = { 'Shift+': 'Shift+', 'Ctrl+': 'Control+', 'Alt+': 'Alt+' };

// Where a German keyboard has the characters a US one lacks: typed as that keyboard sends them.
const kGermanKeys = {
  ä: { code: 'Quote', keyCode: 222 },
  ö: { code: 'Semicolon', keyCode: 192 },
  ü: { code: 'BracketLeft', keyCode: 186 },
  Ä: { code: 'Quote', keyCode: 222, shift: true },
  Ö: { code: 'Semicolon', keyCode: 192, shift: true },
  Ü: { code: 'BracketLeft', keyCode: 186, shift: true },
  ß: { code: 'Minus', keyCode: 219 },
};

// The Playwright name of one replay key name, or null for a character typed by itself.
export function playwrightKey(name) {
  for (const [prefix, modifier] of Object.entries(kModifiers)) {
    if (name.length > prefix.length && name.startsWith(prefix)) {
      const rest = name.slice(prefix.length);
      return modifier + (kNamed[rest] ?? (rest.length === 1 ? rest.toLowerCase() : rest));
    }
  }
  if (kNamed[name]) return kNamed[name];
  if ([...name].length === 1) return null;
  throw new Error(`no key named ${name}`);
}

async function typeCharacter(page, character) {
  const german = kGermanKeys[character];
  if (!german) {
    await page.keyboard.press(character);
    return;
  }
  // Playwright's keyboard knows a US layout only; the protocol under it sends any key.
  const cdp = await page.context().newCDPSession(page);
  const modifiers = german.shift ? 8 : 0;
  const key = { key: character, code: german.code, windowsVirtualKeyCode: german.keyCode, modifiers };
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...key, text: character, unmodifiedText: character });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
  await cdp.detach();
}

// One script key: a name or a single character.
export async function pressKey(page, name) {
  const key = playwrightKey(name);
  if (key === null) await typeCharacter(page, name);
  else await page.keyboard.press(key);
}

export async function typeText(page, text) {
  for (const character of text) await typeCharacter(page, character);
}
