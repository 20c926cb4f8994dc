// The page around one game compiled for the browser: the canvas, the keyboard, the sound, the
// files in the browser's storage and the end of the program. The program's side of each of
// these is platform/web/web_backend.cpp; it reaches this file through `Module.page`.
'use strict';

(function () {
  const game = document.body.dataset.game;
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const endPanel = document.getElementById('end');
  const endText = document.getElementById('end-text');
  const output = [];  // the lines the program wrote, standard output and error in turn

  const page = {
    game,
    ended: null,  // {exitCode, output} once the program has ended
    // Set only by the browser tests' own copy of the page (tests/web/lib/test_hooks.js); the
    // site has no way of its own to set them.
    onTone: null,  // called with each tone handed to the audio graph
    onSamples: null,  // called with each buffer of samples the audio graph plays
    forced: [],  // values for the next Random calls
    startMilliseconds: null,  // the clock's time of day at the start
  };
  window.Module = {
    page,
    canvas,
    print: (line) => { output.push(line); console.log(line); },
    printErr: (line) => { output.push(line); console.error(line); },
    onExit: () => showEnd(),
    onAbort: (what) => {
      output.push('Programmfehler: ' + what);
      if (page.ended === null) page.ended = { exitCode: -1, output: '' };
      letGoOfFiles();
      showEnd();
    },
  };

  // The program's code, compiled as it arrives from the page's start on (its first script):
  // the runtime's script, which would only ask for it once it has run, then finds it ready.
  const compiled = window.gameCode;
  // Made an instance of as soon as the code is compiled, in the same turn (the usual promise
  // would take one more turn of the browser, in which it lays out and paints the page first).
  const instantiate = (code, imports) => {
    try {
      return Promise.resolve(new WebAssembly.Instance(code, imports));
    } catch {
      return WebAssembly.instantiate(code, imports);  // a browser that does it only in the background
    }
  };
  Module.instantiateWasm = (imports, receiveInstance) => {
    compiled.then((code) => instantiate(code, imports).then((instance) => receiveInstance(instance, code)))
        .catch((error) => Module.onAbort(`${error}`));
    return {};
  };

  // Waits. Timers set from a timer's callback are held back to 4 ms by browsers, so each one is
  // set from a message's callback instead; a message alone lets the browser run what is due.
  const channel = new MessageChannel();
  const hops = [];
  channel.port1.onmessage = () => { const next = hops.shift(); if (next) next(); };
  function hop(callback) {
    hops.push(callback);
    channel.port2.postMessage(0);
  }
  const waiters = new Set();  // waits that a key, a resize or the tab being shown ends early
  function wakeWaiters() {
    for (const wake of Array.from(waiters)) wake();
  }
  page.wait = (milliseconds, wakeOnKey) => new Promise((resolve) => {
    let done = false;
    let timer = null;
    const finish = () => {
      if (done) return;
      done = true;
      if (timer !== null) clearTimeout(timer);
      waiters.delete(finish);
      resolve();
    };
    if (wakeOnKey) waiters.add(finish);
    if (milliseconds > 0) {
      hop(() => { if (!done) timer = setTimeout(finish, milliseconds); });
    } else {
      hop(finish);
    }
  });

  // The canvas holds as many pixels as the screen shows of it, so the program's scaling decides
  // every pixel. Its size comes with the layout the browser makes anyway: asking for it at once
  // would make the browser lay out the page before its first frame just for that. The first
  // frame goes onto the canvas at its own 640 × 480 (the style scales it, for one refresh): a
  // third of the pixels of a sized one, in the browser's quick first compilation of the code.
  // The program then draws the sized one whole; the canvas takes a new size only as that comes
  // (a new size clears it), so that no refresh shows it empty between the two.
  let canvasWidth = 640;
  let canvasHeight = 480;
  let firstFrameShown = false;
  function askForSize(width, height) {
    if (width === canvasWidth && height === canvasHeight) return;
    canvasWidth = width;
    canvasHeight = height;
    if (Module.calledRun && Module._WebRedraw) Module._WebRedraw();  // not before its start
    wakeWaiters();
  }
  let wantedSize = [canvasWidth, canvasHeight];
  function fitCanvas([entry]) {
    const ratio = window.devicePixelRatio || 1;
    wantedSize = [Math.max(1, Math.round(entry.contentRect.width * ratio)),
                  Math.max(1, Math.round(entry.contentRect.height * ratio))];
    if (firstFrameShown) askForSize(...wantedSize);
  }
  new ResizeObserver(fitCanvas).observe(stage);
  page.canvasWidth = () => canvasWidth;
  page.canvasHeight = () => canvasHeight;

  // What the first frame does not need is loaded after it, so that nothing of it holds the
  // frame back: the files' panel, the gamepad, the service worker (whose downloads would share
  // the network with the program's code), and the actions the pad sends. A touch screen's buttons share the page
  // with the screen, which they make smaller: they are there before the first frame.
  const loadedScripts = new Set();
  function loadScripts(names) {
    for (const name of names) {
      if (loadedScripts.has(name)) continue;
      loadedScripts.add(name);
      const script = document.createElement('script');
      script.src = name;
      script.async = false;  // in this order
      document.head.append(script);
    }
  }
  if (navigator.maxTouchPoints > 0 || matchMedia('(any-pointer: coarse)').matches) {
    loadScripts(['actions.js', 'touch.js']);
  }
  // The tab's icon too (until then the page names an empty one, so that the browser does not
  // look for one of its own): the one the page names for a home screen.
  let restLoaded = false;
  function loadTheRest() {
    if (restLoaded) return;
    restLoaded = true;
    loadScripts(['files_panel.js', 'actions.js', 'gamepad.js', 'site.js']);
    mountGameStorage();
    // The keys reach the game without it (they are taken from the whole window); the focus is
    // for typed text. Given now, it would have the browser lay the page out again before the
    // first frame; not taken from a control the player went to meanwhile.
    if (document.activeElement === document.body) focusGame();
    document.querySelector('link[rel="icon"]').href =
        document.querySelector('link[rel="apple-touch-icon"]').href;
  }
  // Also when no frame comes: a program that ended at once, one that waits for another tab.
  window.addEventListener('load', () => setTimeout(loadTheRest, 3000));

  let imageData = null;
  let framesPut = 0;
  page.putPixels = (heap, address, width, height, x, y, partWidth, partHeight) => {
    if (framesPut++ === 0) {
      requestAnimationFrame(() => {  // once shown
        firstFrameShown = true;
        askForSize(...wantedSize);
        setTimeout(loadTheRest, 0);
      });
    }
    if (imageData === null || imageData.data.buffer !== heap.buffer ||
        imageData.data.byteOffset !== address || imageData.width !== width ||
        imageData.height !== height) {
      imageData = new ImageData(new Uint8ClampedArray(heap.buffer, address, width * height * 4),
                                width, height);
    }
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    context.putImageData(imageData, 0, 0, x, y, partWidth, partHeight);
  };
  page.displayOpen = (open) => {
    if (open) return;
    context.fillStyle = '#000';
    context.fillRect(0, 0, canvas.width, canvas.height);
  };

  document.addEventListener('visibilitychange', () => {
    if (Module._WebHidden) Module._WebHidden(document.hidden ? 1 : 0);
    wakeWaiters();
  });

  // The clock: the local time of day, or on the tests' page from the given start on, from the
  // program's start (platform/web leaves the time it waited for another tab's files out).
  let clockOrigin = performance.now();
  page.programStarts = () => { clockOrigin = performance.now(); };
  page.dayMilliseconds = () => {
    if (page.startMilliseconds !== null) {
      return page.startMilliseconds + (performance.now() - clockOrigin);
    }
    const now = new Date();
    return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 1000 +
        now.getMilliseconds();
  };
  page.forcedRandom = () => (page.forced.length > 0 ? page.forced.shift() : -1);

  // The keyboard. Keys typed into the page's own controls stay theirs. Where the browser tells
  // what the layout prints on each key, Ctrl's control characters follow it.
  let layoutMap = null;
  if (navigator.keyboard && navigator.keyboard.getLayoutMap) {
    navigator.keyboard.getLayoutMap().then((map) => { layoutMap = map; }, () => {});
  }
  let leftAlt = false;
  let rightAlt = false;
  function ownControl(target) {
    return target instanceof Element && target.closest('button, a, summary, input') !== null;
  }
  window.addEventListener('keydown', (event) => {
    if (event.code === 'AltLeft') leftAlt = true;
    if (event.code === 'AltRight' && event.key === 'Alt') rightAlt = true;
    startAudio();
    if (isFocusOutKey(event) && !ownControl(event.target)) {
      event.preventDefault();
      leaveGame();
      return;
    }
    if (page.ended !== null || !Module._WebKeyDown || ownControl(event.target) ||
        event.isComposing) {
      return;
    }
    putKeyText(0, event.code);
    putKeyText(64, event.key);
    putKeyText(128, (layoutMap && layoutMap.get(event.code)) || '');
    const alt = event.altKey;
    const bits = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) |
        (alt && (leftAlt || !rightAlt) ? 4 : 0) | (alt && rightAlt ? 8 : 0) |
        (event.metaKey ? 16 : 0) | (event.getModifierState('NumLock') ? 32 : 0);
    const flags = Module._WebKeyDown(bits);
    if (flags & 1) event.preventDefault();
    if (flags & 2) toggleFullscreen();
    wakeWaiters();
  }, true);
  // Characters that come without a key of their own (an input method, a dead key followed by
  // a letter, text a test types) arrive in a hidden text field, which keeps the focus.
  const keyboard = document.getElementById('keyboard');
  function takeTypedText() {
    const text = keyboard.value;
    keyboard.value = '';
    if (text === '' || page.ended !== null || !Module._WebTypeText) return;
    putKeyText(0, text);
    Module._WebTypeText();
    wakeWaiters();
  }
  keyboard.addEventListener('input', (event) => { if (!event.isComposing) takeTypedText(); });
  keyboard.addEventListener('compositionend', takeTypedText);
  const encoder = new TextEncoder();
  function putKeyText(offset, value) {
    const text = Module._WebKeyText() + offset;
    const { written } = encoder.encodeInto(value, Module.HEAPU8.subarray(text, text + 63));
    Module.HEAPU8[text + written] = 0;
  }
  function focusGame() {
    keyboard.focus({ preventScroll: true });
  }
  // Ctrl+F6 gives no game a key: it moves the focus out of the game to the page's own controls
  // (as F6 moves it between the browser's parts); a click or tap on the screen brings it back.
  function isFocusOutKey(event) {
    return event.code === 'F6' && event.ctrlKey && !event.altKey && !event.shiftKey && !event.metaKey;
  }
  function leaveGame() {
    document.querySelector('header a, header button').focus();
  }
  page.focusGame = focusGame;
  // Codes from the page's own controls (touch buttons, a gamepad): one key's codes, as its key
  // event would give them (an extended key: 0 and its scan code).
  page.pressCodes = (codes) => {
    startAudio();
    if (page.ended !== null || !Module.calledRun) return;  // not before its start
    Module._WebPressCodes(codes[0] ?? -1, codes[1] ?? -1);
    wakeWaiters();
  };
  // What the screen says whenever the program waits for a key, for screen readers: a line a
  // paragraph, and only lines that changed are replaced, so that a reader hears what is new (a
  // letter typed into a name, not the whole table again).
  const screenText = document.getElementById('screen-text');
  page.screenText = (text) => {
    if (!screenText) return;
    const lines = text.split('\n').filter((line) => line.trim() !== '');
    const shown = screenText.children;
    lines.forEach((line, index) => {
      if (index < shown.length) {
        if (shown[index].textContent !== line) shown[index].textContent = line;
      } else {
        const paragraph = document.createElement('p');
        paragraph.textContent = line;
        screenText.append(paragraph);
      }
    });
    while (shown.length > lines.length) shown[shown.length - 1].remove();
  };
  const pausedNote = document.getElementById('paused');
  page.paused = false;
  page.pausedChanged = (paused) => {
    page.paused = paused;
    if (pausedNote) pausedNote.hidden = !paused;
  };
  window.addEventListener('keyup', (event) => {
    if (event.code === 'AltLeft') leftAlt = false;
    if (event.code === 'AltRight') rightAlt = false;
  }, true);
  window.addEventListener('blur', () => { leftAlt = false; rightAlt = false; });
  stage.addEventListener('pointerdown', (event) => {
    startAudio();
    if (!ownControl(event.target)) {
      event.preventDefault();  // the focus stays with the game
      // A finger on the screen does not bring up the device's keyboard: the game's own
      // keyboard button does that.
      if (event.pointerType === 'touch') canvas.focus({ preventScroll: true });
      else focusGame();
    }
  });

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    }
    focusGame();
  }
  document.getElementById('fullscreen').addEventListener('click', (event) => {
    toggleFullscreen();
    event.currentTarget.blur();
  });

  // Sound: the speaker's synthesis runs in the program; the audio thread (speaker_worklet.js)
  // asks for each block of samples a little before it is due. Browsers allow sound only after
  // a key or a click on the page.
  const kBlockSamples = 1024;
  const kAheadSamples = 2048;
  let audio = null;
  function renderSamples(count, sampleRate) {
    const samples = new Float32Array(count);
    const address = page.ended === null ? Module._WebRenderAudio(count) : 0;
    if (address) samples.set(Module.HEAPF32.subarray(address >> 2, (address >> 2) + count));
    if (page.onSamples) page.onSamples(samples, sampleRate);
    return samples;
  }
  async function connectSpeaker(audioContext) {
    if (audioContext.audioWorklet) {
      try {
        await audioContext.audioWorklet.addModule('speaker_worklet.js');
        const node = new AudioWorkletNode(audioContext, 'speaker-feed', {
          numberOfInputs: 0,
          outputChannelCount: [1],
          processorOptions: { blockSamples: kBlockSamples, aheadSamples: kAheadSamples },
        });
        node.port.onmessage = (event) => {
          const samples = renderSamples(event.data, audioContext.sampleRate);
          node.port.postMessage(samples, [samples.buffer]);
        };
        return node;
      } catch (error) {
        console.warn('Ton ohne AudioWorklet:', error);
      }
    }
    // Where the page is not a secure context the browser offers no audio thread: the samples
    // are then handed over on the main thread.
    const node = audioContext.createScriptProcessor(kBlockSamples, 0, 1);
    node.onaudioprocess = (event) => {
      const out = event.outputBuffer.getChannelData(0);
      out.set(renderSamples(out.length, audioContext.sampleRate));
    };
    return node;
  }
  function startAudio() {
    if (audio !== null || page.ended !== null || !Module._WebAudioStarted) return;
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass) return;
    const audioContext = new AudioContextClass();
    audio = { context: audioContext, node: null };
    page.audio = audio;
    connectSpeaker(audioContext).then((node) => {
      node.connect(audioContext.destination);
      audio.node = node;
    }, (error) => console.warn('Ohne Ton:', error));
    audioContext.resume().catch(() => {});
    // The speaker keeps the tones from now on; the first samples carry them however late the
    // audio thread starts.
    Module._WebAudioStarted(audioContext.sampleRate);
  }
  let audioWanted = true;  // the program has not paused the audio graph
  page.audioRunning = (running) => {
    audioWanted = running;
    if (audio === null) return;
    (running ? audio.context.resume() : audio.context.suspend()).catch(() => {});
  };
  // A finger going down does not yet allow sound, its lifting does: a graph made on the way
  // down is started then.
  window.addEventListener('touchend', () => {
    startAudio();
    if (audio !== null && audioWanted && audio.context.state === 'suspended') {
      audio.context.resume().catch(() => {});
    }
  }, true);
  page.toneHanded = (hertz) => { if (page.onTone) page.onTone(hertz); };

  // The files: the game's folder is kept in the browser's storage (IndexedDB) and written back
  // as soon as the program has closed a file it wrote, renamed or removed one, so a reload or a
  // later visit finds it.
  let storage = null;
  let storageRead = false;  // the folder holds what the storage kept
  // Without the storage (refused in a private window, full, switched off) the game still runs;
  // the player is told that its files last only until the page is left.
  const storageNote = document.getElementById('storage-note');
  function storageFailed(what, error) {
    console.error(what, error);
    storageNote.hidden = false;
  }
  // One tab at a time has a game's files: two would each save their own copy of a table, and
  // the later save would lose the other's scores. A second tab says at once why it waits; its
  // program shows its first screen and stands still where it first wants its files, until the
  // first tab has ended (its files written back) or was closed; then it reads them. The page's
  // first script (game.html.in) asked for them, and opened their storage, as the page
  // began: the browser may take a while for either the first time.
  const elsewhere = document.getElementById('elsewhere');
  const gameFiles = window.gameFiles;
  gameFiles.showWaiting = (waiting) => { elsewhere.hidden = !waiting; };
  gameFiles.showWaiting(gameFiles.waiting);
  // IDBFS takes the storage opened as its own when the folder is mounted, if it opens its
  // storage as the page's first script did.
  function lendStorage(directory, IDBFS, database) {
    if (database === null) return;
    if (IDBFS.DB_VERSION === gameFiles.version && IDBFS.DB_STORE_NAME === gameFiles.store &&
        !IDBFS.dbs[directory]) {
      IDBFS.dbs[directory] = database;
    } else {
      database.close();  // a runtime that keeps its files otherwise opens them itself
    }
  }

  // At the end: another tab waiting for the files gets them once they are written back.
  function letGoOfFiles() {
    (storage ? storage.flush() : Promise.resolve()).then(() => gameFiles.release());
  }

  // The program starts at once; at its first use of the files it waits until this tab has
  // them (platform/web), so that it neither reads nor writes what another tab still holds.
  page.filesHeld = () => gameFiles.granted;
  page.holdFiles = () => gameFiles.held;
  // The files are read from the storage once the first frame is shown, or before that when the
  // program wants them (platform/web waits for the same mounting) or the files' panel is opened.
  const mountings = new Map();
  page.mountStorage = (directory, FS, IDBFS) => {
    if (!mountings.has(directory)) mountings.set(directory, mountStorageNow(directory, FS, IDBFS));
    return mountings.get(directory);
  };
  const mountGameStorage = () => (window.FS && window.IDBFS ?
    page.mountStorage(`/${game}`, window.FS, window.IDBFS) : Promise.resolve());
  const mountStorageNow = (directory, FS, IDBFS) => Promise.all([gameFiles.held, gameFiles.opened])
      .then(([, database]) => new Promise((resolve) => {
    lendStorage(directory, IDBFS, database);
    FS.mkdir(directory);
    FS.mount(IDBFS, {}, directory);
    let syncing = false;
    let again = false;
    let timer = null;
    const finished = [];
    const sync = () => {
      timer = null;
      if (syncing) {
        again = true;
        return;
      }
      syncing = true;
      FS.syncfs(false, (error) => {
        syncing = false;
        if (error) storageFailed('Die Dateien konnten nicht gesichert werden:', error);
        if (again) {
          again = false;
          sync();
        } else {
          for (const done of finished.splice(0)) done();
        }
      });
    };
    const soon = () => { if (timer === null) timer = setTimeout(sync, 0); };
    const files = () => FS.readdir(directory)
        .filter((name) => name !== '.' && name !== '..' &&
                FS.isFile(FS.stat(directory + '/' + name).mode));
    storage = {
      files,
      read: (name) => FS.readFile(directory + '/' + name),
      // Beside the old file, then in its place, as the programs write their own.
      write: (name, bytes) => {
        const path = directory + '/' + name;
        FS.writeFile(path + '.new', bytes);
        FS.rename(path + '.new', path);
        return storage.flush();
      },
      flush: () => new Promise((done) => { finished.push(done); soon(); }),
      clear: () => {
        for (const name of files()) FS.unlink(directory + '/' + name);
        return storage.flush();
      },
    };
    page.storage = storage;
    FS.syncfs(true, (error) => {
      if (error) storageFailed('Die gesicherten Dateien konnten nicht gelesen werden:', error);
      storageRead = true;
      // Only now: the files read back from the storage were written into the folder as well.
      const inside = (path) => typeof path === 'string' &&
          (path === directory || path.startsWith(directory + '/'));
      const close = FS.close;
      FS.close = (stream) => {
        const written = (stream.flags & 3) !== 0;  // opened for writing
        const result = close(stream);
        if (written && inside(stream.path)) soon();
        return result;
      };
      for (const name of ['rename', 'unlink']) {
        const operation = FS[name];
        FS[name] = (path, ...rest) => {
          const result = operation(path, ...rest);
          if (inside(path)) soon();
          return result;
        };
      }
      // The game's folder is where it keeps its files, unless it went elsewhere before (to
      // watch a recording in a folder of its own).
      if (FS.cwd() === '/') FS.chdir(directory);
      resolve();
    });
  }));

  // The files' panel (web/files_panel.js) lists them and reads files in.
  page.filesRead = () => storageRead;
  page.mountFiles = mountGameStorage;

  // The end: what the program wrote last (the farewell, or a run-time error's report) on the
  // page, with a way to start again.
  page.programEnds = (exitCode) => {
    page.ended = { exitCode, output: '' };
    if (audio !== null) audio.context.suspend().catch(() => {});
    letGoOfFiles();
    setTimeout(showEnd, 0);  // in case the runtime says nothing more
  };
  let endShown = false;
  function showEnd() {
    if (page.ended === null) page.ended = { exitCode: 0, output: '' };
    page.ended.output = output.join('\n');
    if (endShown) return;
    endShown = true;
    loadTheRest();
    endText.textContent = page.ended.output.trim() === '' ?
        'Das Programm ist beendet.' : page.ended.output;
    endPanel.hidden = false;
    document.getElementById('again').focus();
    wakeWaiters();
  }
  document.getElementById('again').addEventListener('click', () => location.reload());

  // The runtime ends the program by throwing its exit status through the waits that led there.
  window.addEventListener('unhandledrejection', (event) => {
    if (event.reason && event.reason.name === 'ExitStatus') event.preventDefault();
  });
  window.addEventListener('error', (event) => {
    if (event.error && event.error.name === 'ExitStatus') event.preventDefault();
  });

  const filesPanel = document.getElementById('files');
  filesPanel.addEventListener('toggle', () => { if (!filesPanel.open) focusGame(); });
})();
