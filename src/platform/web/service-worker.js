// The game offline, once its page was opened: this worker keeps every file of the zip in a
// cache named after the build, and serves them from there when the network cannot.
// packaging/web/make_zip.py fills in the build's content hash and the zip's files. A new
// version served makes a new worker (its text differs by the hash), which the browser
// installs beside the old one; it takes over at once and drops the old version's cache.
'use strict';
const BUILD = '@BUILD@';
const FILES = @FILES@;
const CACHE = 'plumadrift-' + BUILD;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES))
                      .then(() => self.skipWaiting()));
});

function isOldVersion(name) {
  return name.startsWith('plumadrift-') && name !== CACHE;
}

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((names) => Promise.all(names.filter(isOldVersion)
                                                       .map((name) => caches.delete(name))))
                      .then(() => self.clients.claim()));
});

// The page itself from the network first, so that a new version is seen as soon as it is
// served; the kept page when the network fails. Everything else the page names carries the
// build's hash or belongs to it, so the kept copy is the right one.
function fromNetworkFirst(request) {
  return fetch(request).catch(() => caches.open(CACHE).then(
      (cache) => cache.match(new URL('index.html', self.registration.scope).href)));
}

function fromCacheFirst(request) {
  return caches.open(CACHE).then((cache) => cache.match(request, {ignoreSearch: true}))
      .then((kept) => kept || fetch(request));
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) {
    return;
  }
  event.respondWith(request.mode === 'navigate' ? fromNetworkFirst(request)
                                                : fromCacheFirst(request));
});
