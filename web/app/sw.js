// The page's service worker: after the first visit the game plays with no network, from a
// cache that holds one build's files and nothing else. The build writes its name and its files'
// digests over the marks below (cmake/WebPageApp.cmake), so every build is a new worker.
//
// A new build is fetched whole in the background, each file checked against its digest (a
// server caught half-way through a copy gives a build that never installs), and it waits: the
// page in front keeps playing its own build until the player takes the reload it offers. The
// game's files are asked for with their build's name (?v=), and each is answered only from that
// build's cache, so a page never runs one build's script with another's data.
'use strict';

const build = '@PAGE_BUILD@';
// [file, SHA-256] of each file of this build, relative to this worker ('./' is the page).
const files = @PAGE_FILES@;

const scope = new URL(self.registration.scope);
// Caches belong to the whole site: the page's folder is in the name, so two copies of the game
// in two folders keep to their own.
const cacheOf = (name) => `pebblecove-${name} ${scope.pathname}`;
const ownCache = cacheOf(build);
const names = new Set(files.map(([file]) => file));

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

async function fetchChecked([file, digest]) {
  const response = await fetch(new Request(new URL(file, scope), { cache: 'no-store' }));
  if (!response.ok) throw new Error(`${file}: the server answered ${response.status}`);
  const body = await response.arrayBuffer();
  if (hex(await crypto.subtle.digest('SHA-256', body)) !== digest) {
    throw new Error(`${file} on the server is not build ${build}'s`);
  }
  const headers = new Headers();
  // The game's code is compiled while it streams in only when it comes as application/wasm, which
  // not every server says: the kept copy says it whatever the server did.
  const type = file.endsWith('.wasm') ? 'application/wasm'
                                      : response.headers.get('Content-Type') || 'application/octet-stream';
  headers.set('Content-Type', type);
  return [file, new Response(body, { headers })];
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    // Everything is fetched and checked before any of it is kept: a cache holds a whole build.
    const fetched = await Promise.all(files.map(fetchChecked));
    await caches.delete(ownCache);
    const cache = await caches.open(ownCache);
    await Promise.all(fetched.map(([file, response]) => cache.put(new URL(file, scope), response)));
  })());
});

// Only once the player took the reload (or on the first visit, with nothing before it).
self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('pebblecove-') && name.endsWith(` ${scope.pathname}`) && name !== ownCache) {
        await caches.delete(name);
      }
    }
  })());
});

self.addEventListener('message', (event) => {
  if (event.data && event.data.type === 'take-over') self.skipWaiting();
});

async function answer(request, key, wanted) {
  const kept = await caches.match(key, { cacheName: cacheOf(wanted) });
  return kept || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const file = url.pathname.slice(scope.pathname.length);
  if (request.mode === 'navigate') {
    // The page, whatever flags its address carries: this worker's own build.
    if (file !== '' && file !== 'index.html') return;
    event.respondWith(answer(request, new URL('./', scope).href, build));
  } else if (names.has(file)) {
    // A file asked for by a page of another build comes from that build's cache while it is
    // kept, otherwise from the server; never from this one's.
    const wanted = url.searchParams.get('v') || build;
    event.respondWith(answer(request, new URL(file, scope).href, wanted));
  }
});
