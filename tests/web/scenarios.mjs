// What each test types into a game, as steps (see lib/reference.mjs). Every step ends where the
// program waits for a key, so the page and the headless twin are compared at the same point
// whatever the browser's timing. Within a falling game the program only polls for keys, so a
// whole game's keys are typed at once while the speed check runs: the check only waits, the
// keys queue up as they would in the twin, and the game takes them in the same order from the
// same queue. Letters "K" and "M" are the scan codes of Left and Right, one code each, so that a
// game fits the keyboard buffer.

const welcome = { snap: 'welcome' };
const repeat = (key, times) => Array(times).fill(key);

// Sixfall: two bars laid flat side by side and a 3 x 2 block beside them fill the bottom row;
// the fourth piece is given up at once. After the tables, the speed check runs (no speed file
// yet) and waits for Return.
export const sixfallGame = {
  random: [0, 0, 3, 8],
  keys: ['x', 'Enter', 'd', 'K', 'K', 'K', 'K', 'Space', 'd', 'M', 'M', 'Space',
    'd', 'M', 'M', 'M', 'M', 'M', 'M', 'Space', 'g'],
};

// Fivefall: two bars laid flat and an L on its side fill the bottom row of the narrower well.
export const fivefallGame = {
  random: [0, 0, 1, 1],
  keys: ['x', 'Enter', 'd', 'K', 'K', 'K', 'K', 'Space', 'd', 'M', 'M', 'Space',
    'd', 'M', 'M', 'M', 'M', 'M', 'M', 'Space', 'g'],
};

export const scenarios = {
  // The task screen, the tables (a text screen), a game after a row cleared, a name entered,
  // the tables with it and the farewell.
  sixfall: {
    game: 'sixfall',
    random: sixfallGame.random,
    steps: [
      welcome,
      { keys: ['x'], snap: 'task-screen' },
      { keys: ['o'], snap: 'tables' },
      { keys: sixfallGame.keys, snap: 'row-cleared' },
      { keys: ['x'] },
      { type: 'Webb', keys: ['Backspace', 'Enter'], snap: 'task-screen-again' },
      { keys: ['e'], snap: 'tables-with-score' },
      { keys: ['x'], end: true },
    ],
  },
  fivefall: {
    game: 'fivefall',
    // The piece of the second game, given up at once, too.
    random: [...fivefallGame.random, 4],
    steps: [
      welcome,
      { keys: ['x'], snap: 'task-screen' },
      { keys: ['o'], snap: 'tables' },
      { keys: fivefallGame.keys, snap: 'row-cleared' },
      { keys: ['x'], snap: 'statistics' },
      { keys: ['Enter'] },
      { type: 'Web', keys: ['Enter'], snap: 'task-screen-again' },
      // New keys, among them keys the browser has uses of its own; one at a time, as the dialog
      // drops a key typed ahead.
      { keys: ['t'] },
      { keys: ['x'], snap: 'key-dialog' },
      { keys: ['Left'] },
      { keys: ['F5'] },
      { keys: ['Backspace'] },
      { keys: ['ä'] },
      { keys: ['Tab'] },
      { keys: ['Esc'], snap: 'task-screen-new-keys' },
      // A game given up at once: where its piece was caught depends on the browser's timing,
      // the key line above the well does not.
      { keys: ['o'] },
      { keys: ['x', 'Esc'], snap: 'new-key-line', rows: [0, 12] },
      { keys: ['x'], snap: 'statistics-given-up' },
      { keys: ['Enter'] },
      { type: 'Web', keys: ['Enter'] },
      { keys: ['e'], snap: 'tables-with-scores' },
      { keys: ['x'], end: true },
    ],
  },
  // The choice screen, board 4 chosen with the arrow keys, a piece taken from its home and put
  // down on the board, back to the choice and out. Arrows are two codes each: at most eight are
  // typed before the program has taken them.
  quintolin: {
    game: 'quintolin',
    steps: [
      welcome,
      { keys: ['x'], snap: 'task' },
      { keys: ['x'], snap: 'choice' },
      { keys: repeat('Left', 5), snap: 'choice-cursor-moved' },
      { keys: repeat('Up', 6) },
      { keys: repeat('Up', 6) },
      { keys: ['Space'], snap: 'board' },
      { keys: repeat('Left', 8) },
      { keys: [...repeat('Left', 1), ...repeat('Up', 7)] },
      { keys: ['Space'], snap: 'piece-held' },
      { keys: repeat('Right', 8) },
      { keys: [...repeat('Right', 3), ...repeat('Down', 5)] },
      { keys: repeat('Down', 3), snap: 'piece-moved' },
      { keys: ['Space'], snap: 'piece-put-down' },
      { keys: ['e'], snap: 'choice-again' },
      { keys: ['f'], end: true },
    ],
  },
};
