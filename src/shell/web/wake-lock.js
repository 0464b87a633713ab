// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// Keeps the screen on while the game runs, where the browser offers a
// screen wake lock: a phone would otherwise dim in the middle of play. The
// browser drops the lock when the page is hidden; it is taken again when
// the page shows. Where there is none, or it is refused, nothing happens.
"use strict";

let wanted = false;
let lock = null;

// A frame may be denied the lock by its permissions policy; Chromium logs
// an error for every request there, so none is made.
function allowed() {
  const policy = document.permissionsPolicy || document.featurePolicy;
  return Boolean(navigator.wakeLock) &&
         (!policy || policy.allowsFeature("screen-wake-lock"));
}

async function take() {
  if (!wanted || lock || document.visibilityState !== "visible" || !allowed()) {
    return;
  }
  try {
    lock = await navigator.wakeLock.request("screen");
    lock.addEventListener("release", function () { lock = null; });
  } catch (error) {
    // refused (an iframe without the permission, a low battery): play on
  }
}

document.addEventListener("visibilitychange", take);

export function keepScreenOn() {
  wanted = true;
  take();
}

export function letScreenDim() {
  wanted = false;
  if (lock) {
    lock.release().catch(function () {});
  }
}
