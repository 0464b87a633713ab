"""A minute of play in the real window leaves the resident memory flat."""

import time
import unittest

from harness import GameTestCase


def rss_kb(game):
    with open(f"/proc/{game.proc.pid}/status") as f:
        return next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))


class Memory(GameTestCase):
    def test_a_minute_of_play_leaves_resident_memory_flat(self):
        game = self.start_game()
        self.hold_right_from_start(game)

        samples = []
        for _ in range(60):
            samples.append(rss_kb(game))
            time.sleep(1.0)
        settled = samples[5:]
        self.assertLess(max(settled) - settled[0], 1536,
                        f"resident memory grew: {settled[0]} kB to {max(settled)} kB")
        self.assertIsNone(game.proc.poll())


    def test_a_minute_with_the_box_up_leaves_resident_memory_flat(self):
        game = self.start_game()
        game.wait_for_play()
        game.wait_for_message_box()  # the hit on tick 54
        time.sleep(5.0)  # for the box to settle
        before = rss_kb(game)
        time.sleep(60.0)
        after = rss_kb(game)
        # A timer left ticking into the unread queue grows it by about 250 kB
        # a minute; an idle box by nothing that page rounding would show.
        self.assertLess(after - before, 64, f"resident memory grew: {before} kB to {after} kB")
        game.dismiss_message_box()
        self.assertEqual(game.wait_for_exit(), 0)


if __name__ == "__main__":
    unittest.main()
