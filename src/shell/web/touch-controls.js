// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// The touch controls, shown by the style sheet where the main pointer is a
// finger. Left and Right act as the arrow keys while a finger is on them;
// End acts as Escape, pressed and let go when the finger lifts, so it ends
// the game as the key does. Every finger is its own: a button is held while
// any finger is on it. A finger that slides off a button, or a touch the
// browser cancels, lets it go (and End then does nothing).
//
// The buttons press and release the keys the keyboard would: the events
// are sent where the game listens for keys (the window), and the game takes
// each key from the event's code, as it does for a real keyboard. So the
// game's own rules for held keys apply unchanged: both arrows held move the
// box right, a key is seen only by the ticks it is held through.
"use strict";

const KEYS = {
  "control-left": { key: "ArrowLeft", code: "ArrowLeft", keyCode: 37 },
  "control-right": { key: "ArrowRight", code: "ArrowRight", keyCode: 39 },
  "control-end": { key: "Escape", code: "Escape", keyCode: 27 },
};

function sendKey(type, key) {
  window.dispatchEvent(new KeyboardEvent(type, {
    key: key.key, code: key.code, keyCode: key.keyCode, which: key.keyCode,
    bubbles: true, cancelable: true,
  }));
}

function setUpButton(button, key, onLift) {
  const fingers = new Set();

  function press(event) {
    event.preventDefault();
    // A touch captures its pointer to the button it began on; released,
    // the button hears when the finger slides off it.
    if (button.hasPointerCapture(event.pointerId)) {
      button.releasePointerCapture(event.pointerId);
    }
    if (fingers.size === 0) {
      button.classList.add("held");
      if (!onLift) {
        sendKey("keydown", key);
      }
    }
    fingers.add(event.pointerId);
  }

  function letGo(event, lifted) {
    if (!fingers.delete(event.pointerId) || fingers.size > 0) {
      return;
    }
    button.classList.remove("held");
    if (!onLift) {
      sendKey("keyup", key);
    } else if (lifted) {
      sendKey("keydown", key);
      sendKey("keyup", key);
    }
  }

  button.addEventListener("pointerdown", press);
  button.addEventListener("pointerup", function (event) { letGo(event, true); });
  button.addEventListener("pointercancel", function (event) { letGo(event, false); });
  button.addEventListener("pointerleave", function (event) { letGo(event, false); });
}

export function setUpTouchControls() {
  for (const [id, key] of Object.entries(KEYS)) {
    setUpButton(document.getElementById(id), key, id === "control-end");
  }
}
