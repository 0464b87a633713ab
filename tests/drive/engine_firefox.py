# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""Firefox ESR in a private X server (its WebGL needs one), over WebDriver
BiDi: Firefox serves it with --remote-debugging-port, and Debian has no
geckodriver. A touch screen is a matter of preferences read at start-up,
so emulate() starts the browser afresh when a test moves between a touch
screen and a desktop's.

Firefox's first start from a new profile takes it seconds more than a
start from a profile it has been started from (it makes its add-on and
start-up caches then), so each process starts it once on a blank page to
make such a profile, and every browser after starts from a copy of it: a
profile no page has been opened in."""

import atexit
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tempfile

from . import bidi
from .engines import KEYS, ZOOM_KEYS
from .waits import wait_until
from .xserver import XServer

FIREFOX = shutil.which(os.environ.get("DUNMARROW_FIREFOX", "firefox-esr")) or ""

# A quiet browser on a closed network: nothing asked of the network beyond
# the page, no first-run pages. Firefox's remote agent sets the rest of what
# automation needs itself.
QUIET = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "browser.safebrowsing.update.enabled": False,
    "extensions.update.enabled": False,
    "messaging-system.rsexperimentloader.enabled": False,
    # Fullscreen at once, without its animation and notice. The X server
    # has no window manager to make the window itself fullscreen, and
    # Firefox would wait for that for ever: the page goes fullscreen inside
    # the window, through the same API.
    "full-screen-api.ignore-widgets": True,
    "full-screen-api.transition-duration.enter": "0 0",
    "full-screen-api.transition-duration.leave": "0 0",
    "full-screen-api.warning.timeout": 0,
}
# The main pointer is a finger (coarse, no hover), and pages get touch events.
TOUCH_SCREEN = {"ui.primaryPointerCapabilities": 1, "ui.allPointerCapabilities": 1,
                "dom.w3c_touch_events.enabled": 1}
NO_WEBGL = {"webgl.disabled": True}


def missing():
    if not FIREFOX:
        return "firefox-esr not found (Debian: firefox-esr)"
    if importlib.util.find_spec("websockets") is None:
        return "python3-websockets not found"
    return None


# The profile made once a process (see above), while there is one.
STARTED_ONCE = []
# What a closed browser leaves in its profile that a new one would restore.
LAST_SESSION = shutil.ignore_patterns("firefox.log", "lock", ".parentlock", "sessionstore*",
                                      "sessionCheckpoints.json")


def user_js(prefs):
    def value(v):
        return ("true" if v else "false") if isinstance(v, bool) else repr(v).replace("'", '"')
    return "".join(f'user_pref("{name}", {value(v)});\n' for name, v in prefs.items())


class Firefox:
    name = "firefox"
    can = frozenset({"touch", "screens", "desktop screens", "console", "fullscreen",
                     "background", "preload", "zoom keys", "text size"})

    def __init__(self, webgl, minimum_font_size=None, frame_rate=None):
        self.webgl = webgl
        # The setting's pref, for the Latin script the page is in.
        self.chosen_prefs = ({} if minimum_font_size is None
                             else {"font.minimum-size.x-western": minimum_font_size})
        # Animation frames at that rate, as on a screen of that refresh rate.
        if frame_rate is not None:
            self.chosen_prefs["layout.frame_rate"] = frame_rate
        # Room for the largest screen a test emulates.
        self.xserver = XServer(3840, 2200).__enter__()
        self.proc = self.connection = None
        try:
            if not STARTED_ONCE:
                self._start(touch_screen=False)
                self._keep_profile_started_once()
            self._start(touch_screen=False)
        except Exception:
            self.quit()
            raise

    def _start(self, touch_screen):
        # On a busy machine a start has been seen to sit for a minute without
        # opening its port, where a start takes a few seconds at most on two
        # busy cores; a second start, from another copy of the profile, is
        # what a person would try. The first failure is told on standard
        # error (ctest keeps it in its log of the run).
        for attempt in (1, 2):
            try:
                self._launch(touch_screen)
                return
            except Exception as failure:
                log = self._log_tail()
                self._stop()
                if attempt == 2:
                    raise AssertionError(f"{failure}; Firefox printed:\n{log}") from failure
                print(f"{failure}; Firefox printed:\n{log}Starting Firefox once more.",
                      file=sys.stderr)

    def _log_tail(self, lines=20):
        self.log.seek(0)
        return "".join(self.log.readlines()[-lines:]) or "(nothing)\n"

    def _keep_profile_started_once(self):
        """Closes the browser and keeps its profile, without what the
        session left, as STARTED_ONCE for every later start."""
        profile = self.profile
        self._stop(keep_profile=True)
        kept = tempfile.mkdtemp(prefix="dunmarrow-firefox-started-once-")
        shutil.copytree(profile, kept, ignore=LAST_SESSION, dirs_exist_ok=True)
        shutil.rmtree(profile, True)
        STARTED_ONCE.append(kept)
        atexit.register(shutil.rmtree, kept, True)

    def _launch(self, touch_screen):
        self.touch_screen = touch_screen
        self.profile = tempfile.mkdtemp(prefix="dunmarrow-firefox-")
        if STARTED_ONCE:
            shutil.copytree(STARTED_ONCE[0], self.profile, dirs_exist_ok=True)
        prefs = dict(QUIET, **(TOUCH_SCREEN if touch_screen else {}),
                     **({} if self.webgl else NO_WEBGL), **self.chosen_prefs)
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            f.write(user_js(prefs))
        self.log = open(os.path.join(self.profile, "firefox.log"), "w+")
        self.proc = subprocess.Popen(
            [FIREFOX, "--profile", self.profile, "--no-remote", "--new-instance",
             "--remote-debugging-port", "0", "about:blank"],
            env=dict(self.xserver.env, MOZ_CRASHREPORTER_DISABLE="1"),
            stdout=self.log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)

        def address():
            self.log.seek(0)
            found = re.search(r"WebDriver BiDi listening on (ws://\S+)", self.log.read())
            if not found and self.proc.poll() is not None:
                raise AssertionError(f"firefox ended with {self.proc.returncode}")
            return found and found.group(1)
        url = wait_until("Firefox's WebDriver BiDi address", address, 30, 0.1)
        self.connection = bidi.Connection(url.rstrip("/") + "/session")
        self.connection.command("session.new", {"capabilities": {}})
        self.console = []
        self.connection.on("log.entryAdded", self.console.append)
        self.connection.command("session.subscribe", {"events": ["log.entryAdded"]})
        self.top = self.connection.command("browsingContext.getTree",
                                           {"maxDepth": 0})["contexts"][0]["context"]
        self.current = self.top
        self.fingers = {}
        self.connection.command("browsingContext.setViewport", {
            "context": self.top, "viewport": {"width": 1000, "height": 1000}})
        # With no window manager, nothing makes the window the active one,
        # and a page in a window that is not may not go fullscreen: a click
        # into the blank tab does, as a player's first click would.
        window = self.window = wait_until("Firefox's window", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--class", "firefox"], env=self.xserver.env,
            capture_output=True, text=True).stdout.split(), 30, 0.1)[0]
        subprocess.run(["xdotool", "mousemove", "--window", window, "500", "500", "click", "1"],
                       env=self.xserver.env, check=True)
        wait_until("Firefox's window to be the active one",
                   lambda: self.js("return document.hasFocus();"), 10, 0.05)

    def _stop(self, keep_profile=False):
        if self.proc is None:
            return
        if self.connection is not None:
            try:
                self.connection.command("browser.close", timeout=10)
            except Exception:
                pass  # a browser that does not answer is killed below
            self.connection.close()
            self.connection = None
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.proc = None
        self.log.close()
        if not keep_profile:
            shutil.rmtree(self.profile, True)

    def quit(self):
        self._stop()
        self.xserver.__exit__(None, None, None)

    def to_background(self):
        # Another tab in front: Firefox then runs the page's timers about
        # once a second.
        self.other_tab = self.connection.command(
            "browsingContext.create", {"type": "tab", "background": False})["context"]
        self.connection.command("browsingContext.activate", {"context": self.other_tab})

    def to_front(self):
        self.connection.command("browsingContext.activate", {"context": self.top})
        self.connection.command("browsingContext.close", {"context": self.other_tab})

    def zoom(self, way):
        self.xserver.key(self.window, "key", ZOOM_KEYS[way])

    def _navigated(self, method, params):
        self.connection.command(method, dict(params, context=self.top, wait="complete"),
                                timeout=60)
        self.current = self.top

    def go(self, url):
        self._navigated("browsingContext.navigate", {"url": url})

    def reload(self):
        self._navigated("browsingContext.reload", {})

    def _call(self, script, args):
        """The script's result as BiDi's remote value."""
        result = self.connection.command("script.callFunction", {
            "functionDeclaration": "function() {\n" + script + "\n}",
            "target": {"context": self.current}, "awaitPromise": True,
            "arguments": [bidi.serialise(arg) for arg in args], "resultOwnership": "none"})
        if result["type"] == "exception":
            raise bidi.BiDiError("the script threw: " + result["exceptionDetails"]["text"])
        return result["result"]

    def js(self, script, *args):
        return bidi.deserialise(self._call(script, args))

    def _element(self, element_id):
        node = self._call("return document.getElementById(arguments[0]);", [element_id])
        if node["type"] != "node":
            raise bidi.BiDiError(f"no element {element_id!r}")
        return {"sharedId": node["sharedId"]}

    def _perform(self, sources, context=None):
        self.connection.command("input.performActions",
                                {"context": context or self.current, "actions": sources})

    def click(self, element_id):
        self._perform([{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                        "actions": [{"type": "pointerMove", "x": 0, "y": 0, "origin": {
                                         "type": "element", "element": self._element(element_id)}},
                                    {"type": "pointerDown", "button": 0},
                                    {"type": "pointerUp", "button": 0}]}])

    def keys(self, action, *names):
        """Keys go to the focus of the whole tab, in a frame or not."""
        steps = []
        for name in names:
            if action in ("key", "keydown"):
                steps.append({"type": "keyDown", "value": KEYS[name]})
            if action in ("key", "keyup"):
                steps.append({"type": "keyUp", "value": KEYS[name]})
        self._perform([{"type": "key", "id": "keyboard", "actions": steps}], self.top)

    def touch(self, kind, points):
        """Each finger is a touch pointer of its own, kept down between
        calls: one that is new goes down, one that moved moves, and one left
        out (all of them, at touchEnd) lifts."""
        after = {} if kind == "touchEnd" else {i: (round(x), round(y)) for i, x, y in points}
        sources = []
        for finger in sorted(set(self.fingers) | set(after)):
            steps = []
            if finger not in after:
                steps = [{"type": "pointerUp", "button": 0}]
            elif after[finger] != self.fingers.get(finger):
                x, y = after[finger]
                steps = [{"type": "pointerMove", "x": x, "y": y}]
                if finger not in self.fingers:
                    steps.append({"type": "pointerDown", "button": 0})
            if steps:
                sources.append({"type": "pointer", "id": f"finger{finger}",
                                "parameters": {"pointerType": "touch"}, "actions": steps})
        self.fingers = after
        if sources:
            self._perform(sources)

    def emulate(self, width, height, touch):
        if touch != self.touch_screen:
            self._stop()
            self._start(touch_screen=touch)
        self.connection.command("browsingContext.setViewport", {
            "context": self.top, "viewport": {"width": width, "height": height},
            "devicePixelRatio": 3 if touch else 1})

    def before_each_load(self, script):
        self.connection.command("script.addPreloadScript",
                                {"functionDeclaration": f"() => {{ {script} }}"})

    def errors(self):
        return [entry.get("text") for entry in self.console if entry.get("level") == "error"]

    def enter_frame(self, element_id):
        window = self._call("return document.getElementById(arguments[0]).contentWindow;",
                            [element_id])
        self.current = window["value"]["context"]

    def leave_frame(self):
        self.current = self.top


def launch(webgl=True, minimum_font_size=None, frame_rate=None):
    """frame_rate: animation frames a second (Hz), where not the X server's 60."""
    return Firefox(webgl, minimum_font_size, frame_rate)

