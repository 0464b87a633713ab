"""Playing the real game: being hit, running away, and what a frame shows."""

import os
import time
import unittest

from harness import (GameTestCase, TICK, is_box_red, is_drop_blue, is_text_red, wait_until)

# Where each slot starts and how far it falls per tick at level 1.
SLOT_START = [(30, 5, 7), (110, 10, 5), (190, 20, 7), (270, 15, 7), (350, 30, 5),
              (400, 25, 9), (500, 30, 9), (580, 40, 5), (650, 20, 7), (730, 35, 9)]


def drop_centres(picture):
    """Centres of the blue squares, found in each slot's own column."""
    centres = []
    for x, _, _ in SLOT_START:
        square = picture.bounds(is_drop_blue, (x - 5, 0, x + 4, 599))
        centres.append(None if square is None else ((square[0] + square[2] + 1) // 2,
                                                     (square[1] + square[3] + 1) // 2))
    return centres


class Play(GameTestCase):
    def test_standing_still_is_hit_about_54_ticks_into_play(self):
        game = self.start_game()
        play_started = game.wait_for_play()
        game.wait_for_message_box(timeout=5)
        seconds = time.monotonic() - play_started
        self.assertAlmostEqual(seconds, 54 * TICK, delta=0.5)
        game.dismiss_message_box()
        self.assertEqual(game.wait_for_exit(), 0)

    def test_holding_right_runs_off_past_780_and_plays_on_until_escape(self):
        game = self.start_game()
        self.hold_right_from_start(game)
        # 5 px a tick from 400: gone past the right edge in well under 2 s.
        wait_until("the box to leave the window",
                   lambda: game.screenshot().bounds(is_box_red, (0, 500, 799, 560)) is None, 5)
        time.sleep(1.0)
        picture = game.screenshot()
        self.assertIsNone(picture.bounds(is_box_red, (0, 500, 799, 560)))
        self.assertIsNone(game.message_box(), "the game ended by itself")
        self.assertIsNone(game.proc.poll())
        # The score line counts the landings by now.
        self.assertIsNotNone(picture.bounds(is_text_red, (0, 30, 799, 90)))
        self.quit_with_escape(game)

    def test_a_frame_shows_band_block_drops_and_score_line(self):
        game = self.start_game()
        game.wait_for_play()
        time.sleep(0.3)  # well before the hit on tick 54
        picture = game.screenshot()
        if os.environ.get("DUNMARROW_SCREENSHOT"):
            self.x.save_png(game.window, os.environ["DUNMARROW_SCREENSHOT"])

        self.assertEqual(picture.bounds(lambda r, g, b: (r, g, b) == (0, 255, 0)),
                         (0, 555, 799, 599))
        self.assertEqual(picture.bounds(is_box_red, (0, 450, 799, 599)), (395, 505, 414, 554))

        # Every drop is one tick's worth of falling from its start, all on the
        # same tick: the picture shows one whole frame.
        ticks = set()
        for (x, y0, speed), centre in zip(SLOT_START, drop_centres(picture)):
            self.assertIsNotNone(centre, f"no drop in column {x}")
            self.assertEqual(centre[0], x)
            self.assertEqual((centre[1] - y0) % speed, 0, f"drop in column {x} off its track")
            ticks.add((centre[1] - y0) // speed)
        self.assertEqual(len(ticks), 1, f"drops from different ticks: {ticks}")

        score = picture.bounds(is_text_red, (0, 20, 399, 90))
        level = picture.bounds(is_text_red, (400, 20, 799, 90))
        self.assertTrue(205 <= score[2] <= 215 and 30 <= score[1] <= 46, score)
        self.assertTrue(690 <= level[2] <= 700 and 30 <= level[1] <= 46, level)

        self.quit_with_escape(game)


if __name__ == "__main__":
    unittest.main()
