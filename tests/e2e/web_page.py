"""The web build in headless Chromium: the folder served on 127.0.0.1, a
fresh browser for each test, real key events through WebDriver, and the
canvas read back as a harness Picture, stamped with the page's own clock.

Needs Debian's chromium, chromium-driver, python3-selenium and python3-pil
(run with Debian's own python3), and from the environment:
  DUNMARROW_WEB_DIR   the built folder (build-web/dunmarrow-<version>-web)
"""

import base64
import functools
import http.server
import io
import os
import shutil
import tempfile
import threading
import time
import unittest

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

from harness import Picture, Timeout, wait_until

WEB_DIR = os.environ.get("DUNMARROW_WEB_DIR", "")
CHROMIUM = shutil.which(os.environ.get("DUNMARROW_CHROMIUM", "chromium")) or ""
CHROMEDRIVER = shutil.which(os.environ.get("DUNMARROW_CHROMEDRIVER", "chromedriver")) or ""
KEYS = {"Right": Keys.ARROW_RIGHT, "Left": Keys.ARROW_LEFT, "Escape": Keys.ESCAPE,
        "Return": Keys.RETURN}


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Server:
    """Serves a folder on 127.0.0.1 at a free port, from a thread."""

    def __init__(self, folder):
        handler = functools.partial(_QuietHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def browser(page_load_strategy="normal"):
    """A fresh headless Chromium. With page_load_strategy "none", a
    navigation returns at once instead of at the page's load event."""
    options = Options()
    options.binary_location = CHROMIUM
    options.page_load_strategy = page_load_strategy
    # No network beyond the page. The machine has no GPU: WebGL falls back to
    # SwiftShader (asked for, as the fallback is going away), and the page is
    # composited in software. Measured on this machine, that costs the
    # browser 1.1 cores for 60 frames a second; with SwiftShader compositing
    # too (--use-angle=swiftshader), 3.0 cores, and on 2 cores the game fell
    # to 30 ticks a second.
    for flag in ["--headless=new", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--no-first-run",
                 "--disable-quic", "--window-size=1000,1000", "--enable-unsafe-swiftshader",
                 "--disable-gpu-compositing"]:
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium will not start as root otherwise
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)


class Page:
    """One load of the game's page: the game runs once, from the load."""

    def __init__(self, driver, url):
        self.driver = driver
        driver.get(url + "index.html")

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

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

    def keys(self, action, *names):
        """action is 'key' (press and release), 'keydown' or 'keyup', as in the harness."""
        chain = ActionChains(self.driver)
        for name in names:
            if action in ("key", "keydown"):
                chain.key_down(KEYS[name])
            if action in ("key", "keyup"):
                chain.key_up(KEYS[name])
        chain.perform()

    def lose_focus(self):
        """What the page gets when the player turns to another window or tab.
        Headless Chromium moves no real focus between its windows, so the
        page is sent the events a focus change brings."""
        self.js("window.dispatchEvent(new FocusEvent('blur'));")

    def regain_focus(self):
        self.js("window.dispatchEvent(new FocusEvent('focus'));")

    def console(self):
        return self.js("return document.getElementById('console').textContent;")

    def exit_status(self):
        return self.js("return document.body.dataset.exitStatus;")

    def wait_for_exit(self, timeout=10):
        return wait_until("the game to end", self.exit_status, timeout)

    def message_box(self):
        """The box's title, heading and text while it is open, else None."""
        return self.js("""
            const box = document.getElementById('message-box');
            if (!box.open) return null;
            return ['title', 'heading', 'text'].map(
                part => document.getElementById('message-box-' + part).textContent);""")

    def wait_for_message_box(self, timeout=10):
        return wait_until("the game-over box", self.message_box, timeout)


class WebTestCase(unittest.TestCase):
    """Gives each test a served copy of the web folder and its own browser."""

    def setUp(self):
        for what, path in [("DUNMARROW_WEB_DIR", os.path.join(WEB_DIR, "index.html")),
                           ("chromium", CHROMIUM), ("chromedriver", CHROMEDRIVER)]:
            if not path or not os.path.exists(path):
                self.fail(f"{what} not found: {path!r}")
        self.folder = os.path.join(tempfile.mkdtemp(prefix="dunmarrow-web-"), "site")
        shutil.copytree(WEB_DIR, self.folder)
        self.addCleanup(shutil.rmtree, os.path.dirname(self.folder), True)
        self.server = Server(self.folder)
        self.addCleanup(self.server.close)
        self.driver = browser()
        self.addCleanup(self.driver.quit)

    def open_page(self):
        return Page(self.driver, self.server.url)

    def wait_for_play(self, page, timeout=20):
        """Waits for the first frame of the game, watching one pixel of the
        ground band; returns (time, picture) of a look right after and the
        time of the last look before, on the page's clock."""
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


def sleep_until(page, page_time):
    """Sleeps until the page's clock reads page_time (seconds). The page is
    asked the time once, not polled: every script the test runs in the page
    runs on the game's own thread and holds it up."""
    left = page_time - page.now()
    if left > 0:
        time.sleep(left)
