// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// How the game draws, and how each frame it flips reaches the canvas the
// player sees. The game draws the next frame's score line right after each
// flip, so the shown canvas must only ever take whole flipped frames.
//
// - "webgl": the library draws with WebGL into an off-screen canvas and
//   each flip hands the frame over to the shown canvas whole, without a
//   copy. Chosen where the browser draws WebGL on a GPU and can hand frames
//   over.
// - "memory": the library draws in memory and its flip puts the frame into
//   the shown canvas. Chosen everywhere else: where the browser gives no
//   WebGL, or draws it in software (no GPU), this costs far less; where an
//   OffscreenCanvas has no WebGL, each WebGL frame would be copied.
//
// ?drawing=memory or ?drawing=webgl in the page's address picks one; asked
// for where an OffscreenCanvas has no WebGL, "webgl" draws into a hidden
// canvas and each flip copies the frame.
"use strict";

function webglDrawsOnAGpu() {
  // A browser calls WebGL drawn in software a major performance caveat,
  // and then gives no context for this.
  const gl = document.createElement("canvas")
    .getContext("webgl", { failIfMajorPerformanceCaveat: true });
  if (gl === null) {
    return false;
  }
  const info = gl.getExtension("WEBGL_debug_renderer_info");
  const renderer = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : "";
  const lose = gl.getExtension("WEBGL_lose_context");
  if (lose) {
    lose.loseContext(); // the probe's context is not kept
  }
  return !/swiftshader|llvmpipe|softpipe|software/i.test(renderer);
}

function offscreenWebgl() {
  if (typeof OffscreenCanvas !== "function") {
    return false;
  }
  const gl = new OffscreenCanvas(1, 1).getContext("webgl");
  const lose = gl && gl.getExtension("WEBGL_lose_context");
  if (lose) {
    lose.loseContext();
  }
  return gl !== null;
}

// What the runtime's Module needs: the canvas the game draws into, how it
// draws (read by the game as it makes its display) and, where a flip must
// bring the frame to the shown canvas, presentFrame.
export function chooseDrawing(shown, hidden) {
  const asked = new URLSearchParams(location.search).get("drawing");
  const handsOver = offscreenWebgl();
  const drawing = ["memory", "webgl"].includes(asked) ? asked :
                  handsOver && webglDrawsOnAGpu() ? "webgl" : "memory";
  if (drawing === "memory") {
    return { drawing: drawing, canvas: shown };
  }
  if (handsOver) {
    const offscreen = new OffscreenCanvas(shown.width, shown.height);
    // SDL sets the pointer's cursor on the canvas the game draws into; the
    // pointer is over the one shown.
    offscreen.style = shown.style;
    const renderer = shown.getContext("bitmaprenderer");
    return {
      drawing: drawing,
      canvas: offscreen,
      presentFrame: function () {
        renderer.transferFromImageBitmap(offscreen.transferToImageBitmap());
      },
    };
  }
  // A canvas's WebGL frame lasts only until the page next yields unless its
  // context preserves it, and the game yields between a frame's score line
  // and its shapes, waiting for the tick (WebKit did lose the score line).
  // The context is made here, with what the game draws with, for the game.
  hidden.getContext("webgl", { preserveDrawingBuffer: true, alpha: false, antialias: false });
  const frame = shown.getContext("2d");
  return {
    drawing: drawing,
    canvas: hidden,
    presentFrame: function () { frame.drawImage(hidden, 0, 0); },
  };
}
