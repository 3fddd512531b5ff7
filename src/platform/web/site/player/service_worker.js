// Keeps the page and the program for playing offline: what the site is made of is kept at the
// first visit, then answered from the cache, and a newer copy taken when the network gives one.
// The sound set's patches and the second face are kept as the program fetches them, so a tune
// heard once plays offline too. It lies at the site's top (the build copies it there), so that it
// serves the game's frame too.

const CACHE = 'twd3-site-v1';
const SITE = [
  './', 'index.html', 'page.js', 'page.css', 'twd3.js', 'twd3.wasm', 'twd3.data',
  'on_demand.json',
  'player/', 'player/index.html', 'player/player.css', 'player/player.js', 'player/blob_fs.js',
  'player/chosen_game.js', 'player/exit_message.js', 'player/game_frame.js', 'player/page_text.js',
  'player/recent_games.js', 'player/save_store.js', 'player/single_instance.js', 'player/touch.js',
  'player/zip.js', 'player/manifest.webmanifest', 'player/icon.svg',
];

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // One missing file (a build without the window) must not keep the rest out.
    await Promise.all(SITE.map((path) => cache.add(new Request(path, { cache: 'reload' })).catch(() => {})));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) if (name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  // The chosen files' slices are blob: URLs and range requests: never cached.
  if (request.headers.has('range')) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(request, { ignoreSearch: true });
    const fresh = fetch(request).then((answer) => {
      if (answer.ok) cache.put(request, answer.clone());
      return answer;
    });
    if (kept) {
      event.waitUntil(fresh.catch(() => {}));
      return kept;
    }
    return fresh;
  })());
});
