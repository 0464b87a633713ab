// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// The page around the game. It loads the runtime (dunmarrow.js and its
// .wasm) and the font side by side, all three gzipped, then waits at its
// start gate; the first key, click or tap starts main, with the keyboard
// focus on the game. It shows each frame the game flips and every line the
// game writes, owns the game-over box, records the exit status and offers
// a new game. The body's data-state tells where it is: loading, waiting,
// running, ended or failed (the game's files could not be loaded).
"use strict";

import { chooseDrawing } from "./drawing.js";
import { setUpFullscreen } from "./fullscreen.js";
import { closeMessageBox, showMessageBox } from "./message-box.js";
import { keepForOffline, takeNewBuilds } from "./offline.js";
import { setUpTouchControls } from "./touch-controls.js";
import { unpacked } from "./unpack.js";
import { keepScreenOn, letScreenDim } from "./wake-lock.js";

const FONT = "Advert-Regular.ttf"; // where the game looks for it
const FONT_FILE = FONT + ".gz"; // as the folder holds it
const TEXTS = {
  waiting: "Ready: press a key, click or tap to start.",
  running: "Playing: Left and Right move the box, Escape ends the game.",
  runningByTouch: "Playing: ◀ and ▶ move the box, End ends the game.",
  failed: "The game could not be loaded: its files are missing or damaged. " +
          "Reloading the page, or uploading the game's folder again, may help.",
};

const body = document.body;
const status = document.getElementById("state");
const consoleArea = document.getElementById("console");
const shown = document.getElementById("canvas");
const drawn = document.getElementById("game-gl");
const gate = document.getElementById("gate");
const playAgain = document.getElementById("play-again");

function enter(state, text) {
  body.dataset.state = state;
  status.textContent = text || TEXTS[state];
}

function beforePlay() {
  return ["loading", "waiting", "failed"].includes(body.dataset.state);
}

// What the game writes goes to the console area, and to the browser's
// console as a plain log line, where a developer looks first.
function write(line) {
  consoleArea.textContent += line + "\n";
  consoleArea.scrollTop = consoleArea.scrollHeight;
  console.log(line);
}

// Once failed, the page starts nothing. The runtime's own words about it
// are in the console area.
function fail(error, text) {
  if (beforePlay()) {
    gate.hidden = true;
    enter("failed", text);
  }
}

// A download that stops (a server or a link that hangs) fails the page
// after this many seconds without a byte of the runtime or the font. They
// are counted in ticks of a timer, which a tab frozen in the background
// does not run, so a tab left there while loading is not failed for that;
// once all three are in, compiling and starting take what they take.
const STALLED_AFTER = 20;
let secondsWithoutBytes = 0;
let downloadsLeft = 3;
function arrived(finished) {
  secondsWithoutBytes = 0;
  if (finished && --downloadsLeft === 0) {
    clearInterval(stallWatch);
  }
}
const stallWatch = setInterval(function () {
  if (body.dataset.state !== "loading") {
    clearInterval(stallWatch);
  } else if (++secondsWithoutBytes >= STALLED_AFTER) {
    fail(null, "The game's files stopped arriving, " + STALLED_AFTER + " s ago. " +
               "Reloading the page may help.");
  }
}, 1000);

// The font's bytes, inflated, or null. A folder without the font plays as
// a desktop folder without it does: the game says so and ends.
async function fetchFont() {
  try {
    const response = await fetch(FONT_FILE);
    if (!response.ok) {
      return null;
    }
    downloads.push([FONT_FILE, response.clone()]);
    // Its end is told below, once it is inflated too.
    const bytes = await unpacked(response, function () { arrived(); });
    return new Uint8Array(await new Response(bytes).arrayBuffer());
  } catch (error) {
    return null; // unreachable or damaged is the same as missing
  } finally {
    arrived(true);
  }
}

async function play() {
  gate.hidden = true;
  // The keyboard focus goes to the game (in a portal's iframe too); a click
  // or a tap moves the focus where it lands once it is done, so the game
  // takes it back then. Taking it never scrolls: in a frame, the page
  // around would scroll to show the canvas.
  shown.focus({ preventScroll: true });
  window.addEventListener("click", function () { shown.focus({ preventScroll: true }); },
                          { once: true, capture: true });
  enter("running", matchMedia("(pointer: coarse)").matches ? TEXTS.runningByTouch : null);
  window.dunmarrowStartedAt = performance.now();
  keepScreenOn();
  // The game's start-up (its display, its font, the title card's flip) runs
  // once the key's or the click's handler has returned: on a slow machine it
  // takes a second, and the browser would be held inside that event for it.
  await new Promise(function (resolve) { setTimeout(resolve, 0); });
  const exitStatus = (await Promise.race([
    Module.ccall("main", "number", ["number", "number"], [0, 0], { async: true }),
    displayLost,
  ])) & 255;
  letScreenDim();
  body.dataset.exitStatus = String(exitStatus);
  enter("ended", "The game has ended" + (exitStatus === 0 ? "" : " (status " + exitStatus + ")") +
                 ". Play again for a new one.");
  playAgain.hidden = false;
}

// One of the browser's or the system's shortcuts: a key with Control, Alt
// or Meta (those keys' own presses among them), or a function key.
function isShortcut(event) {
  return event.ctrlKey || event.altKey || event.metaKey || /^F[0-9]+$/.test(event.key);
}

// A key that is no start: a modifier alone, or a shortcut, which does what
// it does on any page.
const MODIFIERS = ["Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "CapsLock"];
function isNoStart(event) {
  return MODIFIERS.includes(event.key) || isShortcut(event);
}

// The first key, click or tap anywhere on the page starts the game.
function openGate() {
  enter("waiting");
  gate.hidden = false;
  const events = ["keydown", "pointerdown"];
  function start(event) {
    if (event.type === "keydown" && isNoStart(event)) {
      return;
    }
    for (const type of events) {
      window.removeEventListener(type, start, true);
    }
    if (event.type === "keydown") {
      event.preventDefault();
    }
    play();
  }
  for (const type of events) {
    window.addEventListener(type, start, true);
  }
}

// The shortcuts stay the browser's during play and with the box up: the
// game's keyboard (SDL's, on the window, added once the game has started,
// so after this) never sees their presses, and so never prevents them;
// the game uses none. Every release still reaches it, so that no key it
// saw pressed stays held.
function keepFromTheGame(event) {
  if (isShortcut(event)) {
    event.stopImmediatePropagation();
  }
}
window.addEventListener("keydown", keepFromTheGame);
window.addEventListener("keypress", keepFromTheGame);

// The arrow keys and the space bar belong to the game: they never scroll
// the page, nor a portal's page around it. On a focused button (Play
// again, say) Space presses it, as it does anywhere.
window.addEventListener("keydown", function (event) {
  if (event.key === " " && event.target instanceof HTMLButtonElement) {
    return;
  }
  if (event.key.startsWith("Arrow") || event.key === " ") {
    event.preventDefault();
  }
});
document.getElementById("game-area").addEventListener("contextmenu", function (event) {
  event.preventDefault();
});
playAgain.addEventListener("click", function () {
  location.reload();
});
setUpTouchControls();
setUpFullscreen(document.getElementById("fullscreen"), document.getElementById("player"));
takeNewBuilds(beforePlay);

// The runtime's .wasm is the one fetched as the page started, not fetched
// again once dunmarrow.js has arrived. It is compiled as it arrives and is
// inflated, whatever type the server gives it; a .wasm that is missing or
// damaged fails the page.
function instantiateWasm(imports, receiveInstance) {
  wasm.then(async function (response) {
    if (!response.ok) {
      throw new Error("dunmarrow.wasm.gz: HTTP " + response.status);
    }
    downloads.push(["dunmarrow.wasm.gz", response.clone()]);
    const compiled = new Response(await unpacked(response, arrived),
                                  { headers: { "Content-Type": "application/wasm" } });
    return WebAssembly.instantiateStreaming(compiled, imports);
  }).then(function (result) {
    receiveInstance(result.instance, result.module);
  }, fail);
  return {}; // the exports come to receiveInstance
}

// The runtime's JavaScript, inflated, runs from a blob: URL of its own.
async function runtimeScript() {
  const response = await fetch("dunmarrow.js.gz");
  if (!response.ok) {
    throw new Error("dunmarrow.js.gz: HTTP " + response.status);
  }
  downloads.push(["dunmarrow.js.gz", response.clone()]);
  const code = new Response(await unpacked(response, arrived),
                            { headers: { "Content-Type": "text/javascript" } });
  return URL.createObjectURL(await code.blob());
}

// The game ends at once, with this status, when its display is lost (its
// WebGL context): main never returns then.
let endForLostDisplay;
const displayLost = new Promise(function (resolve) { endForLostDisplay = resolve; });

// What the page downloads for the game, kept for offline play once loaded.
const downloads = [];
const drawing = chooseDrawing(shown, drawn);
const font = fetchFont();
const wasm = fetch("dunmarrow.wasm.gz", { credentials: "same-origin" });
const runtime = new Promise(function (resolve) {
  window.Module = {
    canvas: drawing.canvas,
    drawing: drawing.drawing,
    presentFrame: drawing.presentFrame,
    instantiateWasm: instantiateWasm,
    print: write,
    printErr: write,
    showMessageBox: showMessageBox,
    onDisplayLost: function (status) {
      closeMessageBox();
      endForLostDisplay(status);
    },
    onRuntimeInitialized: resolve,
    onAbort: fail, // the .wasm missing or damaged
  };
});
runtimeScript().then(function (url) {
  const script = document.createElement("script");
  script.src = url;
  window.addEventListener("error", function (event) {
    if (event.filename === url) {
      fail(); // the .js damaged
    }
  });
  document.head.append(script);
}, fail); // the .js missing or cut short

Promise.all([runtime, font]).then(function ([, bytes]) {
  if (body.dataset.state !== "loading") {
    return;
  }
  if (bytes) {
    Module.FS.writeFile(FONT, bytes);
  }
  openGate();
  keepForOffline(downloads.splice(0));
});
