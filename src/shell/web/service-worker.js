// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// The service worker: it keeps the game's folder in a cache named for the
// build, so that a player who has loaded the page once plays with no
// network. A new build is a new worker (its BUILD differs) with a cache of
// its own, filled whole before it takes over; the old build's cache is
// then deleted, so the page, the .js and the .wasm always come from one
// build. offline.js registers it and says when a new one may take over.
"use strict";

// Written by scripts/stamp-service-worker when the folder is made: a digest
// of every other file of the folder, and their names.
const BUILD = "unstamped";
const FILES = [];

// Named for the folder too: a portal may serve two copies on one origin.
const PREFIX = "dunmarrow " + self.registration.scope + " ";
const CACHE = PREFIX + BUILD;

self.addEventListener("install", function (event) {
  // Revalidated, not taken from the browser's cache, which may hold an
  // older build's files.
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(["./"].concat(FILES).map(function (name) {
      return new Request(name, { cache: "no-cache" });
    }));
  }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.startsWith(PREFIX) && name !== CACHE;
    }).map(function (name) {
      return caches.delete(name);
    }));
  }).then(function () {
    return self.clients.claim();
  }));
});

self.addEventListener("message", function (event) {
  if (event.data === "take-over") {
    self.skipWaiting();
  }
});

self.addEventListener("fetch", function (event) {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) {
    return;
  }
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(request, { ignoreSearch: true });
  }).then(function (found) {
    return found || fetch(request);
  }));
});
