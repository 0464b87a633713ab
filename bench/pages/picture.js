// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// The game's picture, as the hand-written pages draw it: the ground band,
// the box going right and wrapping, ten drops falling and the score line,
// moved on by one step per animation frame, as the game moves by a tick.
"use strict";

export const WIDTH = 800;
export const HEIGHT = 600;

export function newScene() {
  const drops = [];
  for (let i = 0; i < 10; i++) {
    drops.push({ x: 40 + 80 * i, y: -30 * i, speed: 3 + (i % 3) });
  }
  return { boxX: 400, score: 0, drops: drops };
}

export function step(scene) {
  scene.boxX = (scene.boxX + 5) % WIDTH;
  for (const drop of scene.drops) {
    drop.y += drop.speed;
    if (drop.y > HEIGHT) {
      drop.y = 0;
      scene.score++;
    }
  }
}

// [left, top, width, height, [r, g, b]] of each block, in drawing order.
export function blocks(scene) {
  const list = [[-50, 555, 905, 90, [0, 255, 0]], [scene.boxX - 5, 505, 20, 50, [255, 0, 0]]];
  for (const drop of scene.drops) {
    list.push([drop.x - 5, drop.y - 5, 10, 10, [0, 0, 255]]);
  }
  return list;
}

export function scoreLine(scene) {
  return [["Score : " + scene.score, 215], ["Level : 1", 700]];
}

// The canvas is shown at the size the game's page shows its canvas at in
// the same window (?width=&height=, in CSS pixels): scaling it is part of
// what drawing the picture costs.
export function showAtTheGamesSize(canvas) {
  const asked = new URLSearchParams(location.search);
  if (asked.has("width") && asked.has("height")) {
    canvas.style.width = asked.get("width") + "px";
    canvas.style.height = asked.get("height") + "px";
  }
}

export async function loadFont() {
  const font = new FontFace("Advert", "url(Advert-Regular.ttf)");
  document.fonts.add(await font.load());
  return "40px Advert";
}
