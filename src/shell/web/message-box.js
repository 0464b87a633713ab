// The game-over box: the game asks for it through the web platform file
// (Module.showMessageBox) and waits until the player dismisses it, by OK
// (a click or a tap), Return or Escape.
"use strict";

const box = document.getElementById("message-box");

export function showMessageBox(title, heading, text) {
  document.getElementById("message-box-title").textContent = title;
  document.getElementById("message-box-heading").textContent = heading;
  document.getElementById("message-box-text").textContent = text;
  return new Promise(function (resolve) {
    // The keys are taken here, before the game's own keyboard handling
    // sees them.
    function onKey(event) {
      if (event.key === "Enter" || event.key === "Escape") {
        event.preventDefault();
        event.stopPropagation();
        box.close();
      }
    }
    box.addEventListener("keydown", onKey);
    box.addEventListener("close", function () {
      box.removeEventListener("keydown", onKey);
      resolve();
    }, { once: true });
    box.showModal();
    document.getElementById("message-box-ok").focus();
  });
}

// The game ends while its box is up when its display is lost: the box goes
// with it, as the desktop's does.
export function closeMessageBox() {
  if (box.open) {
    box.close();
  }
}
