# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The browser engines the web build is played in, behind one interface, so
that a page test is written once and runs in each:

  chromium  Debian's Chromium, headless, through chromedriver (Selenium),
            with the DevTools protocol for touch and emulated screens
  webkit    WebKitGTK, the engine of Safari and of every iPhone browser:
            its MiniBrowser in a private X server, through WebKitWebDriver
            (Selenium)
  firefox   Firefox ESR in a private X server, over WebDriver BiDi, the
            protocol it serves itself (bidi.py)

Each engine is an object with:
  name, and can: what it can be asked for beyond the common part
      ("touch": real touches; "screens": emulated screens of any size,
      a phone's too; "desktop screens": those of a desktop; "console": the
      console's errors; "install": the manifest's installability;
      "fullscreen": the page may go fullscreen; "background": the tab
      sent to the background and brought back; "preload": a script run
      before the page's own; "zoom keys": the browser's own zoom keys,
      pressed on its window; "text size": a minimum font size)
  go(url), reload()            navigate, and wait for the load
  js(script, *args)            run a function body (arguments[i] are the
                               args) in the current document; a promise it
                               returns is waited for
  click(element_id)            a real mouse click on the element's centre
  keys(action, *names)         real key events: action "key" (down and up),
                               "keydown" or "keyup"; names as in KEYS
  touch(kind, points)          touchStart, touchMove or touchEnd; points are
                               the fingers down after it, as (id, x, y) in
                               CSS pixels of the viewport
  emulate(width, height, touch)  the screen of a phone (touch) or a desktop
  before_each_load(script)     run script in every document from the next
                               load on, before the page's own scripts
  errors()                     the console's error lines so far
  installability_errors()      what keeps the page from being installed
  enter_frame(element_id), leave_frame()   into an iframe and back out
  to_background(), to_front()  the page's tab sent behind and brought back,
                               as the engine treats a tab the player left
  zoom(way)                    the browser's zoom key, way "in", "out" or
                               "reset", as real keys on its window
  quit()

DUNMARROW_WEB_ENGINE names the engine a test run uses (chromium by
default).
"""

import importlib
import os

ENGINES = ("chromium", "webkit", "firefox")
ENGINE = os.environ.get("DUNMARROW_WEB_ENGINE", "chromium")

# WebDriver's key values, which every engine takes.
KEYS = {"Right": "\ue014", "Left": "\ue012", "Down": "\ue015", "Escape": "\ue00c",
        "Return": "\ue006", "Space": " ", "Shift": "\ue008", "Control": "\ue009",
        "Alt": "\ue00a", "Meta": "\ue03d", "Tab": "\ue004", "+": "+", "-": "-", "0": "0", "f": "f"}


def missing(name=ENGINE):
    """What the engine needs and this machine lacks, as one line, or None."""
    if name not in ENGINES:
        return f"no such engine: {name!r} (one of {', '.join(ENGINES)})"
    return importlib.import_module(f".engine_{name}", __package__).missing()


# The browser zoom keys as xdotool names them: Ctrl with plus, minus or 0.
ZOOM_KEYS = {"in": "ctrl+plus", "out": "ctrl+minus", "reset": "ctrl+0"}


def launch(name=ENGINE, webgl=True, minimum_font_size=None):
    """A fresh browser of that engine, with an empty profile. With webgl
    False, the browser gives pages no WebGL, as it does on a blocked GPU;
    with a minimum_font_size (CSS pixels), no text is drawn smaller, as a
    player's low-vision setting has it (engines that can "text size")."""
    return importlib.import_module(f".engine_{name}", __package__).launch(
        webgl=webgl, minimum_font_size=minimum_font_size)
