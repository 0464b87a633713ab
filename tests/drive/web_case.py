# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The web game's test case: the zip served for each test, a fresh browser
of the engine DUNMARROW_WEB_ENGINE names, and its pages."""

import unittest

from . import engines
from .scene import INTRO_RESTS
from .pictures import box_x
from .waits import Timeout, wait_until
from .web_page import ANY_INK, Page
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
        # The box starts at x 400 and moves 5 a tick.
        self.assertGreater(box_x(picture) or 805, 400,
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

    def hold_right_from_start(self, page):
        return self.hold_from_before_play(page, lambda: page.keys("keydown", "Right"))

    def quit_with_escape(self, page):
        page.keys("keyup", "Right", "Left")
        page.keys("key", "Escape")
        page.wait_for_message_box()
        page.keys("key", "Return")
        self.assertEqual(page.wait_for_exit(), 0)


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
