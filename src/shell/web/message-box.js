// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// The game-over box: the game asks for it through the web platform file
// (Module.showMessageBox) and waits until the player dismisses it, by OK
// (a click or a tap), Return or Escape.
"use strict";

const box = document.getElementById("message-box");
let dismissShown = null;

export function showMessageBox(title, heading, text) {
  document.getElementById("message-box-title").textContent = title;
  document.getElementById("message-box-heading").textContent = heading;
  document.getElementById("message-box-text").textContent = text;
  return new Promise(function (resolve) {
    // Each way of dismissing the box ends the wait here, not in the
    // dialog's close event: Chromium drops that event in a page that was
    // frozen in the background and brought back, and the game would wait
    // for ever.
    function dismiss() {
      box.removeEventListener("keydown", onKey);
      box.removeEventListener("submit", dismiss);
      dismissShown = null;
      if (box.open) {
        box.close();
      }
      resolve();
    }
    // The keys are taken here, before the game's own keyboard handling
    // sees them.
    function onKey(event) {
      if (event.key === "Enter" || event.key === "Escape") {
        event.preventDefault();
        event.stopPropagation();
        dismiss();
      }
    }
    box.addEventListener("keydown", onKey);
    box.addEventListener("submit", dismiss); // OK
    dismissShown = dismiss;
    box.showModal();
    document.getElementById("message-box-ok").focus();
  });
}

// The game ends while its box is up when its display is lost: the box goes
// with it, as the desktop's does.
export function closeMessageBox() {
  if (dismissShown) {
    dismissShown();
  }
}
