// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// The service worker: it keeps the game's folder in a cache named for the
// build, so that a player who has loaded the page once plays with no
// network. A new build is a new worker (its BUILD differs) with a cache of
// its own, filled with every file the game needs before it takes over; the
// old build's cache is then deleted, so the page, the .js and the .wasm
// always come from one build. offline.js registers it and says when a new one may take over.
"use strict";

// Written by scripts/stamp-service-worker when the folder is made: a digest
// of every other file of the folder, and each file's name with the first
// 16 hex digits of the SHA-256 of its bytes.
const BUILD = "unstamped";
const FILES = {};

// Named for the folder too: a portal may serve two copies on one origin.
const PREFIX = "dunmarrow " + self.registration.scope + " ";
const CACHE = PREFIX + BUILD;

// What the game runs without (the manifest, the icons, the notices): one
// the server does not give does not keep the game from playing offline.
function optional(name) {
  return !/\.(html|css|js|gz|ttf)$/.test(name);
}

// The notices and the licences, for reading: kept the first time a player
// opens one, not downloaded by every player.
function forReading(name) {
  return /\.txt$/.test(name);
}

async function digestOf(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(digest, function (byte) { return byte.toString(16).padStart(2, "0"); })
      .join("").slice(0, 16);
}

// What the page hands over of its own downloads (offline.js).
const DOWNLOADS = PREFIX + "downloads";

// The page has just downloaded the game: a file it handed over, or the
// browser's cache holds, with this build's bytes is kept from there, not
// fetched again. Any other (an older build's, or one not had) is
// revalidated with the server.
async function keep(cache, path, digest) {
  const handed = await caches.open(DOWNLOADS).then(function (downloads) {
    return downloads.match(path);
  });
  const cached = handed ||
      await fetch(path, { cache: "force-cache" }).catch(function () { return null; });
  if (cached && cached.ok && await digestOf(await cached.clone().arrayBuffer()) === digest) {
    return cache.put(path, cached);
  }
  const fresh = await fetch(path, { cache: "no-cache" });
  if (!fresh.ok) {
    throw new Error(path + ": HTTP " + fresh.status);
  }
  return cache.put(path, fresh);
}

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    const files = Object.entries(FILES).concat([["./", FILES["index.html"]]]);
    return Promise.all(files.filter(function ([path]) {
      return !forReading(path);
    }).map(function ([path, digest]) {
      const kept = keep(cache, path, digest);
      return optional(path) ? kept.catch(function () {}) : kept;
    }));
  }).finally(function () {
    return caches.delete(DOWNLOADS);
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
  const folder = new URL(self.registration.scope).pathname;
  const path = new URL(request.url).pathname.slice(folder.length);
  event.respondWith(caches.open(CACHE).then(async function (cache) {
    const found = await cache.match(request, { ignoreSearch: true });
    if (found) {
      return found;
    }
    const response = await fetch(request);
    if (response.ok && forReading(path) && path in FILES) {
      await cache.put(path, response.clone());
    }
    return response;
  }));
});
