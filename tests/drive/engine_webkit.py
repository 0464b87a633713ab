# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""WebKitGTK: its MiniBrowser in a private X server, through Debian's
WebKitWebDriver (webkit2gtk-driver). It cannot be given a touch screen, and
its automation mode neither reports nor prints the console: the console is
read in a test of its own, from a MiniBrowser started without WebDriver
(console_run below)."""

import glob
import os
import shutil
import subprocess
import tempfile

from selenium import webdriver
from selenium.webdriver.webkitgtk.options import Options
from selenium.webdriver.webkitgtk.service import Service

from .engine_selenium import SeleniumEngine
from .engines import ZOOM_KEYS
from .waits import Timeout, wait_until
from .xserver import XServer

DRIVER = shutil.which(os.environ.get("DUNMARROW_WEBKITWEBDRIVER", "WebKitWebDriver")) or ""
MINIBROWSER = os.environ.get("DUNMARROW_MINIBROWSER") or next(
    iter(sorted(glob.glob("/usr/lib/*/webkit2gtk-*/MiniBrowser"))), "")


def missing():
    if not DRIVER:
        return "WebKitWebDriver not found (Debian: webkit2gtk-driver)"
    if not MINIBROWSER or not os.path.exists(MINIBROWSER):
        return "WebKitGTK's MiniBrowser not found (Debian: libwebkit2gtk-4.1-0)"
    return None


class WebKitOptions(Options):
    def to_capabilities(self):
        capabilities = super().to_capabilities()
        # Selenium's legacy capabilities, which WebKitWebDriver does not match.
        for legacy in ("browserName", "version", "platform"):
            capabilities.pop(legacy, None)
        return capabilities


def settings(webgl):
    """MiniBrowser's switches for WebKit's settings."""
    return [] if webgl else ["--enable-webgl=false"]


def environment(xserver):
    """The browser's environment, in that X server. The machine has no GPU
    and Xvfb no DMA-BUF: WebKit's DMA-BUF renderer then composites through
    the software GL, at 1.7 cores for the game and, in about half the runs,
    at 25 frames a second (measured); its shared-memory renderer, which
    WebKit takes on such machines when told, holds 60 on one core."""
    return dict(xserver.env, WEBKIT_DISABLE_DMABUF_RENDERER="1")


class WebKit(SeleniumEngine):
    name = "webkit"
    # MiniBrowser takes WebKit's settings as switches, but not its
    # minimum font size, a number.
    can = frozenset({"desktop screens", "fullscreen", "zoom keys"})

    def __init__(self, webgl):
        # Room for the largest screen a test asks for, with the browser's
        # toolbar.
        self.xserver = XServer(3900, 2300).__enter__()
        self.log = tempfile.NamedTemporaryFile(prefix="webkitwebdriver-", suffix=".log")
        self.service = Service(executable_path=DRIVER, log_path=self.log.name,
                               env=environment(self.xserver))
        self.service.start()
        options = WebKitOptions()
        options.binary_location = MINIBROWSER
        # WebKitWebDriver starts the browser with exactly these switches.
        for switch in ["--automation"] + settings(webgl):
            options.add_argument(switch)
        try:
            super().__init__(webdriver.Remote(command_executor=self.service.service_url,
                                              options=options))
            # With no window manager, nothing gives the window the focus,
            # and a page in a window without it matches no :focus.
            self.xserver.focus(self._window())
        except Exception:
            self._stop()
            raise

    def _window(self):
        return wait_until("MiniBrowser's window", lambda: self.xserver.windows_of_class(
            "MiniBrowser"), 10, 0.1)[0]

    def zoom(self, way):
        self.xserver.key(self._window(), "key", ZOOM_KEYS[way])

    def _sizes(self):
        """(window size, viewport size), once both read the same twice: a
        resize reaches the window and the page one after the other."""
        last = None

        def still():
            nonlocal last
            outer = self.driver.get_window_size()
            now = ((outer["width"], outer["height"]),
                   tuple(self.js("return [innerWidth, innerHeight];")))
            same, last = now == last, now
            return same and now
        return wait_until("WebKit's window to keep its size", still, 10, 0.1)

    def emulate(self, width, height, touch):
        """A desktop's screen of that size: the window is made so much
        larger than its viewport as the browser's toolbar takes. Zoomed,
        the viewport's CSS pixels are more than one of the window's each:
        how many is learnt from the resizes themselves (zoomed out, fewer),
        and the viewport is then as near as a pixel of the window comes."""
        if touch:
            raise AssertionError("WebKitGTK cannot be given a touch screen")
        wanted = (width, height)
        viewport = "return [innerWidth, innerHeight];"
        (outer, inner), scale = self._sizes(), [1.0, 1.0]

        def near(inner):
            return all(abs(inner[i] - wanted[i]) < max(1, 1 / scale[i]) for i in (0, 1))
        for _ in range(5):
            if near(inner):
                return
            self.driver.set_window_size(*(round(outer[i] + (wanted[i] - inner[i]) * scale[i])
                                          for i in (0, 1)))
            try:
                wait_until(f"a {width} x {height} viewport",
                           lambda: near(self.js(viewport)), 2, 0.05)
                return
            except Timeout:
                pass
            (new_outer, new_inner) = self._sizes()
            for i in (0, 1):
                if new_inner[i] != inner[i]:
                    scale[i] = (new_outer[i] - outer[i]) / (new_inner[i] - inner[i])
            outer, inner = new_outer, new_inner
        raise AssertionError(f"WebKit's viewport is {self.js(viewport)}, not {width} x {height}")

    def _stop(self):
        self.service.stop()
        self.xserver.__exit__(None, None, None)
        self.log.close()

    def quit(self):
        try:
            super().quit()
        finally:
            self._stop()


def launch(webgl=True, minimum_font_size=None):
    if minimum_font_size is not None:
        raise AssertionError("WebKitGTK's MiniBrowser cannot be given a minimum font size")
    return WebKit(webgl)


def console_run(xserver, url, log):
    """MiniBrowser started without WebDriver at url, in that X server,
    writing every console message to log (a file) as it comes:
    "CONSOLE ERROR ..." and the like. Its window is for real input
    through xdotool. Returns the process."""
    return subprocess.Popen(
        [MINIBROWSER, "--enable-write-console-messages-to-stdout=true", url],
        env=environment(xserver), stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
