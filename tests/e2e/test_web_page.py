# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The page around the game, as players and portals meet it: the zip a
portal takes, a page that fits every screen, the start gate and Play again,
the touch controls under real touches on an emulated phone, a portal's
iframe of another origin, play without a network and a new build after it,
the manifest and fullscreen, and a folder that lost a file. In the browser
DUNMARROW_WEB_ENGINE names, from the zip unpacked as a portal unpacks it;
phones and touch where the engine can be given them.
"""

import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zipfile

from PIL import Image, ImageOps

from drive import engine_webkit, engines
from drive.scene import GAME_OVER_BOX, GROUND_GREEN, TITLE_RED
from drive.waits import wait_until
from drive.web_case import WebTestCase
from drive.web_page import ANY_INK, Page
from drive.web_server import (WEB_ZIP, AllowingModules, GzipEncoded, QuietHandler, Server,
                               recording, serve_the_zip, unpack)
from drive.xserver import XServer

SOURCE_DIR = os.environ.get("DUNMARROW_SOURCE_DIR",
                            os.path.join(os.path.dirname(__file__), "..", ".."))
CONTROLS = ("control-left", "control-right", "control-end")

# (width, height) in CSS pixels, and whether it is a touch screen (a phone
# or a tablet, at a pixel ratio of 3) or a desktop's.
SCREENS = [(320, 568, True), (390, 844, True), (844, 390, True), (768, 1024, True),
           (1024, 768, False), (1366, 768, False), (1920, 1080, False), (3840, 2160, False)]
PHONE = (390, 844, True)

# Whether the element of this id is shown, and its text.
SHOWN = """
    const element = document.getElementById(arguments[0]), style = getComputedStyle(element);
    return style.display !== "none" && style.visibility === "visible" &&
           element.getClientRects().length > 0;"""
TEXT = "return document.getElementById(arguments[0]).textContent;"

LAYOUT = """
    const box = id => {
        const element = document.getElementById(id);
        const r = element.getBoundingClientRect();
        return {rect: [r.left, r.top, r.right, r.bottom],
                shown: getComputedStyle(element).display !== 'none'};
    };
    return {width: innerWidth, height: innerHeight,
            scrollWidth: document.documentElement.scrollWidth,
            scrollHeight: document.documentElement.scrollHeight,
            canvas: box('canvas').rect, status: box('state').rect,
            licences: {...box('licences'), href: document.getElementById('licences').href},
            controls: arguments[0].map(box)};"""


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def within(inner, width, height, slack=0.5):
    return (inner[0] >= -slack and inner[1] >= -slack and inner[2] <= width + slack
            and inner[3] <= height + slack)


# The page counts the seconds a download stands still in ticks of a 1 s
# timer (its only one). Where the engine runs a script before the page's,
# this has those ticks come twenty times as often, so a stalled download
# fails the page in one second instead of twenty; the page's code is as
# ever.
SECONDS_PASS_QUICKLY = """
    const setIntervalAsEver = window.setInterval.bind(window);
    window.setInterval = (handler, ms, ...rest) =>
        setIntervalAsEver(handler, ms === 1000 ? 50 : ms, ...rest);"""


# Browser shortcuts, as (modifier, key): zoom in, out and back, find, and
# the menu bar's File. The names are the key events' own keys too.
SHORTCUTS = (("Control", "+"), ("Control", "-"), ("Control", "0"), ("Control", "f"),
             ("Alt", "f"))


def press_shortcuts(page):
    for modifier, key in SHORTCUTS:
        page.keys("keydown", modifier)
        page.keys("key", key)
        page.keys("keyup", modifier)


# Records each key event whose default action anything on the page (the
# game's keyboard too) prevents, as [type, key].
RECORD_PREVENTED_KEYS = """
    window.dunmarrowPrevented = [];
    const prevent = Event.prototype.preventDefault;
    Event.prototype.preventDefault = function () {
        if (this instanceof KeyboardEvent) {
            window.dunmarrowPrevented.push([this.type, this.key]);
        }
        return prevent.call(this);
    };"""


class WebPage(WebTestCase):
    quick_intro = True  # the page around the game; the intro is test_web_timing's

    def test_the_zip_holds_the_page_at_its_root(self):
        with zipfile.ZipFile(WEB_ZIP) as archive:
            names = archive.namelist()
        self.assertIn("index.html", names)
        for name in ["dunmarrow.js.gz", "dunmarrow.wasm.gz", "Advert-Regular.ttf.gz",
                     "Advert-Regular-LICENSE.txt", "LICENSE.txt", "NOTICES.txt",
                     "service-worker.js"]:
            self.assertIn(name, names)
        self.assertEqual([name for name in names if "/" in name], [], "not all at the root")

    def test_the_page_fits_every_screen(self):
        for width, height, touch in SCREENS:
            with self.subTest(f"{width} x {height}" + (" touch" if touch else "")):
                self.needs(*(["touch", "screens"] if touch else ["desktop screens"]))
                self.browser.emulate(width, height, touch)
                page = Page(self.browser, self.server.url)
                page.wait_for_state("waiting")
                layout = page.js(LAYOUT, list(CONTROLS))
                self.assertEqual((layout["width"], layout["height"]), (width, height))
                self.assertLessEqual(layout["scrollWidth"], width, "the page scrolls sideways")
                canvas = layout["canvas"]
                shown = (canvas[2] - canvas[0], canvas[3] - canvas[1])
                print(f"{width} x {height}: the canvas shown at {shown[0]:g} x {shown[1]:g}",
                      file=sys.stderr)
                self.assertAlmostEqual(shown[0] / shown[1], 4 / 3, delta=0.01)
                self.assertTrue(within(canvas, width, height), f"canvas at {canvas}")
                self.assertGreater(shown[0], width / 3, "the game is a postage stamp")
                self.assertTrue(within(layout["status"], width, height),
                                "the status line is below the fold")
                licences = layout["licences"]
                self.assertTrue(licences["shown"] and within(licences["rect"], width, height),
                                f"the licences link at {licences['rect']}")
                self.assertEqual(licences["href"], self.server.url + "NOTICES.txt")
                for name, control in zip(CONTROLS, layout["controls"]):
                    self.assertEqual(control["shown"], touch, name)
                    if touch:
                        left, top, right, bottom = control["rect"]
                        self.assertGreaterEqual(min(right - left, bottom - top), 48, name)
                        self.assertTrue(within(control["rect"], width, height), name)
                        self.assertFalse(overlap(control["rect"], canvas), f"{name} on the game")
                if width >= 1024 and height >= 768:
                    self.assertLessEqual(layout["scrollHeight"], height, "the page scrolls")

    def test_the_start_gate_waits_for_a_key_a_click_or_a_tap(self):
        font = os.path.join(self.folder, "Advert-Regular.ttf.gz")
        with self.subTest("Play again after a game has ended"):
            # A folder without its font ends the game at once; with the font
            # back, Play again brings a new game.
            saved = font + ".saved"
            os.rename(font, saved)
            page = self.open_page()
            self.assertEqual(page.wait_for_exit(), 255)
            page.wait_for_state("ended")
            os.rename(saved, font)
            self.browser.click("play-again")
            page = Page(self.browser)
            page.wait_for_state("waiting")
            page.start()
            page.wait_for_title_card()

        for key in ("Space", "Return"):
            with self.subTest(f"{key} on the focused Play again"):
                # As a keyboard player presses a button: Tab to it, then
                # Space or Return.
                page = self.open_page()
                page.wait_for_play()
                self.quit_with_escape(page)
                page.wait_for_state("ended")
                page.js("document.getElementById('play-again').focus();")
                page.keys("key", key)
                page = Page(self.browser)
                page.wait_for_state("waiting")

        with self.subTest("a modifier alone or a shortcut"):
            page = self.open_page(start=False)
            page.wait_for_state("waiting")
            # Each reaches the page before keys() returns, and the gate
            # would have opened on it then and there.
            for modifier in ("Shift", "Control", "Alt", "Meta"):
                page.keys("key", modifier)
            press_shortcuts(page)
            self.assertEqual(page.state(), "waiting")
            self.assertIsNone(page.started_at())
            page.keys("key", "Return")
            page.wait_for_start()

        ways = {
            "a key": lambda page: page.keys("key", "Return"),
            "a click": lambda page: self.browser.click("state"),
        }
        if "touch" in self.browser.can:
            self.browser.emulate(1366, 768, True)  # touch events need a touch screen
            ways["a tap"] = lambda page: page.tap("bar")
        for way, start in ways.items():
            with self.subTest(way):
                page = self.open_page(start=False)
                page.wait_for_state("waiting")
                time.sleep(1.0)
                self.assertEqual(page.state(), "waiting")
                self.assertIsNone(page.started_at())
                self.assertFalse(page.js(ANY_INK), "the game began by itself")
                start(page)
                page.wait_for_start()
                self.assertEqual(page.state(), "running")
                self.assertEqual(page.js("return document.activeElement.id;"), "canvas")
                page.wait_for_title_card()

    def test_the_browser_keeps_its_shortcuts_in_play_and_with_the_box_up(self):
        page = self.open_page()
        page.js(RECORD_PREVENTED_KEYS)
        page.hold_from_before_play(lambda: page.keys("keydown", "Right"))
        page.keys("keyup", "Right")
        for when in ("in play", "with the box up"):
            with self.subTest(when):
                if when == "with the box up":
                    page.keys("key", "Escape")
                    page.wait_for_message_box()
                page.js("window.dunmarrowPrevented = [];")
                press_shortcuts(page)
                page.keys("key", "Right")  # one of the game's own
                prevented = page.js("return window.dunmarrowPrevented;")
                # The browser acts on a shortcut's press; every release goes
                # to the game, so that none of its keys stays held.
                shortcut_keys = {name for pair in SHORTCUTS for name in pair}
                self.assertEqual([seen for seen in prevented
                                  if seen[0] != "keyup" and seen[1] in shortcut_keys], [],
                                 "a shortcut kept from the browser")
                if when == "in play":
                    # The game's own keys are still the game's.
                    self.assertIn(["keydown", "ArrowRight"], prevented)
                    page.frames_pass(10)
                    self.assertIsNone(page.message_box(), "a shortcut ended the game")
                if "zoom keys" in self.browser.can:
                    # The real keys, on the browser's window: it zooms, and
                    # the game goes on (or its box stays up).
                    for way in ("in", "reset", "out", "reset"):
                        before = page.js("return innerWidth;")
                        self.browser.zoom(way)
                        wait_until(f"the browser to zoom {way}",
                                   lambda: page.js("return innerWidth;") != before, 5)
                        if when == "in play":
                            page.frames_pass(3)
                    self.assertEqual(page.message_box() is not None, when == "with the box up")
        page.keys("key", "Return")
        self.assertEqual(page.wait_for_exit(), 0)

    def test_touch_controls_steer_the_box_and_end_the_game(self):
        self.needs("touch", "screens")
        self.browser.emulate(*PHONE)
        page = self.open_page(start=False)
        page.wait_for_state("waiting")
        page.tap("canvas")
        right, left = page.centre("control-right"), page.centre("control-left")
        # Held from before play, Right runs the box past the last drop's column.
        page.hold_from_before_play(lambda: page.touch("touchStart", [(1, *right)]))
        wait_until("the box past the last column", lambda: (page.box_x() or 0) >= 750, 10, 0,
                   seen=page.state_seen)
        # The finger slides off the button, onto the game: the box stops.
        canvas = page.centre("canvas")
        page.touch("touchMove", [(1, *canvas)])
        page.frames_pass(5)
        stopped = page.box_x()
        self.assertIsNotNone(stopped, "the box left the canvas before the finger slid off")
        page.frames_pass(25)
        self.assertEqual(page.box_x(), stopped, "a finger slid off did not let go")
        page.touch("touchEnd", [])

        # Both held: right, as on a keyboard, off the canvas's right edge.
        page.touch("touchStart", [(2, *left)])
        page.touch("touchStart", [(2, *left), (3, *right)])
        wait_until("the box off the right edge", lambda: page.box_x() is None, 10, 0,
                   seen=page.state_seen)
        page.touch("touchEnd", [])
        # Left alone: the box comes back, leftwards. The page lifts the
        # finger itself once the box is back past 790 (a lift from here would
        # come as late as the machine makes it), and the box stops there,
        # right of the last drop's column (730).
        page.lift_once_the_box_reaches(790, "control-left")
        page.touch("touchStart", [(4, *left)])
        wait_until("the box back on the canvas and the finger lifted", page.lifted_at, 10, 0,
                   seen=page.state_seen)
        page.frames_pass(5)
        came_back_to = page.box_x()
        page.frames_pass(25)
        self.assertEqual(page.box_x(), came_back_to, "the box ran on once the finger lifted")
        page.touch("touchEnd", [])
        self.assertLess(came_back_to, 805)
        self.assertGreater(came_back_to, 745, "it ran on too far")

        # End acts when the finger lifts; OK takes a tap.
        x, y = page.centre("control-end")
        page.touch("touchStart", [(5, x, y)])
        page.frames_pass(20)
        self.assertIsNone(page.message_box(), "End acted before the finger lifted")
        page.touch("touchEnd", [])
        page.wait_for_message_box()
        self.assertEqual(page.message_box_words(), GAME_OVER_BOX)
        page.tap("message-box-ok")
        self.assertEqual(page.wait_for_exit(), 0)

    def open_in_a_portal(self, above="", sandbox=None, state="waiting"):
        """The game's page in a tall portal page of another origin, in a
        frame with the id "game" below ABOVE, sandboxed where SANDBOX is
        given; returns the page once it is in STATE (its intro held, at
        its gate), with the browser back in the portal."""
        portal = tempfile.mkdtemp(prefix="dunmarrow-portal-")
        self.addCleanup(shutil.rmtree, portal, True)
        sandboxed = "" if sandbox is None else f'sandbox="{sandbox}"'
        with open(os.path.join(portal, "index.html"), "w") as f:
            f.write(f"""<!DOCTYPE html><html><head><link rel="icon" href="data:,"></head>
                <body style="margin:0; height:4000px">{above}
                <iframe id="game" src="{self.server.url}index.html" width="900" height="760"
                        style="border:0" {sandboxed}></iframe></body></html>""")
        parent = Server(portal)  # another port: another origin
        self.addCleanup(parent.close)
        self.browser.go(parent.url + "index.html")
        self.browser.enter_frame("game")
        page = Page(self.browser)
        page.wait_for_state(state)
        if state == "waiting" and self.quick_intro:
            page.hold_the_intro()
        self.browser.leave_frame()
        return page

    def test_in_a_portal_iframe_keys_play_and_never_scroll_the_portal(self):
        page = self.open_in_a_portal()
        self.browser.click("game")  # the portal's player clicks into the game
        self.browser.enter_frame("game")
        page.wait_for_start()
        page.hold_from_before_play(lambda: page.keys("keydown", "Right"))
        page.keys("keyup", "Right")
        page.keys("key", "Down")
        page.keys("key", "Space")
        # A portal's frame has no wake-lock permission unless it says so:
        # the page asks for none there, and nothing is logged.
        self.assert_no_console_errors(page)
        self.browser.leave_frame()
        self.assertEqual(self.browser.js("return window.scrollY;"), 0)

    def test_in_a_sandboxed_frame_the_game_plays_or_the_page_says_why(self):
        # A frame sandboxed with allow-scripts alone gives the page an
        # opaque origin: its module scripts are then fetched across origins.
        # WebKitGTK refuses the page's own files there whatever the server
        # sends ('self' matches nothing in an opaque origin, a WebKit
        # fault mended upstream after this release), stylesheet and all:
        # the unstyled page says so from the start.
        webkit = self.browser.name == "webkit"
        refused = "The game cannot start here: its scripts were refused or are missing."
        for cors in (True, False):
            with self.subTest("the server allows modules" if cors else "a plain server"):
                self.server.close()
                self.server = Server(self.folder, handler=AllowingModules if cors else QuietHandler)
                page = self.open_in_a_portal(sandbox="allow-scripts",
                                             state="loading" if webkit else
                                             "waiting" if cors else "failed")
                self.browser.enter_frame("game")
                if webkit:
                    self.assertTrue(page.js(SHOWN, "stalled"), "the page said nothing")
                elif cors:
                    page.start()
                    page.hold_from_before_play(lambda: page.keys("keydown", "Right"))
                    page.keys("keyup", "Right")
                    self.assert_no_console_errors(page)
                else:
                    self.assertIn(refused, page.js(TEXT, "state"))
                self.browser.leave_frame()

    def test_a_game_started_in_a_frame_below_the_fold_never_scrolls_the_portal(self):
        # Only the frame's top shows: the game takes the focus for its
        # canvas, mostly below the fold, and the portal stays where it is.
        page = self.open_in_a_portal(above='<div style="height:calc(100vh - 120px)"></div>')
        # The keys go to the frame, as after a player's click into its top.
        self.browser.js("document.getElementById('game').focus({preventScroll: true});")
        self.assertEqual(self.browser.js("return window.scrollY;"), 0)
        page.keys("key", "Return")
        self.browser.enter_frame("game")
        page.wait_for_start()
        self.assertEqual(page.js("return document.activeElement.id;"), "canvas")
        self.browser.leave_frame()
        self.assertEqual(self.browser.js("return window.scrollY;"), 0, "the portal scrolled")

    def wait_for_offline(self, page):
        """Waits, at the gate, until the service worker controls the page."""
        page.wait_for_state("waiting")
        wait_until("the service worker to control the page", lambda: page.js(
            "return navigator.serviceWorker.controller !== null;"), 15, 0.2,
            seen=lambda: page.js("return navigator.serviceWorker.getRegistrations()"
                                 ".then(found => found.length + ' registered');"))

    def play_offline(self):
        """With the server gone, loads the page again and plays a game to its
        first frame; returns the page."""
        self.server.close()
        self.browser.reload()
        page = Page(self.browser)
        page.hold_the_intro()
        page.start()
        page.wait_for_title_card()
        page.wait_for_play()
        return page

    def test_offline_after_one_visit_then_a_new_build_replaces_the_old(self):
        self.wait_for_offline(self.open_page(start=False))
        port = self.server.port
        page = self.play_offline()
        self.assert_no_console_errors(page)

        # A new build: the page changed, the worker stamped anew as the
        # build stamps it.
        new_build = os.path.join(os.path.dirname(self.folder), "new-build")
        shutil.copytree(self.folder, new_build)
        index = os.path.join(new_build, "index.html")
        with open(index) as f:
            html = f.read()
        with open(index, "w") as f:
            f.write(html.replace("<title>", '<meta name="build" content="new">\n<title>'))
        subprocess.run([os.path.join(SOURCE_DIR, "scripts", "stamp-service-worker"), new_build],
                       check=True)
        self.server = Server(new_build, port)
        is_new = "return document.querySelector('meta[name=build]') !== null;"
        for _ in range(2):
            self.browser.reload()
            try:
                wait_until("the new build", lambda: page.js(is_new), 15, 0.2)
                break
            except Exception:
                continue
        self.assertTrue(page.js(is_new), "two reloads and still the old build")
        Page(self.browser).wait_for_state("waiting")
        caches = self.browser.js("return caches.keys();")
        self.assertEqual(len(caches), 1, f"the old build's cache is left: {caches}")

    def test_the_first_visit_downloads_each_file_once(self):
        if self.browser.name == "webkit":
            # A MiniBrowser of its own, with a profile, fetches none twice.
            self.skipTest("WebKit's WebDriver session has no HTTP cache, in which its worker "
                          "would find the page's files: it fetches each again")
        self.server.close()
        requested = []
        self.server = Server(self.folder, handler=recording(requested))
        page = self.open_page(start=False)
        page.wait_for_state("waiting")
        self.wait_for_offline(page)
        # The worker fetches its own script, the folder's index (the page
        # under a second name) and what the page never asked for; the rest
        # it takes from what the page had just downloaded.
        loaded = page.js("""return performance.getEntriesByType('resource').map(
            entry => new URL(entry.name).pathname);""") + ["/index.html"]
        by_the_worker = requested[requested.index("/service-worker.js") + 1:]
        self.assertEqual(sorted(set(by_the_worker) & set(loaded)), [],
                         f"fetched again, of {requested}")

    def test_a_server_that_sends_the_runtime_encoded_as_gzip_plays(self):
        # Some hosts send a .gz file with Content-Encoding: gzip, and the
        # browser inflates it before the page sees it.
        self.server.close()
        self.server = Server(self.folder, handler=GzipEncoded)
        page = self.open_page()
        page.hold_from_before_play(lambda: page.keys("keydown", "Right"))
        page.keys("keyup", "Right")
        self.assert_no_console_errors(page)

    def test_a_download_that_stops_fails_the_page_and_says_so(self):
        # The server sends a third of the .wasm and then nothing more, the
        # connection left open: a server or a link that hangs.
        let_go = threading.Event()
        self.addCleanup(let_go.set)

        class Hanging(QuietHandler):
            def copyfile(self, source, out):
                if not self.path.startswith("/dunmarrow.wasm.gz"):
                    return super().copyfile(source, out)
                data = source.read()
                out.write(data[:len(data) // 3])
                out.flush()
                let_go.wait(120)

        self.server.close()
        self.server = Server(self.folder, handler=Hanging)
        if "preload" in self.browser.can:
            self.browser.before_each_load(SECONDS_PASS_QUICKLY)
        page = self.open_page(start=False)
        page.wait_for_state("failed", 60)
        self.assertRegex(page.js(TEXT, "state"), r"stopped arriving.*[Rr]eloading")

    def test_offline_with_no_manifest_on_the_server(self):
        # The manifest, the icons and the notices are not needed to play: a
        # host that does not serve one still gives offline play.
        os.remove(os.path.join(self.folder, "manifest.webmanifest"))
        self.wait_for_offline(self.open_page(start=False))
        self.play_offline()

    def test_the_notices_are_kept_for_offline_once_opened(self):
        page = self.open_page(start=False)
        self.wait_for_offline(page)
        kept = "return caches.match('NOTICES.txt').then(found => found !== undefined);"
        opened = "return fetch('NOTICES.txt').then(r => r.ok ? r.text() : 'HTTP ' + r.status);"
        self.assertFalse(page.js(kept), "every player downloads the notices")
        self.assertIn("FreeType", page.js(opened))
        wait_until("the notices kept", lambda: page.js(kept), 10, 0.2)
        self.server.close()
        self.assertIn("FreeType", page.js(opened))

    def test_the_notices_and_licences_read_right_as_a_plain_host_serves_them(self):
        # This server, as many hosts, sends .txt as text/plain with no
        # charset: the engine must still read each as UTF-8, and show it.
        for name, wanted in [("NOTICES.txt", ["Gürkan Myczko", "©", "Joyent"]),
                             ("Advert-Regular-LICENSE.txt", ["Gürkan Myczko"]),
                             ("LICENSE.txt", ["Permission is hereby granted"])]:
            with self.subTest(name):
                self.browser.go(self.server.url + name)
                shown = self.browser.js("return document.body ? document.body.innerText : '';")
                for text in wanted:
                    self.assertIn(text, shown)
                self.assertNotIn("Ã", shown, "read as Latin-1")
                self.assertNotIn("\ufeff", shown, "the byte order mark shows")

    def test_installable_and_fullscreen_and_back(self):
        page = self.open_page(start=False)
        page.wait_for_state("waiting")
        if "install" in self.browser.can:
            self.assertEqual(self.browser.installability_errors(), [], "the manifest falls short")
        self.needs("fullscreen")
        # Entering and leaving go through the engine's animation and, in
        # WebKit, a round trip to the window manager: seconds on a small busy
        # machine. Each is over when the engine has said so (its
        # fullscreenchange event) and the page has followed (its button).
        page.js("window.fullscreenChanges = 0; document.addEventListener("
                "'fullscreenchange', function () { window.fullscreenChanges += 1; });")
        said = ("return {changes: window.fullscreenChanges, element: document.fullscreenElement"
                " && document.fullscreenElement.id, button: document.getElementById("
                "'fullscreen').textContent};")

        def until(what, wanted):
            wait_until(what, lambda: page.js(said) == wanted, 60, 0.1,
                       seen=lambda: f"the page saying {page.js(said)}")
        self.browser.click("fullscreen")
        until("fullscreen", {"changes": 1, "element": "player", "button": "Leave fullscreen"})
        layout = page.js(LAYOUT, [])
        self.assertTrue(within(layout["canvas"], layout["width"], layout["height"]))
        self.browser.click("fullscreen")
        until("fullscreen left", {"changes": 2, "element": None, "button": "Fullscreen"})

    def test_a_folder_that_lost_a_file_says_so_and_starts_nothing(self):
        js, wasm = (os.path.join(self.folder, name)
                    for name in ("dunmarrow.js.gz", "dunmarrow.wasm.gz"))

        def cut_short(path):
            with open(path, "rb") as f:
                whole = f.read()
            with open(path, "wb") as f:
                f.write(whole[:len(whole) // 3])

        def inflated_damaged(path):
            # Whole gzip, but what it holds is not the file it should be.
            with open(path, "wb") as f:
                f.write(gzip.compress(b"\0asm damaged" * 100))

        cases = [("without its .js", lambda: os.remove(js)),
                 ("with its .js cut short", lambda: cut_short(js)),
                 ("without its .wasm", lambda: os.remove(wasm)),
                 ("with its .wasm cut short", lambda: cut_short(wasm)),
                 ("with its .wasm damaged", lambda: inflated_damaged(wasm))]
        for what, spoil in cases:
            with self.subTest(what):
                shutil.rmtree(self.folder)
                unpack(WEB_ZIP, self.folder)
                spoil()
                page = self.open_page(start=False)
                page.wait_for_state("failed", 5)
                line = page.js("return document.getElementById('state').textContent;")
                self.assertRegex(line, r"could not be loaded.*[Rr]eloading.*uploading")
                self.assertIsNone(page.started_at())


# The status line's rows at the foot of MiniBrowser's window.
STATUS_ROWS = 60


class WebKitWithoutWebDriver(unittest.TestCase):
    """WebKit writes its console out only when it is started without
    WebDriver, and only its own window shows what it really painted (a
    WebDriver screenshot paints the page afresh): MiniBrowser loads the
    page by itself, and a game is played in it with real input through the
    X server."""

    def setUp(self):
        if engines.ENGINE != "webkit":
            self.skipTest("the other engines' consoles are read in the tests above")
        serve_the_zip(self)
        self.xserver = XServer(1280, 1024).__enter__()
        self.addCleanup(self.xserver.__exit__, None, None, None)

    def run_minibrowser(self, page, title):
        """MiniBrowser at that page of the folder: (the process, its window
        once it shows the page's title, the file its console goes to)."""
        log = tempfile.NamedTemporaryFile(prefix="minibrowser-", suffix=".log")
        self.addCleanup(log.close)
        browser = engine_webkit.console_run(self.xserver, self.server.url + page, log)
        self.addCleanup(browser.wait)
        self.addCleanup(browser.kill)
        window = wait_until(f"MiniBrowser's window with {page}",
                            lambda: self.xserver.windows_named(title), 30, 0.2)[0]
        return browser, window, log.name

    def console(self, log):
        with open(log, errors="replace") as f:
            return f.read()

    def status_line(self, window):
        """A reader of the status line as the window shows it (at this
        window's size, its foot): a call gives the line's text, by OCR."""
        _, _, width, height = self.xserver.geometry(window)
        png = os.path.join(self.folder, "status-line.png")
        last = {"rows": None, "text": ""}

        def read():
            # The rows straight from the X server, and OCR only when they
            # changed: on a busy machine a read of the whole window through
            # ImageMagick, then OCR, took seconds each time.
            rows = self.xserver.rows(window, height - STATUS_ROWS, STATUS_ROWS, width)
            if rows.data != last["rows"]:
                last["rows"] = rows.data
                image = ImageOps.invert(Image.frombytes("RGB", (width, STATUS_ROWS), rows.data))
                image.resize((2 * width, 2 * STATUS_ROWS), Image.NEAREST).save(png)
                last["text"] = subprocess.run(["tesseract", png, "stdout"], capture_output=True,
                                              text=True, check=True).stdout.strip()
            return last["text"]
        return read

    def assert_status_line_painted(self, read, begins, ends):
        """Once the line shows the new text at all, it shows all of it."""
        shown = wait_until(f"the status line to say {begins}…",
                           lambda: begins in (line := read()) and line, 60, 0.2,
                           seen=lambda: f"the status line read {read()!r}")
        self.assertIn(ends, shown, "the status line is painted short")

    def test_a_load_and_a_game_paint_the_status_line_whole_and_leave_no_console_error(self):
        # What a page writes to the console does reach the file.
        with open(os.path.join(self.folder, "probe.js"), "w") as f:
            f.write("console.warn('probe');\n")
        with open(os.path.join(self.folder, "probe.html"), "w") as f:
            f.write('<!DOCTYPE html><title>probe</title><script src="probe.js"></script>\n')
        probe, _, log = self.run_minibrowser("probe.html", "probe")
        wait_until("the probe's warning", lambda: "CONSOLE WARN probe" in self.console(log), 10)
        probe.kill()

        _, window, log = self.run_minibrowser("index.html", "Dunmarrow")
        self.xserver.focus(window)
        status_line = self.status_line(window)
        self.assert_status_line_painted(status_line, "Ready:", "tap to start.")

        def shown(colour, wider_than=0):
            found = self.xserver.screenshot(window).bounds(lambda *rgb: rgb == colour)
            return found is not None and found[2] - found[0] > wider_than
        # The page waits at its gate: a click starts the game.
        _, _, width, height = self.xserver.geometry(window)
        subprocess.run(["xdotool", "mousemove", "--window", str(window), str(width // 2),
                        str(height // 2), "click", "1"], env=self.xserver.env, check=True)
        # As long as the page driver's own wait for it: on two busy cores the
        # runtime's start can take most of ten seconds.
        wait_until("the title card", lambda: shown(TITLE_RED), 30, 0.2,
                   seen=lambda: f"the status line read {status_line()!r}; MiniBrowser wrote:\n"
                   + self.console(log)[-3000:])
        self.assert_status_line_painted(status_line, "Playing:", "Escape ends the game.")
        # The band across the whole game, not the green of the page's icon.
        wait_until("the game's ground band", lambda: shown(GROUND_GREEN, width / 2), 20, 0.2)

        # A box that stays where it starts is hit a second into play; Return
        # dismisses the game-over box once it is up (before, it does nothing).
        def ended():
            self.xserver.key_to_focus("key", "Return")
            return "The game has ended" in status_line()
        wait_until("the game to end", ended, 60, 0.5,
                   seen=lambda: f"the status line read {status_line()!r}")
        self.assert_status_line_painted(status_line, "The game has ended", "for a new one.")
        console = self.console(log)
        self.assertNotRegex(console, r"CONSOLE( \w+)? (ERROR|WARN)", console)


if __name__ == "__main__":
    unittest.main()
