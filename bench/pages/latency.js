// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// The least a page can do between a key and the screen: the arrow keys set
// what is held, and the next animation frame moves the game's box 5 px and
// draws it as the game draws it (a block from 5 px left of its x to 15 px
// right, on the ground band's rows).
"use strict";

const ctx = document.getElementById("canvas").getContext("2d", { alpha: false });
const held = { ArrowRight: false, ArrowLeft: false };
let x = 400;

for (const [type, down] of [["keydown", true], ["keyup", false]]) {
  window.addEventListener(type, function (event) {
    if (event.key in held) {
      held[event.key] = down;
      event.preventDefault();
    }
  });
}

function frame() {
  if (held.ArrowRight) {
    x += 5;
  } else if (held.ArrowLeft) {
    x -= 5;
  }
  ctx.fillStyle = "#000";
  ctx.fillRect(0, 0, 800, 600);
  ctx.fillStyle = "rgb(255, 0, 0)";
  ctx.fillRect(x - 5, 505, 20, 50);
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
document.getElementById("canvas").focus();
window.pageReady = true;
