"""The web game's timing as a player meets it, in the browser engine
DUNMARROW_WEB_ENGINE names: the intro's rests and the game's ticks against
the page's own clock. These run alone, with the machine to themselves: what
they measure is how the game keeps time, not how a busy machine shares it.

The drops' heights are a pure function of the tick, so a picture of the
canvas tells which tick it shows (print_timeline, DUNMARROW_TIMELINE, gives
the table); the page's own clock stamps each picture.
"""

import time
import unittest

from harness import INTRO_SECONDS, assert_intro_screens, drop_heights, ticks_shown
from web_page import WebGameCase, box_left_edge, sleep_until

TICKS_PER_SECOND = 60


class WebGameTiming(WebGameCase):
    def test_title_card_countdown_and_play_eleven_seconds_after_the_start(self):
        page = self.open_page()
        screens = []
        last_ink = None
        escape_pressed = False
        while True:
            stamp, picture = page.canvas()
            if picture.at(400, 590) == (0, 255, 0):
                play_seen = stamp
                break
            ink = picture.ink_bounds()
            if ink and ink != last_ink:
                screens.append((stamp, picture))
                last_ink = ink
            if screens and not escape_pressed:
                page.keys("key", "Escape")  # during the intro: no effect
                escape_pressed = True
            self.assertLess(len(screens), 10, "more screens than the intro has")
            started = page.started_at()
            self.assertTrue(started is None or stamp - started < 30, "the intro never ended")
        assert_intro_screens(self, screens)
        first_tick = self.tick_shown(picture)
        play_began = play_seen - first_tick / TICKS_PER_SECOND
        # The intro takes its 11 s from the title card on. Before the card,
        # the page's software WebGL takes some 0.6 s to make the display.
        title_card = screens[0][0]
        self.assertLess(title_card - page.started_at(), 2.0, "slow to show the title card")
        self.assertAlmostEqual(play_began - title_card, INTRO_SECONDS, delta=0.5)
        # Each screen stays up for its rest: 5 s, then 2 s for each word.
        times = [stamp for stamp, _ in screens] + [play_began]
        for (earlier, later), rest in zip(zip(times, times[1:]), [5, 2, 2, 2]):
            self.assertAlmostEqual(later - earlier, rest, delta=0.5)
        time.sleep(0.3)
        self.assertIsNone(page.message_box(), "Escape from the intro ended the game")
        self.assertIsNone(page.exit_status())

    def test_right_held_the_drops_keep_time_and_the_box_leaves_on_the_right(self):
        page = self.open_page()
        stamp, picture, last_before = self.hold_right_from_start(page)
        first_tick = ticks_shown(self, drop_heights(picture))
        # Play began between the last look at the intro and this frame; the
        # ticks shown start from there, with no burst of stale ones.
        self.assertLessEqual(first_tick, (stamp - last_before) * TICKS_PER_SECOND + 2)
        # A tick is never shown before its time, so each look bounds from
        # above when play began; the game may run late for a while (its
        # first frames, or a look, which holds up the page), and it must
        # have made that up 5 s on: its last look is then within 3 ticks of
        # the earliest start any look allows. (Ticks that come too fast are
        # test_ten_seconds_of_play_follow_the_clock's.)
        looks = [(stamp, first_tick)]
        for _ in range(4):
            time.sleep(0.1)
            stamp, picture = page.canvas()
            looks.append((stamp, self.tick_shown(picture)))
        sleep_until(page, min(t - k / TICKS_PER_SECOND for t, k in looks) + 5.0)
        stamp, picture = page.canvas()
        looks.append((stamp, self.tick_shown(picture)))
        play_began = min(t - k / TICKS_PER_SECOND for t, k in looks)
        behind = (stamp - play_began) * TICKS_PER_SECOND - looks[-1][1]
        self.assertLessEqual(behind, 3, f"{behind:.1f} ticks behind the clock after 5 s")
        self.assertIsNone(box_left_edge(picture), "the box is still on the canvas")
        self.assertIsNone(page.message_box())
        # The page keeps its own title, and nothing went wrong on the way
        # (a blocked script or fetch would be an error here).
        self.assertEqual(page.js("return document.title;"), "Dunmarrow")
        self.assert_no_console_errors(page)
        self.quit_with_escape(page)

    def test_ten_seconds_of_play_follow_the_clock(self):
        page = self.open_page()
        stamp, _, _ = self.hold_right_from_start(page)
        sleep_until(page, stamp + 1.0)
        samples = []
        while not samples or samples[-1][0] - samples[0][0] < 10.0:
            stamp, picture = page.canvas()
            samples.append((stamp, self.tick_shown(picture)))
            time.sleep(1.0)  # few looks: each costs the browser time the game needs
        ticks = [tick for _, tick in samples]
        self.assertEqual(ticks, sorted(ticks), "the game went back in time")
        (t0, k0), (t1, k1) = samples[0], samples[-1]
        rate = (k1 - k0) / (t1 - t0)
        # The exact rate is measured in bench/; here: no tick lost, none doubled.
        self.assertAlmostEqual(rate, TICKS_PER_SECOND, delta=0.05 * TICKS_PER_SECOND,
                               msg=f"{rate:.2f} ticks/s")
        self.quit_with_escape(page)


if __name__ == "__main__":
    unittest.main()
