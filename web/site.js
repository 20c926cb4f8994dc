// Every page of the site registers the service worker (service_worker.js), which keeps the
// whole site for playing offline: the start page once it has loaded, a game's page once its
// first frame is shown (game.js loads this file then), so that the worker's downloads never
// hold a page back.
'use strict';

if ('serviceWorker' in navigator) {
  const register = () => {
    navigator.serviceWorker.register('service_worker.js').catch((error) => {
      console.warn('Ohne Offline-Speicher:', error);
    });
  };
  if (document.readyState === 'complete') register();
  else window.addEventListener('load', register);
}
