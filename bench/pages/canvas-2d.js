// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// The game's picture drawn by hand with Canvas 2D, one frame per animation
// frame: what drawing it costs a browser at the least.
"use strict";

import {
  HEIGHT, WIDTH, blocks, loadFont, newScene, scoreLine, showAtTheGamesSize, step,
} from "./picture.js";

const ctx = document.getElementById("canvas").getContext("2d", { alpha: false });
const scene = newScene();
showAtTheGamesSize(ctx.canvas);
ctx.font = await loadFont();
ctx.textAlign = "right";
ctx.textBaseline = "top";

function frame() {
  step(scene);
  ctx.fillStyle = "#000";
  ctx.fillRect(0, 0, WIDTH, HEIGHT);
  ctx.fillStyle = "rgb(225, 0, 0)";
  for (const [text, right] of scoreLine(scene)) {
    ctx.fillText(text, right, 30);
  }
  for (const [left, top, width, height, [r, g, b]] of blocks(scene)) {
    ctx.fillStyle = `rgb(${r}, ${g}, ${b})`;
    ctx.fillRect(left, top, width, height);
  }
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
window.pageReady = true;
