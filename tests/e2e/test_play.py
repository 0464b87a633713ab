# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""Playing the real game: being hit, running away, and what a frame shows."""

import os
import random
import time
import unittest

from drive.game_case import GameTestCase
from drive.pictures import (GROUND_BAND, drop_heights, is_box_red, is_ground_green, is_text_red,
                            tick_shown)
from drive.timeline import box_step, slot_start
from drive.waits import wait_until



class Play(GameTestCase):
    quick_intro = True

    def test_standing_still_is_hit_on_tick_54(self):
        game = self.start_game()
        game.wait_for_play()
        # The tick of the hit is told by the frame it leaves, not by the
        # test's clock: the pacing test holds the game to 60 ticks a second.
        game.wait_for_message_box()
        # The last frame on screen is the one of the hit: every drop one tick's
        # fall short of landing for 54 ticks, slot 6 at 511, just inside the box.
        expected = tuple(y0 + 54 * speed for _, y0, speed in slot_start())
        self.assertEqual(drop_heights(game.screenshot()), expected)
        self.assertEqual(expected[5], 511)
        game.dismiss_message_box()
        self.assertEqual(game.wait_for_exit(), 0)

    def test_holding_right_runs_off_past_780_and_plays_on_until_escape(self):
        game = self.start_game()
        game.hold_right_from_start()
        # 5 px a tick from 400: gone past the right edge in well under 2 s.
        wait_until("the box to leave the window",
                   lambda: game.screenshot().bounds(is_box_red, (0, 500, 799, 560)) is None, 10,
                   seen=game.state_seen)
        picture, _ = game.ticks_pass(60)
        self.assertIsNone(picture.bounds(is_box_red, (0, 500, 799, 560)))
        self.assertIsNone(game.message_box(), "the game ended by itself")
        self.assertIsNone(game.proc.poll())
        # The score line counts the landings by now.
        self.assertIsNotNone(picture.bounds(is_text_red, (0, 30, 799, 90)))
        self.quit_with_escape(game)

    def test_a_press_at_any_moment_of_a_tick_moves_the_box_on_the_next_ticks_frame(self):
        # The game reads the keys as each tick begins, and draws and flips
        # that tick's frame at once: so whenever in a tick a press comes, the
        # first tick the game takes after the press shows the box a step on
        # (or the tick before it already did: see frame_log_shim.cpp). The
        # game's own log puts presses, ticks and frames in the order it met
        # them. The presses come at random moments; the box is kept between
        # 438 and 462, where no drop falls meanwhile.
        game = self.start_game(frame_log=True)
        game.hold_right_from_start()
        wait_until("the box past 440", lambda: (game.box_x() or 0) >= 440, 10, 0,
                   seen=game.state_seen)
        game.keys("keyup", "Right")
        for press in range(40):
            seen = len(game.frame_log())
            log = wait_until("three frames", lambda: (
                log := game.frame_log()[seen:]) and sum(e[0] == "frame" for e in log) >= 3 and log,
                5, 0, seen=game.state_seen)
            x = [e[1] for e in log if e[0] == "frame"][-1]
            key = "Left" if x > 450 else "Right"
            time.sleep(random.uniform(0, 1 / 60))
            game.keys("keydown", key)

            def the_next_ticks_frame():
                # The first frame after the first tick after the press, and
                # the log up to it.
                log = game.frame_log()[seen:]
                try:
                    ticked = log.index(["tick"], log.index([key.lower()]))
                except ValueError:
                    return None  # no press, or no tick after it, yet
                shown = next((i for i in range(ticked, len(log)) if log[i][0] == "frame"), None)
                return shown and (log[shown], log[:shown + 1])
            frame, logged = wait_until(f"the press of {key} and the frame of the next tick",
                                       the_next_ticks_frame, 5, 0, seen=game.state_seen)
            game.keys("keyup", key)
            with self.subTest(press=press, key=key, standing_at=x):
                step = box_step()
                self.assertEqual(frame[1], x + (step if key == "Right" else -step),
                                 "the game's log from before the press to that frame: " +
                                 ", ".join(" ".join(str(v) for v in e) for e in logged))
        self.assertIsNone(game.message_box())
        self.quit_with_escape(game)

    def test_a_frame_shows_band_block_drops_and_score_line(self):
        game = self.start_game()
        game.wait_for_play()
        # Any whole frame of play from the second on will do, up to the hit's
        # on tick 54: the score line is drawn after each flip, so the first
        # frame has none yet.
        picture, _ = wait_until("a frame from tick 2 on",
                                lambda: (frame := game.frame_of_play())[1] >= 2 and frame, 10, 0,
                                seen=game.state_seen)
        if os.environ.get("DUNMARROW_SCREENSHOT"):
            self.x.save_png(game.window, os.environ["DUNMARROW_SCREENSHOT"])

        self.assertEqual(picture.bounds(is_ground_green), GROUND_BAND)
        self.assertEqual(picture.bounds(is_box_red, (0, 450, 799, 599)), (395, 505, 414, 554))

        # Every drop is one tick's worth of falling from its start, all on the
        # same tick, one before their first landing.
        self.assertLessEqual(tick_shown(self, picture), 54)

        score = picture.bounds(is_text_red, (0, 20, 399, 90))
        level = picture.bounds(is_text_red, (400, 20, 799, 90))
        self.assertTrue(205 <= score[2] <= 215 and 30 <= score[1] <= 46, score)
        self.assertTrue(690 <= level[2] <= 700 and 30 <= level[1] <= 46, level)

        self.quit_with_escape(game)


if __name__ == "__main__":
    unittest.main()
