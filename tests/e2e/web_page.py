# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The web build in a browser: the zip unpacked as a portal unpacks it and
served on 127.0.0.1, a fresh browser for each test (of the engine
DUNMARROW_WEB_ENGINE names, web_engines.py), real key events, real clicks
and real touches, and the canvas read back as a harness Picture, stamped
with the page's own clock.

Needs Debian's python3-selenium, python3-websockets and python3-pil (run
with Debian's own python3), the engine's browser, and from the environment:
  DUNMARROW_WEB_ZIP   the built zip (build-web/dunmarrow-<version>-web.zip)
"""

import base64
import functools
import http.server
import io
import os
import shutil
import sys
import tempfile
import threading
import time
import unittest
import zipfile

from PIL import Image

import web_engines
from harness import (INTRO_RESTS, Picture, Timeout, box_left_edge, drop_heights, load_timeline,
                     wait_until)

WEB_ZIP = os.environ.get("DUNMARROW_WEB_ZIP", "")


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves a folder's files as they are, without a line for each request."""

    def log_message(self, *args):
        pass


class AllowingModules(QuietHandler):
    """Serves as a server must for a frame sandboxed without
    allow-same-origin: the page's origin is opaque there, and its module
    scripts are fetched across origins."""

    def end_headers(self):
        self.send_header("Access-Control-Allow-Origin", "*")
        super().end_headers()


class _Httpd(http.server.ThreadingHTTPServer):
    allow_reuse_address = True  # a server started again on its port
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A browser drops connections it no longer needs (a preload it has
        # from its cache, a page it left): not worth a traceback in the log.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


class Server:
    """Serves a folder on 127.0.0.1 at a free port (or the port given), from
    a thread, with QuietHandler or another handler of that kind."""

    def __init__(self, folder, port=0, handler=QuietHandler):
        handler = functools.partial(handler, directory=folder)
        self.httpd = _Httpd(("127.0.0.1", port), handler)
        self.port = self.httpd.server_address[1]
        self.url = f"http://127.0.0.1:{self.port}/"
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        """Stops serving; once is enough."""
        if self.httpd is not None:
            self.httpd.shutdown()
            self.httpd.server_close()
            self.httpd = None


# Whether the canvas shows anything but black.
ANY_INK = """
    const probe = document.createElement('canvas').getContext('2d');
    probe.canvas.width = 800; probe.canvas.height = 600;
    probe.drawImage(document.getElementById('canvas'), 0, 0);
    const data = probe.getImageData(0, 0, 800, 600).data;
    for (let i = 0; i < data.length; i += 4) if (data[i] > 0) return true;
    return false;"""


# The box's left edge on the canvas, or null when it is off.
BOX_EDGE = """
    const probe = window.dunmarrowRows || (window.dunmarrowRows =
        document.createElement('canvas').getContext('2d', {willReadFrequently: true}));
    probe.canvas.width = 800; probe.canvas.height = 50;
    probe.drawImage(document.getElementById('canvas'), 0, 505, 800, 50, 0, 0, 800, 50);
    const strip = probe.getImageData(0, 0, 800, 50).data;
    for (let x = 0; x < 800; x++) {
        for (const y of [2, 13, 24, 35, 46]) {
            const i = 4 * (y * 800 + x);
            if (strip[i] === 255 && strip[i + 1] === 0 && strip[i + 2] === 0) return x;
        }
    }
    return null;"""


RECORD_FLIPS = """
    if (window.dunmarrowFlips) {
      return;
    }
    window.dunmarrowFlips = [];
    window.dunmarrowFlipsAtEscape = [];
    let stamped = false;
    function stamp() {
      if (!stamped) {
        stamped = true;
        dunmarrowFlips.push(performance.now());
        queueMicrotask(function () { stamped = false; });
      }
    }
    const shown = document.getElementById("canvas");
    for (const [type, name] of [[CanvasRenderingContext2D, "putImageData"],
                                [CanvasRenderingContext2D, "drawImage"],
                                [ImageBitmapRenderingContext, "transferFromImageBitmap"]]) {
      const original = type.prototype[name];
      type.prototype[name] = function () {
        if (this.canvas === shown) {
          stamp();
        }
        return original.apply(this, arguments);
      };
    }
    window.addEventListener("keyup", function (event) {
      if (event.key === "Escape") {
        dunmarrowFlipsAtEscape.push(dunmarrowFlips.length);
      }
    }, true);"""

# The intro flips four screens (the title card, READY?, SET, GO!) and rests
# 2 s on the last before play: the game's timer starts no sooner.
INTRO_SCREENS = 4
LAST_REST = 2.0


class Page:
    """One load of the game's page in a browser (web_engines.py). The game
    runs once, from the start gate: start() passes it with a click, as a
    player does."""

    def __init__(self, browser, url=None, query=""):
        """Opens the page at url (with the query, such as "?drawing=memory"),
        or takes the document the browser is in."""
        self.browser = browser
        if url is not None:
            browser.go(url + "index.html" + query)
            self.record_flips()

    def js(self, script, *args):
        return self.browser.js(script, *args)

    def state(self):
        # None while a reload has a document without its body yet.
        return self.js("return document.body && document.body.dataset.state;")

    def wait_for_state(self, state, timeout=20):
        wait_until(f"the page to be {state}", lambda: self.state() == state, timeout,
                   seen=self.state_seen)

    def start(self):
        """Waits for the start gate and passes it with a click on the canvas."""
        self.wait_for_state("waiting")
        self.browser.click("canvas")
        self.wait_for_start()

    def wait_for_start(self, timeout=5):
        """Waits for main to start (a game that cannot start ends at once)."""
        wait_until("the game to start", lambda: self.started_at() is not None, timeout,
                   seen=self.state_seen)

    def rect(self, element_id):
        """The element's (left, top, right, bottom) in CSS pixels of the viewport."""
        return tuple(self.js("""
            const r = document.getElementById(arguments[0]).getBoundingClientRect();
            return [r.left, r.top, r.right, r.bottom];""", element_id))

    def touch(self, kind, points):
        """Real touches: kind is touchStart, touchMove or touchEnd; points
        are the fingers on the screen after it, as (id, x, y) in CSS pixels.
        A finger left out of a touchMove is lifted; touchEnd lifts all of
        them."""
        self.browser.touch(kind, points)

    def centre(self, element_id):
        left, top, right, bottom = self.rect(element_id)
        return (left + right) / 2, (top + bottom) / 2

    def tap(self, element_id):
        x, y = self.centre(element_id)
        self.touch("touchStart", [(0, x, y)])
        self.touch("touchEnd", [])

    def errors(self):
        """What the browser's console holds at the level of an error."""
        return self.browser.errors()

    def started_at(self):
        """The page's time, in seconds, at which it started main (None before)."""
        started = self.js("return window.dunmarrowStartedAt;")
        return None if started is None else started / 1000.0

    def now(self):
        return self.js("return performance.now();") / 1000.0

    def canvas(self):
        """(page time in seconds, Picture) of what the canvas shows. A whole
        picture costs the browser some 80 ms on 2 cores: take them sparingly
        while the game's timing is watched."""
        stamp, url = self.js(
            "return [performance.now(), document.getElementById('canvas').toDataURL()];")
        png = base64.b64decode(url.split(",", 1)[1])
        rgb = Image.open(io.BytesIO(png)).convert("RGB").tobytes()
        return stamp / 1000.0, Picture(800, 600, rgb)

    def record_flips(self):
        """From now on the page stamps each frame the game hands to the shown
        canvas, whichever way it draws (one stamp per turn of the page,
        however many rectangles the frame is put in with), and the count of
        frames at each release of Escape. A push of a number a frame: the
        game's timing is not touched. Call before the gate opens; a page
        opened here does so already, and a second call changes nothing."""
        self.js(RECORD_FLIPS)

    def records_flips(self):
        return self.js("return Array.isArray(window.dunmarrowFlips);")

    def flips(self, first=0, last=None):
        """Page times (seconds) of the frames recorded, from first to last."""
        return [t / 1000 for t in self.js(
            "return dunmarrowFlips.slice(arguments[0], arguments[1] === null ? undefined : "
            "arguments[1]);", first, last)]

    def flip_count(self):
        return self.js("return dunmarrowFlips.length;")

    def flips_at_escape(self):
        """The count of frames at each release of Escape the page got."""
        return self.js("return dunmarrowFlipsAtEscape;")

    def pixel(self, x, y):
        """(page time in seconds, (r, g, b)) of one pixel of the canvas: cheap."""
        stamp, *rgb = self.js("""
            const probe = window.dunmarrowProbe || (window.dunmarrowProbe =
                document.createElement('canvas').getContext('2d', {willReadFrequently: true}));
            probe.canvas.width = probe.canvas.height = 1;
            probe.drawImage(document.getElementById('canvas'), arguments[0], arguments[1], 1, 1,
                            0, 0, 1, 1);
            const data = probe.getImageData(0, 0, 1, 1).data;
            return [performance.now(), data[0], data[1], data[2]];""", x, y)
        return stamp / 1000.0, tuple(rgb)

    def box_edge(self):
        """The box's left edge on the canvas, or None when it is off: five
        rows of pixels through it (a drop can cover at most two of them),
        cheap enough to follow the box tick by tick."""
        return self.js(BOX_EDGE)

    def lose_focus_once_the_box_reaches(self, edge):
        """Has the page itself watch the canvas, frame by frame, and lose
        the focus (as lose_focus does) on the first frame that shows the
        box's left edge at edge or past it: how fast the test is plays no
        part. focus_left_at() then says where the page saw it."""
        self.js(f"""
            const wanted = arguments[0];
            const boxEdge = () => {{ {BOX_EDGE} }};
            const look = () => {{
                const at = boxEdge();
                if (at === null || at < wanted) return requestAnimationFrame(look);
                window.dispatchEvent(new FocusEvent('blur'));
                window.dunmarrowFocusLeftAt = at;
            }};
            requestAnimationFrame(look);""", edge)

    def focus_left_at(self):
        return self.js("return window.dunmarrowFocusLeftAt;")

    def keys(self, action, *names):
        """action is 'key' (press and release), 'keydown' or 'keyup', as in the harness."""
        self.browser.keys(action, *names)

    def lose_focus(self):
        """What the page gets when the player turns to another window or tab.
        A headless browser, or one in an X server with no window manager,
        moves no real focus between its windows, so the page is sent the
        events a focus change brings."""
        self.js("window.dispatchEvent(new FocusEvent('blur'));")

    def regain_focus(self):
        self.js("window.dispatchEvent(new FocusEvent('focus'));")

    def console(self):
        return self.js("return document.getElementById('console').textContent;")

    def exit_status(self):
        return self.js("return document.body.dataset.exitStatus;")

    def wait_for_exit(self, timeout=10):
        return wait_until("the game to end", self.exit_status, timeout, seen=self.state_seen)

    def message_box(self):
        """The box's title, heading and text while it is open, else None."""
        return self.js("""
            const box = document.getElementById('message-box');
            if (!box.open) return null;
            return ['title', 'heading', 'text'].map(
                part => document.getElementById('message-box-' + part).textContent);""")

    def wait_for_message_box(self, timeout=10):
        return wait_until("the game-over box", self.message_box, timeout, seen=self.state_seen)

    def state_seen(self):
        """What a timeout says of the page: its state, the box, the console."""
        edge = self.box_edge()
        box = "off the canvas" if edge is None else f"with its left edge at {edge}"
        return (f"the page {self.state()!r}, exit status {self.exit_status()!r}, "
                f"the box {box}, the console {self.console()!r}")


def unpack(zip_path, folder):
    """Unpacks the zip into folder as a portal does: what is at its root is
    what the folder serves."""
    with zipfile.ZipFile(zip_path) as archive:
        archive.extractall(folder)


def serve_the_zip(test):
    """Unpacks the zip into a folder of the test's own (test.folder), as a
    portal does, and serves it (test.server); both go when the test ends.
    Fails the test where the zip or the engine's browser is missing."""
    if not WEB_ZIP or not os.path.exists(WEB_ZIP):
        test.fail(f"DUNMARROW_WEB_ZIP not found: {WEB_ZIP!r}")
    missing = web_engines.missing()
    if missing:
        test.fail(missing)
    test.folder = os.path.join(tempfile.mkdtemp(prefix="dunmarrow-web-"), "site")
    test.addCleanup(shutil.rmtree, os.path.dirname(test.folder), True)
    unpack(WEB_ZIP, test.folder)
    test.server = Server(test.folder)
    test.addCleanup(lambda: test.server.close())


class WebTestCase(unittest.TestCase):
    """Gives each test the zip unpacked into a folder of its own, served,
    and its own browser (self.browser); the browser is made with WebGL
    unless the test's class says webgl = False."""

    webgl = True

    def setUp(self):
        serve_the_zip(self)
        self.browser = web_engines.launch(webgl=self.webgl)
        self.addCleanup(self.browser.quit)

    def needs(self, *capabilities):
        """Skips the test where the engine cannot be asked for what it needs."""
        lacking = [what for what in capabilities if what not in self.browser.can]
        if lacking:
            self.skipTest(f"{self.browser.name} cannot be tested for {', '.join(lacking)} here")

    def assert_no_console_errors(self, page):
        """Where the engine reports its console: nothing went wrong."""
        if "console" in self.browser.can:
            self.assertEqual(page.errors(), [])

    # A test that does not look at the intro sets this, and its games skip
    # the intro's waits (INTRO_WAITS_HELD).
    quick_intro = False

    def open_page(self, start=True, query="", quick_intro=None):
        """The page, its gate passed unless start is False. With a quick
        intro, the intro's waits are held before the gate is passed; the
        title card shows and stays until wait_for_play or
        hold_from_before_play lets them go, and the rest of the intro then
        passes at once."""
        page = Page(self.browser, self.server.url, query)
        if self.quick_intro if quick_intro is None else quick_intro:
            self.hold_the_intro(page)
        if start:
            page.start()
        return page

    def hold_the_intro(self, page):
        """Holds the intro's waits of a page not yet started (quick_intro)."""
        page.js(INTRO_WAITS_HELD, sorted({seconds * 1000 for seconds, _ in INTRO_RESTS}))

    def wait_for_title_card(self, page, timeout=30):
        """Waits for the intro's first screen: the game has its display, and
        keys reach it from now on. The title card is the first frame the
        game hands over, so on a page that stamps its frames the wait reads
        a count and costs the page nothing, where a whole picture of the
        canvas ten times a second is work the page shares a busy machine
        with. On a page taken as it was, it looks for ink."""
        shown = page.flip_count if page.records_flips() else lambda: page.js(ANY_INK)
        wait_until("the title card", shown, timeout, 0.1, seen=page.state_seen)

    def hold_from_before_play(self, page, press):
        """Holds a key (press() puts it or a finger down) from the title card
        on, so the game reads it held from its first tick: the box never
        stands where it starts, under the drop that falls there on tick 54,
        however slow the test itself is. Returns what wait_for_play does,
        once the box is seen to have moved."""
        self.wait_for_title_card(page)
        press()
        stamp, picture, last_before = self.wait_for_play(page)  # lets a held intro go
        # The box's left edge is at 395 where it starts, 5 further each tick.
        self.assertGreater(box_left_edge(picture) or 800, 395,
                           "the box did not answer the key held from before play")
        return stamp, picture, last_before

    def wait_for_play(self, page, timeout=20):
        """Waits for the first frame of the game, watching one pixel of the
        ground band; returns (time, picture) of a look right after and the
        time of the last look before, on the page's clock."""
        page.js(INTRO_WAITS_LET_GO)
        last_before = None

        def ground_band():
            nonlocal last_before
            stamp, colour = page.pixel(400, 590)
            if colour == (0, 255, 0):
                return stamp
            last_before = stamp
            return None

        try:
            wait_until("the first frame of the game", ground_band, timeout, 0.005)
        except Timeout as error:
            raise Timeout(f"{error}; the page's console says: {page.console()!r}") from None
        stamp, picture = page.canvas()
        return stamp, picture, last_before

    def quit_with_escape(self, page):
        page.keys("keyup", "Right", "Left")
        page.keys("key", "Escape")
        page.wait_for_message_box()
        page.keys("key", "Return")
        self.assertEqual(page.wait_for_exit(), "0")


# The intro rests 5 s on the title card and 2 s on each word of the
# countdown, each rest a timeout of the page of just that length. This holds
# every timeout of those lengths from now on until the test lets them go,
# and then runs them, and any after them, at once. The game's own waits in
# play are a tick long at most, and the driver's own timeouts are longer, so
# nothing else changes: the timer, and with it play, starts after the intro
# as ever.
INTRO_WAITS_HELD = """
    const lengths = arguments[0];
    if (!window.dunmarrowIntroWaits) {
        const setTimeoutAsEver = window.setTimeout.bind(window);
        const waits = {held: [], letGo: false, setTimeoutAsEver};
        window.dunmarrowIntroWaits = waits;
        window.setTimeout = function (handler, ms, ...rest) {
            if (!lengths.includes(ms)) {
                return setTimeoutAsEver(handler, ms, ...rest);
            }
            if (waits.letGo) {
                return setTimeoutAsEver(handler, 0, ...rest);
            }
            waits.held.push(() => handler(...rest));
            return 0;
        };
    }"""
INTRO_WAITS_LET_GO = """
    const waits = window.dunmarrowIntroWaits;
    if (waits && !waits.letGo) {
        waits.letGo = true;
        for (const run of waits.held.splice(0)) {
            waits.setTimeoutAsEver(run, 0);
        }
    }"""


class WebGameCase(WebTestCase):
    """A WebTestCase that reads the game's tick off the canvas."""

    @classmethod
    def setUpClass(cls):
        cls.timeline = load_timeline(3000)

    def tick_shown(self, picture):
        heights = drop_heights(picture)
        self.assertIn(heights, self.timeline, "the canvas shows no whole frame of the game")
        return self.timeline[heights]

    def hold_right_from_start(self, page):
        return self.hold_from_before_play(page, lambda: page.keys("keydown", "Right"))


def sleep_until(page, page_time):
    """Sleeps until the page's clock reads page_time (seconds). The page is
    asked the time once, not polled: every script the test runs in the page
    runs on the game's own thread and holds it up."""
    left = page_time - page.now()
    if left > 0:
        time.sleep(left)
