// The game's service worker: after the first visit every file of the page is in a cache of this build, so
// the game starts with the network gone. Each build has a cache of its own ("lanehold-" and a digest of
// its files, written in below when the page is built); when a new build's worker takes over, it deletes
// every older one. The save is in IndexedDB, which nothing here touches.
const CACHE = 'lanehold-@BUILD@';
const FILES = @FILES@;

self.addEventListener('install', (event) => {
  // A new build takes over at once: the running page keeps the files it loaded, its next start the new ones.
  // Past any HTTP cache: the files must be this build's.
  const fresh = FILES.map((f) => new Request(f, { cache: 'reload' }));
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(fresh)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('lanehold-') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The page's own files from the cache (the page itself for any navigation in scope); anything else, and a
// file the cache lacks, from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  const key = request.mode === 'navigate' ? new URL('index.html', self.registration.scope).href : request;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(key, { ignoreSearch: true }))
    .then((hit) => hit || fetch(request)));
});
