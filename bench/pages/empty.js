// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// An animation-frame loop that draws nothing: what a browser costs by
// itself while a page asks for every frame.
"use strict";

function frame() {
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
window.pageReady = true;
