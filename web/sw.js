// The site's service worker: keeps every file of the site for offline play,
// and adds the cross-origin isolation headers the game's threads need, so
// the site works from any static host.
"use strict";
const CACHE = "vantoro-@VERSION@";
const FILES = ["./", "index.html", "vantoro.js", "vantoro.wasm", "vantoro.data", "vantoro.worker.js",
               "manifest.webmanifest", "icons/icon-48.png", "icons/icon-72.png", "icons/icon-96.png",
               "icons/icon-144.png", "icons/icon-192.png", "icons/icon-512.png"];

self.addEventListener("install", (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (e) => {
  e.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith("vantoro-") && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

function isolated(response) {
  if (!response || response.status === 0 || response.type === "opaque") return response;
  const headers = new Headers(response.headers);
  headers.set("Cross-Origin-Opener-Policy", "same-origin");
  headers.set("Cross-Origin-Embedder-Policy", "require-corp");
  headers.set("Cross-Origin-Resource-Policy", "same-origin");
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

// The network first (a new build is seen at once), the cache when offline.
self.addEventListener("fetch", (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== "GET" || url.origin !== self.location.origin) return;
  e.respondWith(fetch(e.request).then((r) => {
    if (r.ok) { const copy = r.clone(); caches.open(CACHE).then((c) => c.put(e.request, copy)); }
    return isolated(r);
  }).catch(() => caches.match(e.request, { ignoreSearch: true }).then((r) => isolated(r) || Response.error())));
});
