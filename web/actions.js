// What the page's own controls (touch buttons, a gamepad) can do in each game, as the key codes
// a PC keyboard would give for it. web/touch.js and web/gamepad.js both take them from here.
'use strict';

(function () {
  const page = Module.page;
  const code = (character) => character.charCodeAt(0);
  // The arrows as the games compare them: their scan codes, which read as "H", "P", "K", "M".
  // One code a press, so that a run of presses fits the keyboard buffer as typed letters do.
  const kUp = [72];
  const kDown = [80];
  const kLeft = [75];
  const kRight = [77];
  const kSpace = [32];
  const kReturn = [13];
  const kBackspace = [8];

  // Fivefall's six keys in the order of its key file: the keys the player assigned, so that a
  // button sends what the dialog chose. Without a whole record the game plays Sixfall's keys.
  const kFivefallDefault = [75, 77, 32, code('s'), code('d'), code('g')];
  const kFivefallOrder = ['left', 'right', 'drop', 'mirror', 'turn', 'giveUp'];
  function fivefallKeys() {
    let record = null;
    try {
      if (page.storage) record = page.storage.read('ftast');
    } catch {
      record = null;  // no file yet
    }
    const keys = record && record.length >= 6 ? Array.from(record.subarray(0, 6)) : kFivefallDefault;
    const byAction = {};
    kFivefallOrder.forEach((action, index) => {
      byAction[action] = keys[index] === 0 ? [] : [keys[index]];
    });
    return byAction;
  }
  const assigned = (action) => () => fivefallKeys()[action];
  const fixed = (codes) => () => codes;

  // Each game's actions: name, German label, symbol on its button, and its codes (a function,
  // as Fivefall's follow its key file).
  const falling = (keys) => [
    { name: 'left', label: 'links', symbol: '◀', codes: keys.left },
    { name: 'right', label: 'rechts', symbol: '▶', codes: keys.right },
    { name: 'turn', label: 'drehen', symbol: '⟳', codes: keys.turn },
    { name: 'mirror', label: 'spiegeln', symbol: '⇆', codes: keys.mirror },
    { name: 'drop', label: 'fallen lassen', caption: 'fallen', symbol: '▼', codes: keys.drop },
    { name: 'giveUp', label: 'aufgeben', symbol: '✕', codes: keys.giveUp },
  ];
  const sixfallKeys = {
    left: fixed(kLeft), right: fixed(kRight), turn: fixed([code('d')]),
    mirror: fixed([code('s')]), drop: fixed(kSpace), giveUp: fixed([code('g')]),
  };
  const fivefallActionKeys = {
    left: assigned('left'), right: assigned('right'), turn: assigned('turn'),
    mirror: assigned('mirror'), drop: assigned('drop'), giveUp: assigned('giveUp'),
  };
  const quintolin = [
    { name: 'up', label: 'hoch', symbol: '▲', codes: fixed(kUp) },
    { name: 'left', label: 'links', symbol: '◀', codes: fixed(kLeft) },
    { name: 'right', label: 'rechts', symbol: '▶', codes: fixed(kRight) },
    { name: 'down', label: 'runter', symbol: '▼', codes: fixed(kDown) },
    { name: 'pick', label: 'nehmen, ablegen, Brett wählen', caption: 'nehmen', symbol: '✋', codes: fixed(kSpace) },
    { name: 'turn', label: 'drehen', symbol: '⟳', codes: fixed([code('d')]) },
    { name: 'mirror', label: 'spiegeln', symbol: '⇆', codes: fixed([code('s')]) },
    { name: 'back', label: 'zurück zur Auswahl', caption: 'zurück', symbol: '↩', codes: fixed([code('e')]) },
  ];
  const letter = (character, label) =>
    ({ name: `key-${character}`, label, symbol: character, codes: fixed([code(character)]) });
  const returnKey = { name: 'return', label: 'Eingabe', symbol: '⏎', codes: fixed(kReturn) };
  const backspace = { name: 'backspace', label: 'Rückschritt', symbol: '⌫', codes: fixed(kBackspace) };

  const games = {
    sixfall: {
      play: falling(sixfallKeys),
      menu: [letter('m', 'mit Ton'), letter('o', 'ohne Ton'), letter('g', 'Tempo messen'),
        letter('e', 'Ende'), returnKey, backspace],
    },
    fivefall: {
      play: falling(fivefallActionKeys),
      menu: [letter('m', 'mit Ton'), letter('o', 'ohne Ton'), letter('g', 'Tempo messen'),
        letter('t', 'Tasten wählen'), letter('e', 'Ende'), returnKey, backspace],
    },
    quintolin: {
      play: quintolin,
      menu: [letter('e', 'Auswahl leeren'), letter('f', 'Ende'), returnKey],
    },
  };
  // A gamepad in the standard layout: its buttons by number (0 the bottom face button, 1 the
  // right, 2 the left, 3 the top; 4, 5 the shoulders, 6, 7 the triggers; 8 Back, 9 Start; 12 to
  // 15 the cross), each to an action, so that a player with a pad alone gets from the welcome
  // through games and tables to the end. The stick acts as the cross.
  const fallingPad = {
    0: 'drop', 1: 'turn', 2: 'mirror', 3: 'giveUp', 4: 'key-m', 5: 'key-o', 6: 'key-g',
    8: 'key-e', 9: 'return', 12: 'turn', 13: 'drop', 14: 'left', 15: 'right',
  };
  games.sixfall.pad = fallingPad;
  games.fivefall.pad = { ...fallingPad, 7: 'key-t' };
  games.quintolin.pad = {
    0: 'pick', 1: 'turn', 2: 'mirror', 3: 'back', 8: 'key-f', 9: 'return',
    12: 'up', 13: 'down', 14: 'left', 15: 'right',
  };
  page.actions = games[page.game] ?? { play: [], menu: [], pad: {} };
  page.action = (name) =>
    [...page.actions.play, ...page.actions.menu].find((action) => action.name === name);
  // Sends an action's codes to the program, as one key.
  page.act = (name) => {
    const action = page.action(name);
    if (action) page.pressCodes(action.codes());
  };
})();
