# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""Keeping time: the game handles one tick per 1/60 s, none merged or lost.

The drops' heights are a pure function of the tick count, so a screenshot
tells which tick's frame it shows; print_timeline (built from the real rules)
gives the table to look it up in.
"""

import os
import signal
import time
import unittest

from drive.game_case import GameTestCase
from drive.pictures import drop_heights
from drive.timeline import load_timeline


def fit_line(points):
    """Least squares tick = a + b * t; returns (a, b)."""
    n = len(points)
    mean_t = sum(t for t, _ in points) / n
    mean_k = sum(k for _, k in points) / n
    b = (sum((t - mean_t) * (k - mean_k) for t, k in points)
         / sum((t - mean_t) ** 2 for t, _ in points))
    return mean_k - b * mean_t, b


class Pacing(GameTestCase):
    quick_intro = True

    def setUp(self):
        super().setUp()
        self.timeline = load_timeline(3000)

    def sample_ticks(self, game, seconds):
        """(time, tick) of the frame on screen, as often as screenshots allow."""
        samples = []
        torn = []
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            before = time.monotonic()
            picture = game.screenshot()
            after = time.monotonic()
            heights = drop_heights(picture)
            if heights in self.timeline:
                samples.append(((before + after) / 2, self.timeline[heights]))
                torn = []
                continue
            # The software renderer puts each frame into the window while a
            # screenshot may be reading it: a look can catch the top of one
            # frame over the bottom of the last. A game showing no frame at
            # all shows it look after look.
            torn.append(heights)
            if len(torn) == 3:
                self.fail(f"three screenshots in a row showed no frame of the game: drops at {torn}")
        return samples

    def test_ten_seconds_are_600_ticks_and_those_queued_while_stopped_are_worked_off(self):
        game = self.start_game()
        game.hold_right_from_start()
        # The first frames are slow while the software renderer compiles its
        # shaders; the ticks that queue meanwhile are worked off right after.
        # Measure once that is over.
        time.sleep(1.5)
        samples = self.sample_ticks(game, 10.5)
        t0 = samples[0][0]
        a, b = fit_line(samples)
        with self.subTest("ten seconds of play are 600 ticks"):
            ticks = [k for _, k in samples]
            self.assertEqual(ticks, sorted(ticks), "the game went back in time")
            self.assertAlmostEqual(b * 10, 600, delta=2,
                                   msg=f"samples (s, tick): {[(round(t - t0, 2), k) for t, k in samples]}")

        os.kill(game.proc.pid, signal.SIGSTOP)
        time.sleep(1.0)
        os.kill(game.proc.pid, signal.SIGCONT)
        time.sleep(1.0)  # the 60 queued ticks are worked off in well under this
        after = self.sample_ticks(game, 2.0)
        with self.subTest("the ticks queued while stopped are all worked off"):
            # Back on the line the ten seconds before the stop drew: none
            # merged, none lost.
            for t, tick in after:
                self.assertAlmostEqual(tick, a + b * t, delta=3, msg=f"{t - t0:.2f} s on")
        self.assertIsNone(game.message_box())
        self.quit_with_escape(game)


if __name__ == "__main__":
    unittest.main()
