// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// The fullscreen button: shown where the browser offers the Fullscreen API,
// it shows the game area, its controls and the status line fullscreen, and
// back. In fullscreen a browser takes Escape for itself; where Chromium's
// keyboard lock exists (only in a fullscreen the page asked for, never in
// an iframe), Escape still reaches the game, and holding it leaves
// fullscreen. Elsewhere Escape leaves fullscreen, and a second press ends
// the game.
"use strict";

export function setUpFullscreen(button, element) {
  if (!document.fullscreenEnabled || !element.requestFullscreen) {
    return; // an iPhone, or an iframe not allowed fullscreen
  }
  button.hidden = false;
  button.addEventListener("click", async function () {
    if (document.fullscreenElement) {
      await document.exitFullscreen().catch(function () {});
      return;
    }
    try {
      await element.requestFullscreen({ navigationUI: "hide" });
    } catch (error) {
      return;
    }
    if (navigator.keyboard && navigator.keyboard.lock) {
      navigator.keyboard.lock(["Escape"]).catch(function () {});
    }
  });
  document.addEventListener("fullscreenchange", function () {
    const full = document.fullscreenElement !== null;
    button.textContent = full ? "Leave fullscreen" : "Fullscreen";
    if (!full && navigator.keyboard && navigator.keyboard.unlock) {
      navigator.keyboard.unlock();
    }
  });
}
