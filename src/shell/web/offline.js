// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// Play without a network. The service worker (service-worker.js) keeps the
// folder's files in a cache named for the build. It is registered once the
// game has loaded, so that its first caching never competes with the
// page's own downloads on a slow link. A new build, found when the browser
// checks the worker on a later visit, takes over while the page has not
// started the game yet: the page then loads again, all of it from the new
// build. Found during play, it takes over at the next load (Play again).
"use strict";

// The browser's service workers, or null where the page may have none: not
// a secure context, or a frame sandboxed without allow-same-origin (an
// opaque origin, where Chromium throws on reading the property and Firefox
// logs an error for every call).
function serviceWorkers() {
  if (!window.isSecureContext || self.origin === "null") {
    return null;
  }
  try {
    return navigator.serviceWorker || null;
  } catch (error) {
    return null;
  }
}

// DOWNLOADS are the page's own downloads, [name, response] each, handed to
// the worker through a cache of its folder, so that it need not fetch them
// again: WebKit's worker never finds them in the browser's cache.
export async function keepForOffline(downloads) {
  const workers = serviceWorkers();
  if (!workers) {
    return;
  }
  if (workers.controller) {
    return; // this load came from the worker's cache; a new build fetches its own
  }
  const folder = new URL("./", location.href).href;
  try {
    const handed = await caches.open("dunmarrow " + folder + " downloads");
    await Promise.all(downloads.map(function ([name, response]) {
      return handed.put(name, response);
    }));
  } catch (error) {
    // no room, or no caches: the worker fetches them itself
  }
  workers.register("service-worker.js").catch(function () {
    // no worker (a private window, storage off): the page plays online
  });
}

export function takeNewBuilds(beforePlay) {
  const workers = serviceWorkers();
  if (!workers) {
    return;
  }
  // The worker this load came from, if any. A first worker that claims the
  // page while it loads can be its controller already when this runs, with
  // its controllerchange still to come: that is no new build, and the page
  // came from the network.
  const loadedFrom = workers.controller;
  let reloading = false;
  workers.addEventListener("controllerchange", function () {
    // What this page loaded came from the old build's cache.
    const newBuild = loadedFrom !== null && workers.controller !== loadedFrom;
    if (newBuild && beforePlay() && !reloading) {
      reloading = true;
      location.reload();
    }
  });
  workers.getRegistration().then(function (registration) {
    if (!registration) {
      return;
    }
    function offer(worker) {
      if (worker && beforePlay()) {
        worker.postMessage("take-over");
      }
    }
    offer(registration.waiting);
    registration.addEventListener("updatefound", function () {
      const worker = registration.installing;
      worker.addEventListener("statechange", function () {
        if (worker.state === "installed") {
          offer(worker);
        }
      });
    });
  }).catch(function () {});
}
