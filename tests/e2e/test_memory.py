# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""A minute of play in the real window, and a minute with the game-over box
up, leave the resident memory flat."""

import os
import time
import unittest

from drive.game_case import GameTestCase


def rss_kb(game):
    with open(f"/proc/{game.proc.pid}/status") as f:
        return next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))


def wakeups(game):
    """How often the game's threads have given up the processor so far."""
    total = 0
    for task in os.listdir(f"/proc/{game.proc.pid}/task"):
        with open(f"/proc/{game.proc.pid}/task/{task}/status") as f:
            total += sum(int(line.split()[1]) for line in f
                         if line.startswith(("voluntary_ctxt_switches",
                                             "nonvoluntary_ctxt_switches")))
    return total


class MemoryInPlay(GameTestCase):
    quick_intro = True

    def test_a_minute_of_play_leaves_resident_memory_flat(self):
        game = self.start_game()
        game.hold_right_from_start()

        samples = []
        for _ in range(60):
            samples.append(rss_kb(game))
            time.sleep(1.0)
        settled = samples[5:]
        self.assertLess(max(settled) - settled[0], 1536,
                        f"resident memory grew: {settled[0]} kB to {max(settled)} kB")
        self.assertIsNone(game.proc.poll())


class MemoryWithTheBoxUp(GameTestCase):
    quick_intro = True

    def test_a_minute_with_the_box_up_leaves_resident_memory_flat(self):
        game = self.start_game()
        game.wait_for_play()
        game.wait_for_message_box()  # the hit on tick 54

        # A timer left ticking wakes the game 60 times a second more.
        before = wakeups(game)
        time.sleep(5.0)
        self.assertLess((wakeups(game) - before) / 5.0, 40, "the game timer still ticks")

        # Its ticks pile up in the unread queue: about 240 kB a minute once the
        # queue's first pages are full, which takes up to a minute here.
        time.sleep(25.0)
        before = rss_kb(game)
        time.sleep(60.0)
        after = rss_kb(game)
        self.assertLess(after - before, 64, f"resident memory grew: {before} kB to {after} kB")
        game.dismiss_message_box()
        self.assertEqual(game.wait_for_exit(), 0)


if __name__ == "__main__":
    unittest.main()
