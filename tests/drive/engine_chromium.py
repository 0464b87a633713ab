# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""Chromium, headless, through chromedriver; touches, emulated screens and
the installability check through the DevTools protocol."""

import os
import shutil

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

from .engine_selenium import SeleniumEngine

CHROMIUM = shutil.which(os.environ.get("DUNMARROW_CHROMIUM", "chromium")) or ""
CHROMEDRIVER = shutil.which(os.environ.get("DUNMARROW_CHROMEDRIVER", "chromedriver")) or ""


def missing():
    for what, path in [("chromium", CHROMIUM), ("chromedriver", CHROMEDRIVER)]:
        if not path:
            return f"{what} not found (Debian: chromium, chromium-driver)"
    return None


def chromium_driver(page_load_strategy="normal", webgl=True, minimum_font_size=None):
    """A fresh headless Chromium's Selenium driver. With page_load_strategy
    "none", a navigation returns at once instead of at the page's load
    event; minimum_font_size is the setting of chrome://settings/fonts."""
    options = Options()
    options.binary_location = CHROMIUM
    options.page_load_strategy = page_load_strategy
    # No network beyond the page. The machine has no GPU: WebGL falls back to
    # SwiftShader (asked for, as the fallback is going away), and the page is
    # composited in software: SwiftShader compositing too
    # (--use-angle=swiftshader) costs the browser about three times the CPU,
    # too much for 2 cores (docs/performance.md).
    flags = ["--headless=new", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--no-first-run",
             "--disable-quic", "--window-size=1000,1000", "--enable-unsafe-swiftshader",
             "--disable-gpu-compositing"]
    if not webgl:
        flags += ["--disable-webgl", "--disable-webgl2"]
    for flag in flags:
        options.add_argument(flag)
    if minimum_font_size is not None:
        options.add_experimental_option(
            "prefs", {"webkit": {"webprefs": {"minimum_font_size": minimum_font_size}}})
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium will not start as root otherwise
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)


class Chromium(SeleniumEngine):
    name = "chromium"
    # Headless, it has no window of its own for the zoom keys.
    can = frozenset({"touch", "screens", "desktop screens", "console", "install", "fullscreen",
                     "background", "preload", "text size"})

    def before_each_load(self, script):
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": script})

    def to_background(self):
        # What Chromium does to a tab left in the background: frozen, no
        # task of the page runs.
        self.driver.execute_cdp_cmd("Page.setWebLifecycleState", {"state": "frozen"})

    def to_front(self):
        self.driver.execute_cdp_cmd("Page.setWebLifecycleState", {"state": "active"})

    def touch(self, kind, points):
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
            "type": kind,
            "touchPoints": [{"id": i, "x": x, "y": y} for i, x, y in points]})

    def emulate(self, width, height, touch):
        portrait = height >= width
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 3 if touch else 1,
            "mobile": touch,
            "screenOrientation": {"type": "portraitPrimary" if portrait else "landscapePrimary",
                                  "angle": 0 if portrait else 90}})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                    {"enabled": touch, "maxTouchPoints": 5 if touch else 1})

    def errors(self):
        return [entry["message"] for entry in self.driver.get_log("browser")
                if entry["level"] == "SEVERE"]

    def installability_errors(self):
        return self.driver.execute_cdp_cmd("Page.getInstallabilityErrors",
                                           {}).get("installabilityErrors")


def launch(webgl=True, minimum_font_size=None):
    return Chromium(chromium_driver(webgl=webgl, minimum_font_size=minimum_font_size))
