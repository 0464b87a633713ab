# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""Hostile surroundings: the display lost mid-game, standard streams closed,
a font name that is not a regular file."""

import concurrent.futures
import time
import unittest

from drive.game import FAILED_EXIT, Game
from drive.game_case import GameTestCase
from drive.waits import Timeout, run
from drive.xserver import XServer

LOST_DISPLAY_EXIT = 1
LOST_DISPLAY_LINE = "lost the connection to the display!\n"
REPEATS = 3  # the hang this guards against was a race: it showed in 7 of 11 tries


def lose_the_display(phase, how):
    """Starts a game in its own X server, takes the display away in the given
    phase and returns (status, seconds from the loss to the exit, stderr)."""
    with XServer() as x:
        game = Game(x, quick_intro=phase != "intro")
        try:
            game.wait_for_window()
            if phase == "intro":
                time.sleep(1.0)
            elif phase == "play":
                game.hold_right_from_start()
            elif phase == "box":
                game.wait_for_play()
                game.wait_for_message_box()
            if how == "X server killed":
                lost = time.monotonic()
                x.kill()
            else:
                run(["xdotool", "windowkill", str(game.window)], x.env)
                lost = time.monotonic()
            try:
                status = game.wait_for_exit(timeout=10)
            except Timeout:
                return None, None, ""
            return status, time.monotonic() - lost, game.stderr
        finally:
            game.close()


class LostDisplay(unittest.TestCase):
    def test_the_game_ends_at_once_with_status_1_when_its_display_goes(self):
        cases = [("intro", "X server killed"), ("play", "X server killed"),
                 ("box", "X server killed"), ("play", "client killed")]
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            outcomes = {(case, n): pool.submit(lose_the_display, *case)
                        for case in cases for n in range(REPEATS)}
            for (case, n), outcome in outcomes.items():
                with self.subTest(phase=case[0], how=case[1], attempt=n):
                    status, seconds, stderr = outcome.result()
                    self.assertIsNotNone(status, "the game hung")
                    self.assertEqual(status, LOST_DISPLAY_EXIT, f"not status 1: {stderr}")
                    self.assertEqual(stderr, LOST_DISPLAY_LINE)
                    self.assertLess(seconds, 2.0)


class ClosedStreams(GameTestCase):
    def test_font_missing_with_standard_error_closed_fails_without_hanging(self):
        game = self.start_game(font="missing", closed_fds=(2,))
        self.assertEqual(game.wait_for_exit(timeout=10), FAILED_EXIT)

    def test_standard_input_or_output_closed_the_game_still_plays_to_the_box(self):
        for fd in (0, 1):
            with self.subTest(closed=fd):
                game = self.start_game(closed_fds=(fd,))
                game.wait_for_play()
                game.dismiss_message_box()  # the hit on tick 54
                self.assertEqual(game.wait_for_exit(), 0, game.stderr)
                self.assertEqual(game.stderr, "")


class FontNotAFile(GameTestCase):
    def test_a_fifo_as_the_font_fails_at_once(self):
        game = self.start_game(font="fifo")
        self.assertEqual(game.wait_for_exit(timeout=10), FAILED_EXIT)
        self.assertLess(time.monotonic() - game.started, 1.0)
        self.assertEqual(game.stderr, "failed to load font Advert-Regular.ttf!\n")
        self.assertEqual([w for w in self.x.top_level_windows() if w], [],
                         "a window was left behind")


if __name__ == "__main__":
    unittest.main()
