"""A minute of play in the real window leaves the resident memory flat."""

import time
import unittest

from harness import GameTestCase


class Memory(GameTestCase):
    def test_a_minute_of_play_leaves_resident_memory_flat(self):
        game = self.start_game()
        self.hold_right_from_start(game)

        def rss_kb():
            with open(f"/proc/{game.proc.pid}/status") as f:
                return next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))

        samples = []
        for _ in range(60):
            samples.append(rss_kb())
            time.sleep(1.0)
        settled = samples[5:]
        self.assertLess(max(settled) - settled[0], 1536,
                        f"resident memory grew: {settled[0]} kB to {max(settled)} kB")
        self.assertIsNone(game.proc.poll())


if __name__ == "__main__":
    unittest.main()
