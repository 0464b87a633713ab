# SPDX-FileCopyrightText: 2027 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The page for every player: at any zoom from half size to four times and
with a low-vision minimum font size, on a desktop and a tablet, every part
of it stays on the screen and readable; and an accessibility audit
(axe-core, WCAG 2.2 A and AA) finds nothing at the gate, in play, with the
box up and after the game, where the focus goes on from part to part. In
the browser DUNMARROW_WEB_ENGINE names; each engine's own zoom keys where
it has a window for them.
"""

import sys
import unittest

from drive import accessibility, engines
from drive.waits import Timeout, wait_until
from drive.web_case import WebTestCase
from drive.web_page import Page
from test_web_page import CONTROLS, within

# A desktop window, and the zooms its browser is taken through: from
# half size to four times, where its viewport is 320 CSS pixels wide. A
# player's low-vision setting adds a minimum font size at every zoom.
WINDOW = (1280, 1024)
ZOOMS = (0.5, 4)
MINIMUM_FONT_SIZE = 24
# A large tablet's screen in landscape, zoomed as its browser's page zoom
# does: at four times, 341 x 256.
TABLET = (1366, 1024, True)
# Chromium's own zoom levels in that range. Headless, Chromium has no window
# for the zoom keys, and a touch screen none here: the viewport is made what
# each level makes it.
EMULATED_ZOOMS = (0.5, 0.67, 0.75, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4)

# Each part a player must see whole: shown, where it is, and whether its
# words overflow it; how tall the status line's text is drawn (Firefox
# gives a minimum font size to the drawing, not to the computed style),
# and the viewport.
PARTS = ("canvas", "state", "gate", "play-again", "fullscreen", "licences", "message-box",
         *CONTROLS)
FIT = """
    const part = id => {
        const element = document.getElementById(id), style = getComputedStyle(element);
        const r = element.getBoundingClientRect();
        return {id, rect: [r.left, r.top, r.right, r.bottom],
                shown: style.display !== 'none' && !element.hidden && r.width > 0 &&
                       (element.tagName !== 'DIALOG' || element.open),
                cut: element.scrollHeight > element.clientHeight + 1 ||
                     element.scrollWidth > element.clientWidth + 1};
    };
    return {width: innerWidth, height: innerHeight,
            text: (() => {
                const range = document.createRange();
                range.selectNodeContents(document.getElementById('state'));
                return range.getClientRects()[0].height;
            })(),
            parts: arguments[0].map(part)};"""


# Counts the status line's changes from now on: a live region, it is read
# out at each.
COUNT_STATUS_CHANGES = """
    window.dunmarrowStatusChanges = 0;
    new MutationObserver(() => window.dunmarrowStatusChanges++).observe(
        document.getElementById('state'), {childList: true, characterData: true, subtree: true});"""
# The focused element, by its id or tag, and whether it is drawn focused
# (an outline); null where the focus is on the page itself.
FOCUSED = """
    const element = document.activeElement;
    if (!element || element === document.body) return null;
    const style = getComputedStyle(element);
    return [element.id || element.tagName,
            element.matches(':focus-visible') && style.outlineStyle !== 'none' &&
            parseFloat(style.outlineWidth) > 0];"""



class PageForEveryPlayer(WebTestCase):
    quick_intro = True

    def test_the_page_fits_any_zoom_and_text_size(self):
        self.needs("desktop screens")
        browsers = [("", self.browser)]
        if "text size" in self.browser.can:
            larger = engines.launch(minimum_font_size=MINIMUM_FONT_SIZE)
            self.addCleanup(larger.quit)
            browsers.append((f", text {MINIMUM_FONT_SIZE} px at least", larger))
        screens = [(*WINDOW, False)]
        if {"touch", "screens"} <= self.browser.can:
            screens.append(TABLET)
        for screen in screens:
            for text, browser in browsers:
                self.play_through_the_zooms(browser, screen, text)

    def play_through_the_zooms(self, browser, screen, text):
        """A game on that screen, whose layout is measured at every zoom at
        the gate, in play and with the box up."""
        width, height, touch = screen
        on = f" on a {width} x {height}" + (" touch screen" if touch else "")
        browser.emulate(*screen)
        page = Page(browser, self.server.url)
        page.hold_the_intro()
        page.wait_for_state("waiting")
        for when in ("at the gate", "in play", "with the box up"):
            if when == "in play":
                page.start()
                page.hold_right_from_start()  # the box runs on off the picture
            elif when == "with the box up":
                page.keys("keyup", "Right")
                page.keys("key", "Escape")
                page.wait_for_message_box()
            for zoom in self.zooms(browser, screen):
                with self.subTest(f"{when}, at {zoom:.0%}{on}{text}"):
                    layout = page.js(FIT, list(PARTS))
                    left, top, right, bottom = layout["parts"][0]["rect"]
                    print(f"{when}, at {zoom:.0%}{on}{text}: {layout['width']} x "
                          f"{layout['height']}, the canvas shown at {right - left:.0f} x "
                          f"{bottom - top:.0f}", file=sys.stderr)
                    self.assert_fits(layout, touch, bool(text))
                if when == "in play":
                    page.frames_pass(3)  # zoomed, the game goes on
        page.keys("key", "Return")
        self.assertEqual(page.wait_for_exit(), 0)

    def zooms(self, browser, screen):
        """Takes the browser through ZOOMS on that screen, yielding each
        zoom once the page is at it, and back to none."""
        width, height, touch = screen
        if touch or "zoom keys" not in browser.can:
            for zoom in EMULATED_ZOOMS:
                browser.emulate(round(width / zoom), round(height / zoom), touch)
                yield zoom
            browser.emulate(*screen)
            return

        def zoomed():
            return width / browser.js("return innerWidth;")

        def reset():
            browser.zoom("reset")
            wait_until("the zoom to be reset", lambda: abs(zoomed() - 1) < 0.01, 5)

        yield zoomed()
        for way, done in (("out", lambda z: z <= ZOOMS[0] + 0.01),
                          ("in", lambda z: z >= ZOOMS[1] - 0.01)):
            reset()
            presses = 0
            while not done(zoom := zoomed()):
                browser.zoom(way)
                presses += 1
                try:
                    zoom = wait_until(f"the browser to zoom {way}",
                                      lambda: zoomed() != zoom and zoomed(), 3)
                except Timeout:
                    if presses == 1:
                        raise
                    # WebKit's MiniBrowser keeps its zoom within limits of
                    # its own, short of the range. At its limit, the window
                    # is then made the size whose viewport is the window's
                    # at the range's end.
                    target = ZOOMS[0] if way == "out" else ZOOMS[1]
                    print(f"{browser.name} zooms {way} no further than {zoom:.0%}",
                          file=sys.stderr)
                    browser.emulate(round(width / target), round(height / target), False)
                    yield (zoom := zoomed())
                    browser.zoom("reset")
                    wait_until("the zoom to be reset", lambda: zoomed() != zoom, 5)
                    browser.emulate(*screen)
                    break
                yield zoom
        reset()

    def assert_fits(self, layout, touch, larger_text):
        width, height = layout["width"], layout["height"]
        parts = {part["id"]: part for part in layout["parts"]}
        if larger_text:
            self.assertGreaterEqual(layout["text"], MINIMUM_FONT_SIZE, "the setting took")
        left, top, right, bottom = parts["canvas"]["rect"]
        self.assertGreater(right - left, 0, "no game to see")
        self.assertAlmostEqual((right - left) / (bottom - top), 4 / 3, delta=0.02)
        for name, part in parts.items():
            if name in CONTROLS:
                self.assertEqual(part["shown"], touch, name)
            if part["shown"]:
                self.assertTrue(within(part["rect"], width, height),
                                f"{name} at {part['rect']}, out of {width} x {height}")
                if name != "canvas":
                    self.assertFalse(part["cut"], f"{name}'s words cut at {part['rect']}")
        self.assertTrue(parts["state"]["shown"])

    def test_an_accessibility_audit_finds_nothing_and_the_focus_goes_on_after_the_game(self):
        page = self.open_page(start=False)
        page.wait_for_state("waiting")
        for when in ("at the gate", "in play", "with the box up"):
            if when == "in play":
                page.js(COUNT_STATUS_CHANGES)
                page.start()
                page.hold_right_from_start()  # the box runs on off the picture
                page.frames_pass(60)
                # A live region: said once as play begins, not once a tick.
                self.assertEqual(page.js("return window.dunmarrowStatusChanges;"), 1)
            elif when == "with the box up":
                page.keys("keyup", "Right")
                page.keys("key", "Escape")
                page.wait_for_message_box()
            with self.subTest(when):
                self.assertEqual(accessibility.violations(page), [])
        page.keys("key", "Return")
        self.assertEqual(page.wait_for_exit(), 0)
        with self.subTest("once the game has ended"):
            self.assertEqual(accessibility.violations(page), [])
            # Tab goes on from part to part, each shown focused.
            seen = []
            for _ in range(3):
                page.keys("key", "Tab")
                seen.append(page.js(FOCUSED))
            shown = [focused for focused in seen if focused]
            self.assertGreaterEqual(len({focused[0] for focused in shown}), 2, seen)
            for name, visible in shown:
                self.assertTrue(visible, f"{name} focused with no outline")


if __name__ == "__main__":
    unittest.main()
