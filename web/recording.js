// Recordings on a game's page: every run is recorded, and once the program has ended the page
// offers the recording for download; a recording the player picks, or drops on the page, is
// watched instead: the page starts again and plays it at its pace (Esc stops watching). The
// program's side is platform/web/web_recording.cpp; it reaches this file through `Module.page`.
'use strict';

(function () {
  const page = window.Module.page;
  const game = page.game;
  // The recording to watch waits here over the reload that starts the program again.
  const waitingKey = `${game}-recording-to-watch`;

  // The control lies in the files' panel, which opens over the page: the stage keeps its size.
  const watchControl = document.createElement('label');
  watchControl.className = 'watch';
  watchControl.append('Eine Aufzeichnung ansehen (oder auf die Seite ziehen): ');
  const picker = document.createElement('input');
  picker.type = 'file';
  picker.accept = '.rec,text/plain';
  picker.id = 'recording-file';
  watchControl.append(picker);
  const watchingNote = document.createElement('p');
  watchingNote.className = 'note';
  watchingNote.id = 'watching-note';
  watchingNote.setAttribute('role', 'status');
  watchingNote.hidden = true;
  watchingNote.textContent = 'Eine Aufzeichnung läuft; Tasten erreichen das Spiel nicht, Esc beendet sie.';
  document.querySelector('.files-panel').append(watchControl);
  const header = document.querySelector('body.game header');
  header.insertBefore(watchingNote, document.getElementById('fullscreen'));

  const offer = document.createElement('a');
  offer.id = 'recording-download';
  offer.hidden = true;
  offer.textContent = 'Aufzeichnung dieses Spiels herunterladen';
  const endPanel = document.getElementById('end');
  endPanel.insertBefore(offer, document.getElementById('again'));

  function watch(file) {
    if (!file) return;
    file.text().then((text) => {
      try {
        sessionStorage.setItem(waitingKey, text);
      } catch (error) {
        window.alert('Der Browser hält die Aufzeichnung nicht fest: ' + error);
        return;
      }
      location.reload();
    }, (error) => window.alert('Die Datei lässt sich nicht lesen: ' + error));
  }
  picker.addEventListener('change', () => watch(picker.files[0]));
  window.addEventListener('dragover', (event) => {
    if (event.dataTransfer && Array.from(event.dataTransfer.types).includes('Files')) {
      event.preventDefault();
    }
  });
  window.addEventListener('drop', (event) => {
    const file = event.dataTransfer && event.dataTransfer.files[0];
    if (!file) return;
    event.preventDefault();
    watch(file);
  });

  // Taken at once, while the program's code loads; the program asks at its start: true when it
  // is to watch the recording, now at `path`. One waits only after the reload that watch() asks
  // for: a page opened otherwise does not wait for the browser to fetch the tab's storage.
  let toWatch = null;
  const navigation = performance.getEntriesByType('navigation')[0];
  if (!navigation || navigation.type === 'reload') {
    try {
      toWatch = sessionStorage.getItem(waitingKey);
      sessionStorage.removeItem(waitingKey);  // a reload afterwards plays again
    } catch (error) {
      toWatch = null;
    }
  }
  page.recordingToWatch = (path, FS) => {
    const text = toWatch;
    toWatch = null;
    if (text === null) return false;
    FS.writeFile(path, text);
    watchingNote.hidden = false;
    page.watching = true;
    return true;
  };

  let recorded = null;
  page.recordingStarts = (path, FS) => { recorded = { path, FS }; };

  // Complete once the program has ended: it writes the last lines before the page hears of it.
  const programEnds = page.programEnds;
  page.programEnds = (exitCode) => {
    programEnds(exitCode);
    watchingNote.hidden = true;
    if (recorded === null) return;
    let bytes = null;
    try {
      bytes = recorded.FS.readFile(recorded.path);
    } catch (error) {
      console.error('Die Aufzeichnung fehlt:', error);
      return;
    }
    const stamp = new Date().toISOString().slice(0, 19).replace(/[-:]/g, '').replace('T', '-');
    offer.download = `${game}-${stamp}.rec`;
    offer.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
    offer.hidden = false;
  };
})();
