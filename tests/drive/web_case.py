# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The web game's test case: the zip served for each test, a fresh browser
of the engine DUNMARROW_WEB_ENGINE names, and its pages."""

import unittest

from . import engines
from .web_page import Page
from .web_server import serve_the_zip


class WebTestCase(unittest.TestCase):
    """Gives each test the zip unpacked into a folder of its own, served,
    and its own browser (self.browser); the browser is made with WebGL
    unless the test's class says webgl = False."""

    webgl = True

    def setUp(self):
        serve_the_zip(self)
        self.browser = engines.launch(webgl=self.webgl)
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
    # the intro's waits (Page.hold_the_intro).
    quick_intro = False

    def open_page(self, start=True, query="", quick_intro=None):
        """The page, its gate passed unless start is False. With a quick
        intro, the intro's waits are held before the gate is passed; the
        title card shows and stays until the page's wait_for_play or
        hold_from_before_play lets them go, and the rest of the intro then
        passes at once."""
        page = Page(self.browser, self.server.url, query)
        if self.quick_intro if quick_intro is None else quick_intro:
            page.hold_the_intro()
        if start:
            page.start()
        return page

    def quit_with_escape(self, page):
        page.keys("keyup", "Right", "Left")
        page.keys("key", "Escape")
        page.wait_for_message_box()
        page.keys("key", "Return")
        self.assertEqual(page.wait_for_exit(), 0)
