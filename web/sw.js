'use strict';
// The page's service worker: it keeps the page, its libraries and the engine
// in a cache on the first load, so that the page loads and plays with no
// network, and it gives every answer the two headers that make the page
// cross-origin isolated, for the hosts that cannot send them.
//
// copy_page.sh fills in the build's file list and the cache's name, which is
// taken from the files' contents: a new build is a new worker with a cache of
// its own, and it takes over on the next load.
const CACHE = 'talvik-@CONTENT_HASH@';
const FILES = [/* @FILES@ */];

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(FILES))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(names.filter((n) => n.startsWith('talvik-') && n !== CACHE).map((n) => caches.delete(n))),
      )
      .then(() => self.clients.claim()),
  );
});

// The answer as it came, with the isolation headers added.
function isolated(response) {
  if (response.status === 0 || response.type === 'opaque') return response;
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  headers.set('Cross-Origin-Resource-Policy', 'same-origin');
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    (async () => {
      const cache = await caches.open(CACHE);
      const cached = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
      if (cached) return isolated(cached);
      return isolated(await fetch(request));
    })(),
  );
});
