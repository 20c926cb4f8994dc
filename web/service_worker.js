// The site's service worker: it keeps one build of the site, all of it, so that the games play
// offline once a page has been visited, and a new build replaces the old one whole.
//
// `build` (put before this text by tools/finish_site.mjs) names every file of the build with
// its SHA-256 and the build's version. A new build is a new service worker: it fetches all its
// files into a cache of its own, checks each against its hash (a server changed half-way sends
// another build, which is refused and tried again at the next visit) and only then takes over
// and removes the older caches.
//
// Pages are asked from the network first, so that a new build is taken as soon as it is
// there; without an answer in time the kept page is shown. The other files carry their hash in
// their names and come from the cache, or from the network when a page of a newer build asks
// for them.
/* global build */
'use strict';

const kCachePrefix = 'games-';
const cacheName = kCachePrefix + build.version;
// A page that takes longer than this from the network comes from the cache, if it is there.
const kPageTimeoutMs = 4000;
const hashedName = /\.[0-9a-f]{10}\.[a-z0-9]+$/;

async function fetchChecked(cache, file) {
  const response = await fetch(new Request(file.name, { cache: 'no-cache' }));
  if (!response.ok) throw new Error(`${file.name}: ${response.status}`);
  const bytes = await response.clone().arrayBuffer();
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  const hex = Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
  if (hex !== file.sha256) throw new Error(`${file.name} is not of build ${build.version}`);
  await cache.put(file.name, response);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    await caches.delete(cacheName);  // what a failed attempt left
    const cache = await caches.open(cacheName);
    try {
      await Promise.all(build.files.map((file) => fetchChecked(cache, file)));
    } catch (error) {
      await caches.delete(cacheName);
      throw error;
    }
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(kCachePrefix) && name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The file of the site a request is for, as the build names it ('' for a file outside).
function siteFile(url) {
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return '';
  const name = url.pathname.slice(scope.pathname.length);
  return name === '' ? 'index.html' : decodeURIComponent(name);
}

async function kept(name) {
  const cache = await caches.open(cacheName);
  return cache.match(name);
}

async function networkFirst(request, name) {
  const fromNetwork = fetch(request);
  const timeout = new Promise((resolve) => { setTimeout(resolve, kPageTimeoutMs); });
  const first = await Promise.race([fromNetwork.catch(() => null), timeout]);
  if (first) return first;
  const fallback = await kept(name);
  if (fallback) return fallback;
  return fromNetwork;
}

async function cacheFirst(request, name) {
  return (await kept(name)) ?? fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const name = siteFile(new URL(request.url));
  if (name === '') return;
  event.respondWith(hashedName.test(name) ? cacheFirst(request, name) : networkFirst(request, name));
});
