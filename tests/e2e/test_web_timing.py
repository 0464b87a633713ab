# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The web game's timing as a player meets it, in the browser engine
DUNMARROW_WEB_ENGINE names: the intro's rests and the game's ticks against
the page's own clock. These run alone, with the machine to themselves: what
they measure is how the game keeps time, not how a busy machine shares it.

The drops' heights are a pure function of the tick, so a picture of the
canvas tells which tick it shows (print_timeline, DUNMARROW_TIMELINE, gives
the table); the page's own clock stamps each picture.

One game serves every check: the intro is watched, Right goes down while
the title card shows, and the box then leaves on the right, where no drop
can meet it, while the ticks are held against the clock.
"""

import time
import unittest

from drive.intro import assert_intro_screens, assert_rests, watch_intro
from drive.pictures import box_x, tick_shown
from drive.web_case import WebTestCase
from drive.scene import INTRO_SCREENS, LAST_REST
from drive.web_page import sleep_until

TICKS_PER_SECOND = 60


class WebGameTiming(WebTestCase):
    def watch_the_intro(self, page):
        """Watches the intro until the game's first frame (watch_intro);
        Escape (which the intro ignores) and Right go down while the title
        card shows."""
        def press_on_the_title_card(seen, now):
            if len(seen.screens) == 1 and not pressed:
                page.keys("key", "Escape")
                page.keys("keydown", "Right")
                pressed.append(now)
        pressed = []
        return watch_intro(self, page, press_on_the_title_card)

    def test_intro_rests_then_ticks_that_keep_to_the_clock(self):
        page = self.open_page()
        seen = self.watch_the_intro(page)
        screens, (stamp, picture) = seen.screens, seen.first_play
        last_before = seen.changes[-1][0]  # the last look before play
        first_tick = tick_shown(self, picture)
        self.assertGreater(box_x(picture) or 805, 400,
                           "the box did not answer Right held from the title card on")
        # Play began between the last look at the intro and this frame; the
        # ticks shown start from there, with no burst of stale ones.
        self.assertLessEqual(first_tick, (stamp - last_before) * TICKS_PER_SECOND + 2)
        # A tick is never shown before its time, so each look bounds from
        # above when play began. The first frames, and the looks themselves
        # (each holds up the page), can come late, so a few looks give the
        # bound.
        looks = [(stamp, first_tick)]
        for _ in range(4):
            time.sleep(0.1)
            stamp, picture = page.canvas()
            looks.append((stamp, tick_shown(self, picture)))

        def play_began():
            return min(t - k / TICKS_PER_SECOND for t, k in looks)

        with self.subTest("the intro's rests"):
            assert_intro_screens(self, screens)
            # The intro runs its rests from the title card on, which comes soon.
            self.assertLess(screens[0][0] - page.started_at(), 2.0, "slow to show the title card")
            assert_rests(self, seen.changes[:-1] + [(last_before, play_began())], delta=0.4)

        # The game may run late for a while, and it must have made that up
        # 5 s on: a look then is within 3 ticks of the earliest start any
        # look allows. (Ticks that come too fast are the rate's, below.)
        sleep_until(page, play_began() + 5.0)
        stamp, picture = page.canvas()
        looks.append((stamp, tick_shown(self, picture)))
        with self.subTest("no ticks lost in the first 5 s"):
            behind = (stamp - play_began()) * TICKS_PER_SECOND - looks[-1][1]
            self.assertLessEqual(behind, 3, f"{behind:.1f} ticks behind the clock after 5 s")

        # Ten seconds on, one look a second: each costs the browser time
        # the game needs.
        samples = [looks[-1]]
        while samples[-1][0] - samples[0][0] < 10.0:
            time.sleep(1.0)
            stamp, picture = page.canvas()
            samples.append((stamp, tick_shown(self, picture)))
        with self.subTest("ten seconds of play follow the clock"):
            ticks = [tick for _, tick in samples]
            self.assertEqual(ticks, sorted(ticks), "the game went back in time")
            (t0, k0), (t1, k1) = samples[0], samples[-1]
            rate = (k1 - k0) / (t1 - t0)
            # The exact rate is measured in bench/; here: no tick lost, none doubled.
            self.assertAlmostEqual(rate, TICKS_PER_SECOND, delta=0.05 * TICKS_PER_SECOND,
                                   msg=f"{rate:.2f} ticks/s")

        self.assertIsNone(box_x(picture), "the box is still on the canvas")
        self.assertIsNone(page.message_box(), "the game ended: Escape in the intro, or a hit")
        self.assertIsNone(page.exit_status())
        # The page keeps its own title, and nothing went wrong on the way
        # (a blocked script or fetch would be an error here).
        self.assertEqual(page.js("return document.title;"), "Dunmarrow")
        self.assert_no_console_errors(page)
        self.quit_with_escape(page)


class BackInFront(WebTestCase):
    """A tab the player leaves for another: Chromium freezes it, Firefox runs
    its timers about once a second. Back in front, the game works off the
    ticks it owes, each with its own frame, as fast as the page allows."""

    AWAY = 5.0  # 300 ticks owed
    # On time again within this long of coming back: the owed ticks are
    # worked off at more than twice real time, not merely kept up with. The
    # speed itself is for the benchmarks (bench/measure_workoff.py and
    # docs/performance.md); on 2 busy cores the CPU is what holds it.
    # Firefox keeps the game on time behind another tab.
    CATCH_UP = 0.8 * AWAY
    quick_intro = True  # play, not the intro, is what it times

    def test_every_owed_tick_is_flipped_in_order_then_escape_acts_within_a_frame(self):
        self.needs("background")
        page = self.open_page(start=False)
        page.wait_for_state("waiting")
        page.start()
        page.hold_right_from_start()
        # Two seconds of play on time, at least, before the tab goes behind
        # (a quick intro has its last rest pass at once).
        sleep_until(page, page.flips(0, INTRO_SCREENS)[-1] + LAST_REST + 2.0)
        self.browser.to_background()
        time.sleep(self.AWAY)
        self.browser.to_front()
        back = page.now()
        # Nothing looks at the canvas while the game works off what it owes:
        # a whole picture holds the page up while it is made, and on 2 busy
        # cores looks every 0.2 s slowed the work-off more than the bound
        # allows. The page's stamps of its frames tell when it was on time.
        sleep_until(page, back + self.CATCH_UP + 1.0)
        flips = page.flips(INTRO_SCREENS)
        # The game's clock: a frame never comes before its tick's time, so
        # the frames played before the tab went behind bound when the timer
        # started from above.
        start = min(f - (n + 1) / TICKS_PER_SECOND for n, f in enumerate(flips)
                    if f < back - self.AWAY - 0.5)

        def behind(t):
            return (t - start) * TICKS_PER_SECOND - sum(1 for f in flips if f <= t)
        on_time = next((f for f in flips if f >= back and behind(f) <= 3), None)
        self.assertIsNotNone(on_time, f"still {behind(flips[-1]):.0f} ticks behind "
                                      f"{flips[-1] - back:.2f} s after coming back")
        self.assertLess(on_time - back, self.CATCH_UP,
                        f"{on_time - back:.2f} s to be on time again")
        # What the player sees goes on forward from there.
        ticks = []
        for _ in range(3):
            ticks.append(tick_shown(self, page.canvas()[1]))
            time.sleep(0.2)
        self.assertEqual(ticks, sorted(ticks), "a frame of an earlier tick came later")
        self.assertLess(ticks[0], ticks[-1], "the game stopped")

        # On time, an Escape let go is acted on at once: the ticks owed at
        # its release (at most the 3 it may be behind) and no more.
        page.keys("key", "Escape")
        page.wait_for_message_box()
        (at_release,) = page.flips_at_escape()
        self.assertLessEqual(page.flip_count() - at_release, 3)
        # Every tick was drawn and flipped, none merged, none twice: the
        # frames of play counted are the tick of the last.
        _, picture = page.canvas()
        self.assertEqual(tick_shown(self, picture), page.flip_count() - INTRO_SCREENS)
        page.keys("key", "Return")
        self.assertEqual(page.wait_for_exit(), 0)


if __name__ == "__main__":
    unittest.main()
