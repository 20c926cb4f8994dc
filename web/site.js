// Every page of the site: once it has loaded, the service worker (service_worker.js) is
// registered, which keeps the whole site for playing offline. It starts only after the load,
// so that its downloads never hold back a game's first frame.
'use strict';

if ('serviceWorker' in navigator) {
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('service_worker.js').catch((error) => {
      console.warn('Ohne Offline-Speicher:', error);
    });
  });
}
