// The files' panel of a game's page (Dateien): the game's files for download, files read in from
// the player's computer, and all of them cleared. Loaded after the first frame (web/game.js), whose
// `Module.page` keeps the files.
'use strict';

(function () {
  const page = Module.page;
  const filesPanel = document.getElementById('files');
  const fileList = document.getElementById('file-list');
  function listFiles() {
    fileList.replaceChildren();
    const names = page.storage ? page.storage.files() : [];
    if (names.length === 0) {
      const item = document.createElement('li');
      item.textContent = 'Noch keine Dateien.';
      fileList.append(item);
    }
    for (const name of names) {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.textContent = name;
      link.download = name;
      link.href = URL.createObjectURL(new Blob([page.storage.read(name)],
                                               { type: 'application/octet-stream' }));
      item.append(link);
      fileList.append(item);
    }
  }
  function showPanel() {
    listFiles();
    importButton.hidden = ownFiles().size === 0;
    if (!page.filesRead()) page.mountFiles().then(() => { if (filesPanel.open) listFiles(); });
  }
  filesPanel.addEventListener('toggle', () => { if (filesPanel.open) showPanel(); });

  // Files brought in, such as a PC's tables, speed and keys: only the game's own names (in any
  // case: DOS wrote them in capitals) and sizes. Each goes into the game's folder as a file
  // copied there would: the program reads it when it opens that file again (the tables before
  // they are shown, the speed before a game), at the latest at its next start.
  // The program names them (platform/web/page_files.h) once it runs: "name:bytes name:bytes".
  function ownFiles() {
    if (!Module.calledRun || !Module._WebOwnFiles) return new Map();
    const start = Module._WebOwnFiles();
    const end = Module.HEAPU8.indexOf(0, start);
    const text = new TextDecoder().decode(Module.HEAPU8.subarray(start, end));
    return new Map(text.split(' ').filter(Boolean)
        .map((entry) => [entry.split(':')[0], Number(entry.split(':')[1])]));
  }
  const importButton = document.getElementById('import-files');
  const importInput = document.getElementById('import-input');
  const importNote = document.getElementById('import-note');
  importButton.addEventListener('click', () => importInput.click());
  async function importFile(file) {
    const own = ownFiles();
    const name = file.name.toLowerCase();
    const size = own.get(name);
    if (size === undefined) {
      return `„${file.name}“ ist keine Datei dieses Spiels (nur ${[...own.keys()].join(', ')}).`;
    }
    if (file.size !== size) {
      return `„${file.name}“ hat ${file.size} Bytes statt ${size}: nicht eingelesen.`;
    }
    if (page.ended !== null) return `„${file.name}“: erst „Noch einmal starten“, dann einlesen.`;
    // Read from the storage first, unless another tab has the files.
    if (!page.filesRead() && !window.gameFiles.waiting) await page.mountFiles();
    if (!page.filesRead()) {
      return `„${file.name}“: die Dateien des Spiels sind noch nicht bereit (läuft es in einem anderen Tab?).`;
    }
    await page.storage.write(name, new Uint8Array(await file.arrayBuffer()));
    return `„${name}“ eingelesen: das Spiel nimmt die Datei, sobald es sie wieder liest.`;
  }
  importInput.addEventListener('change', async () => {
    const notes = [];
    for (const file of Array.from(importInput.files)) {
      try {
        notes.push(await importFile(file));
      } catch (error) {
        notes.push(`„${file.name}“ konnte nicht eingelesen werden: ${error.message || error}`);
      }
    }
    importInput.value = '';
    importNote.textContent = notes.join('\n');
    importNote.hidden = notes.length === 0;
    listFiles();
  });
  document.getElementById('clear-files').addEventListener('click', () => {
    if (!page.storage) return;
    if (!window.confirm('Alle Dateien dieses Spiels (Bestenlisten, Tempo, Tasten) löschen und ' +
                        'das Spiel neu starten?')) {
      return;
    }
    page.storage.clear().then(() => location.reload());
  });
  // Opened before this file was there.
  if (filesPanel.open) showPanel();
})();
