// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// Linked into the web build (--js-library): the JavaScript half of the
// web's platform code. Four functions of its own, which platform_web.cpp
// calls, and four of emscripten 3.1.6's own that it replaces (the sleep
// that gives the page a turn, the window title, glGetError and
// eglSwapBuffers), each for the reason given at it.
mergeInto(LibraryManager.library, {
  // True while the page handles its loss of the focus. The listener is
  // added as the module starts, before SDL adds its own when the display is
  // made, so it runs first: SDL's releases of the held keys come while it
  // is set.
  dunmarrow_focus_is_leaving__postset:
      'var dunmarrowLosingFocus = false;' +
      'window.addEventListener("blur", function() {' +
      '  dunmarrowLosingFocus = true;' +
      '  setTimeout(function() { dunmarrowLosingFocus = false; }, 0);' +
      '}, true);',
  dunmarrow_focus_is_leaving: function() {
    return dunmarrowLosingFocus ? 1 : 0;
  },

  // A lost WebGL context takes every texture the game made at start-up with
  // it (the font's glyphs among them), and the game makes its display and
  // font once, so a context given back would draw nothing of them. The game
  // ends at once, as the desktop's does when its display is lost: one line
  // in the console area and status 1 (Module.onDisplayLost, the page). No
  // turn of the game's runs after that, so nothing is drawn into the dead
  // context nor torn down in it.
  //
  // Where the game draws in memory, its frames go to a 2D canvas, which the
  // browser may also lose and then gives back empty. The library puts only
  // the rectangles that changed into it, so the whole of the last frame is
  // put back at once.
  dunmarrow_end_at_once_if_the_context_is_lost: function() {
    Module.canvas.addEventListener('webglcontextlost', function() {
      err('lost the connection to the display!');
      ABORT = true;
      Module.onDisplayLost(1);
    }, { once: true });
    Module.canvas.addEventListener('contextrestored', function() {
      var sdl = Module['SDL2'];
      if (sdl && sdl.ctx && sdl.image) {
        sdl.ctx.putImageData(sdl.image, 0, 0);
      }
    });
  },

  // Whether the page chose to have the game draw in memory (drawing.js).
  dunmarrow_draws_in_memory: function() {
    return Module['drawing'] === 'memory' ? 1 : 0;
  },

  // SDL gives the page a turn after every flip with a sleep of 0 ms. A
  // timeout of 0 is held back to 4 ms once timeouts nest, and every turn of
  // the game's runs inside one, so owed ticks (after the tab was frozen, or
  // on a slow machine) were worked off at no more than some 120 a second.
  // A message to the page's own channel gives the same turn, unclamped.
  //
  // In play the game sleeps until its next tick is due, and draws and
  // flips that tick's frame at once. Woken on the page's own clock, it
  // would put the frame into the canvas at any moment of the browser's
  // frame, to be shown only at the next one. So once play has begun
  // (dunmarrow_wake_for_ticks_in_animation_frames), a sleep no longer than
  // a tick lasts until the browser's next animation frame instead, where a
  // tick due by then is drawn in time to be shown in that frame. A tab in
  // the background has no animation frames: there a timeout ends the
  // sleep, when the browser lets the page run at all.
  dunmarrow_wake_for_ticks_in_animation_frames__deps: ['emscripten_sleep'],
  dunmarrow_wake_for_ticks_in_animation_frames: function(tickMs) {
    dunmarrowTickMs = tickMs;
  },
  emscripten_sleep__deps: ['$safeSetTimeout', '$callUserCallback'],
  emscripten_sleep__postset:
      'var dunmarrowTurns = new MessageChannel(), dunmarrowAfterTurn = [];' +
      'dunmarrowTurns.port1.onmessage = function() {' +
      '  dunmarrowAfterTurn.shift()();' +
      '};' +
      'var dunmarrowTickMs = 0;',
  emscripten_sleep: function(ms) {
    Asyncify.handleSleep(function(wakeUp) {
      if (ms > 0 && ms <= dunmarrowTickMs) {
        {{{ runtimeKeepalivePush() }}}
        var frame = 0, timeout = 0;
        var wake = function() {
          cancelAnimationFrame(frame);
          clearTimeout(timeout);
          {{{ runtimeKeepalivePop() }}}
          callUserCallback(wakeUp);
        };
        frame = requestAnimationFrame(wake);
        timeout = setTimeout(wake, ms + 100);
        return;
      }
      if (ms > 0) {
        safeSetTimeout(wakeUp, ms);
        return;
      }
      {{{ runtimeKeepalivePush() }}}
      dunmarrowAfterTurn.push(function() {
        {{{ runtimeKeepalivePop() }}}
        callUserCallback(wakeUp);
      });
      dunmarrowTurns.port2.postMessage(0);
    });
  },

  // The page keeps its own title: SDL gives the document the game window's
  // title, which the game leaves empty.
  emscripten_set_window_title: function() {},

  // The library asks for the GL error before every batch it draws. WebGL's
  // getError waits on the GPU process each time (docs/performance.md); the
  // errors the browser finds are written to its console anyway, so only
  // those emscripten's own layer recorded are returned.
  glGetError__deps: ['$GL'],
  glGetError: function() {
    var error = GL.lastError;
    GL.lastError = 0;
    return error;
  },

  // The page shows whatever a canvas holds whenever the game yields, and the
  // game draws the next frame's score line right after each flip. So with
  // WebGL the game draws into a canvas that is not shown (Module.canvas),
  // and each flip hands the whole frame to the page (Module.presentFrame),
  // which puts it into the canvas it shows (drawing.js). Even with that
  // copy the browser does less than when drawing into an off-screen
  // framebuffer and copying that to a shown canvas (-sOFFSCREEN_FRAMEBUFFER;
  // docs/performance.md).
  eglSwapBuffers__deps: ['$EGL'],
  eglSwapBuffers: function() {
    if (!EGL.defaultDisplayInitialized) {
      EGL.setErrorCode(0x3001 /* EGL_NOT_INITIALIZED */);
      return 0;
    }
    if (!Module.ctx || Module.ctx.isContextLost()) {
      EGL.setErrorCode(0x300E /* EGL_CONTEXT_LOST */);
      return 0;
    }
    if (Module.presentFrame) {
      Module.presentFrame();
    }
    EGL.setErrorCode(0x3000 /* EGL_SUCCESS */);
    return 1;
  },
});
