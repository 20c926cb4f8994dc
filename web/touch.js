// Controls on the screen where the device has a touch screen: the game's actions, large enough
// for a thumb, under the screen when the device is upright and beside it when it lies; the menu
// letters, Return and a button that brings up the device's keyboard for names and keys. A swipe,
// a pinch or a pull over the game neither leaves the page, zooms nor reloads it (controls.css).
'use strict';

(function () {
  const page = Module.page;
  const hasTouch = navigator.maxTouchPoints > 0 || matchMedia('(any-pointer: coarse)').matches;
  if (!hasTouch || !page.actions) return;
  document.body.classList.add('touch');

  // A held arrow repeats like a held key: first after this long, then at this pace.
  const kRepeatAfterMs = 400;
  const kRepeatEveryMs = 90;
  const kRepeating = new Set(['left', 'right', 'up', 'down']);

  const stage = document.getElementById('stage');
  const play = document.createElement('div');
  play.className = 'play';
  stage.before(play);
  play.append(stage);
  const controls = document.createElement('div');
  controls.id = 'touch-controls';
  controls.setAttribute('role', 'group');
  controls.setAttribute('aria-label', 'Tasten zum Tippen');
  play.append(controls);

  const actions = document.createElement('div');
  const menu = document.createElement('div');

  function button(action, group) {
    const element = document.createElement('button');
    element.type = 'button';
    element.className = `touch-key touch-${action.name}`;
    element.dataset.action = action.name;
    const symbol = document.createElement('span');
    symbol.className = 'symbol';
    symbol.textContent = action.symbol;
    element.append(symbol);
    if (group === actions) {  // the actions say what they do; the menu shows its letters
      const caption = document.createElement('span');
      caption.className = 'caption';
      caption.textContent = action.caption ?? action.label;
      caption.setAttribute('aria-hidden', 'true');
      element.append(caption);
    }
    element.setAttribute('aria-label', action.label);
    element.title = action.label;
    let timer = null;
    const stop = () => {
      if (timer !== null) clearTimeout(timer);
      timer = null;
      element.classList.remove('down');
    };
    const repeat = () => {
      page.act(action.name);
      timer = setTimeout(repeat, kRepeatEveryMs);
    };
    // On the finger going down, not on its lifting, and without taking the focus from the game.
    element.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      stop();
      element.classList.add('down');
      page.act(action.name);
      if (kRepeating.has(action.name)) timer = setTimeout(repeat, kRepeatAfterMs);
    });
    for (const end of ['pointerup', 'pointercancel', 'pointerleave']) element.addEventListener(end, stop);
    // A keyboard or a switch presses it with a click, which has no finger going down before it.
    element.addEventListener('click', (event) => {
      if (event.detail === 0) page.act(action.name);
    });
    element.addEventListener('contextmenu', (event) => event.preventDefault());
    group.append(element);
    return element;
  }

  actions.className = `touch-actions touch-${page.game}`;
  for (const action of page.actions.play) button(action, actions);
  menu.className = 'touch-menu';
  for (const action of page.actions.menu) button(action, menu);

  // The device's keyboard comes up for the hidden text field the game reads typed text from.
  const keyboardButton = document.createElement('button');
  keyboardButton.type = 'button';
  keyboardButton.className = 'touch-key touch-keyboard';
  keyboardButton.dataset.action = 'keyboard';
  keyboardButton.textContent = '⌨';
  keyboardButton.setAttribute('aria-label', 'Tastatur des Geräts');
  keyboardButton.title = 'Tastatur des Geräts';
  keyboardButton.addEventListener('pointerdown', (event) => event.preventDefault());
  keyboardButton.addEventListener('click', () => page.focusGame());
  menu.append(keyboardButton);
  controls.append(actions, menu);
  if (page.game === 'quintolin') moveCursorOnTap();

  // Once the program has ended its buttons have nothing to do: the page's own button to start
  // again is what is left.
  const endPanel = document.getElementById('end');
  new MutationObserver(() => { controls.hidden = !endPanel.hidden; })
    .observe(endPanel, { attributes: true, attributeFilter: ['hidden'] });
  // Quintolin: a tap on the screen moves the cursor to the square tapped, by the arrow keys a
  // player would press (the program alone knows where its cursor is; the page finds its circle
  // on the screen shown). A piece in hand goes along, as with the arrows.
  function moveCursorOnTap() {
    const kSquare = 20;
    const kCursorRing = [[5, 0], [-5, 0], [0, 5], [0, -5], [5, 1], [5, -1], [-5, 1], [-5, -1]];
    const kWhite = 15;
    const kCodesAtOnce = 16;  // well within the keyboard buffer; the rest follows
    const canvas = document.getElementById('screen');
    function shownScreen() {
      if (!Module.calledRun || Module._WebShownMode() !== 2) return null;  // graphics only
      const width = Module._WebShownWidth();
      const height = Module._WebShownHeight();
      const colours = Module.HEAP8.subarray(Module._WebShownColours(), Module._WebShownColours() + width * height);
      const at = Module._WebShownLayout() >> 2;
      const [x, y, boxWidth, boxHeight] = Module.HEAP32.subarray(at, at + 4);
      return { width, height, colours, box: { x, y, width: boxWidth, height: boxHeight } };
    }
    function cursorOn(screen) {
      for (let cy = kSquare / 2; cy < screen.height; cy += kSquare) {
        for (let cx = kSquare / 2; cx < screen.width; cx += kSquare) {
          if (kCursorRing.every(([dx, dy]) => screen.colours[(cy + dy) * screen.width + cx + dx] === kWhite)) {
            return { x: cx, y: cy };
          }
        }
      }
      return null;
    }
    canvas.addEventListener('pointerdown', (event) => {
      if (event.pointerType === 'mouse') return;
      const screen = shownScreen();
      const cursor = screen && cursorOn(screen);
      if (!cursor) return;
      const rect = canvas.getBoundingClientRect();
      const scale = canvas.width / rect.width;
      const x = ((event.clientX - rect.left) * scale - screen.box.x) * screen.width / screen.box.width;
      const y = ((event.clientY - rect.top) * scale - screen.box.y) * screen.height / screen.box.height;
      if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) return;
      const columns = Math.floor(x / kSquare) - (cursor.x - kSquare / 2) / kSquare;
      const rows = Math.floor(y / kSquare) - (cursor.y - kSquare / 2) / kSquare;
      const codes = [];
      for (let i = 0; i < Math.abs(columns); ++i) codes.push(columns < 0 ? 75 : 77);
      for (let i = 0; i < Math.abs(rows); ++i) codes.push(rows < 0 ? 72 : 80);
      const oneByOne = codes.map((code) => [code]);
      (function next() {
        const chunk = oneByOne.splice(0, kCodesAtOnce);
        for (const code of chunk) page.pressCodes(code);
        if (oneByOne.length > 0) setTimeout(next, 40);
      })();
    });
  }
})();