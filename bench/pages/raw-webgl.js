// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// The game's picture drawn by hand with WebGL, one frame per animation
// frame: the blocks in one draw, the score line from a texture made only
// when the score changes.
"use strict";

import {
  HEIGHT, WIDTH, blocks, loadFont, newScene, scoreLine, showAtTheGamesSize, step,
} from "./picture.js";

const gl = document.getElementById("canvas").getContext("webgl", { alpha: false, antialias: false });
const scene = newScene();
showAtTheGamesSize(gl.canvas);
const font = await loadFont();

function program(vertex, fragment) {
  const made = gl.createProgram();
  for (const [type, source] of [[gl.VERTEX_SHADER, vertex], [gl.FRAGMENT_SHADER, fragment]]) {
    const shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    gl.attachShader(made, shader);
  }
  gl.linkProgram(made);
  return made;
}

const TO_CLIP = "vec4 clip(vec2 p) { return vec4(p.x / 400.0 - 1.0, 1.0 - p.y / 300.0, 0, 1); }\n";
const solid = program(TO_CLIP + `attribute vec2 at; attribute vec3 colour; varying vec3 c;
  void main() { gl_Position = clip(at); c = colour; }`,
  "precision mediump float; varying vec3 c; void main() { gl_FragColor = vec4(c, 1); }");
const textured = program(TO_CLIP + `attribute vec2 at; varying vec2 uv;
  void main() { gl_Position = clip(at); uv = at / vec2(800.0, 100.0); }`,
  `precision mediump float; uniform sampler2D text; varying vec2 uv;
  void main() { gl_FragColor = texture2D(text, uv); }`);

const vertices = gl.createBuffer();
const texture = gl.createTexture();
gl.bindTexture(gl.TEXTURE_2D, texture);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
const text = document.createElement("canvas").getContext("2d");
text.canvas.width = WIDTH;
text.canvas.height = 100;
let textShown = null;

function uploadScoreLine() {
  const lines = scoreLine(scene);
  const key = lines.map(([line]) => line).join("|");
  if (key === textShown) {
    return;
  }
  textShown = key;
  text.clearRect(0, 0, WIDTH, 100);
  text.font = font;
  text.textAlign = "right";
  text.textBaseline = "top";
  text.fillStyle = "rgb(225, 0, 0)";
  for (const [line, right] of lines) {
    text.fillText(line, right, 30);
  }
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, text.canvas);
}

function draw(prog, data, stride, attributes) {
  gl.useProgram(prog);
  gl.bindBuffer(gl.ARRAY_BUFFER, vertices);
  gl.bufferData(gl.ARRAY_BUFFER, data, gl.STREAM_DRAW);
  for (const [name, size, offset] of attributes) {
    const at = gl.getAttribLocation(prog, name);
    gl.enableVertexAttribArray(at);
    gl.vertexAttribPointer(at, size, gl.FLOAT, false, stride * 4, offset * 4);
  }
  gl.drawArrays(gl.TRIANGLES, 0, data.length / stride);
}

function frame() {
  step(scene);
  uploadScoreLine();
  gl.viewport(0, 0, WIDTH, HEIGHT);
  gl.clearColor(0, 0, 0, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  gl.enable(gl.BLEND);
  gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
  draw(textured, new Float32Array([0, 0, 800, 0, 800, 100, 0, 0, 800, 100, 0, 100]), 2,
       [["at", 2, 0]]);
  const data = [];
  for (const [x, y, w, h, [r, g, b]] of blocks(scene)) {
    for (const [px, py] of [[x, y], [x + w, y], [x + w, y + h], [x, y], [x + w, y + h], [x, y + h]]) {
      data.push(px, py, r / 255, g / 255, b / 255);
    }
  }
  draw(solid, new Float32Array(data), 5, [["at", 2, 0], ["colour", 3, 2]]);
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
window.pageReady = true;
