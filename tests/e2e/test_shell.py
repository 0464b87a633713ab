# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The game shell in a real window: geometry, Escape, the game-over box, start-up failures."""

import concurrent.futures
import os
import unittest

from drive.game import FAILED_EXIT, FAULT_SHIM, GAME_BIN, Game, nobody_can_run
from drive.game_case import GameTestCase
from drive.scene import PLAY_POSITION
from drive.waits import wait_until
from drive.xserver import XServer


class PlayAndLeave(GameTestCase):
    quick_intro = True

    def test_window_size_and_play_position_then_escape_ends_with_status_0(self):
        game = self.start_game()
        game.wait_for_window()
        self.assertEqual(self.x.geometry(game.window)[2:], (800, 600))
        game.hold_right_from_start()
        self.assertEqual(self.x.geometry(game.window), (*PLAY_POSITION, 800, 600))

        # Escape held: nothing happens until it is released, play goes on.
        # A second of the game's own ticks, whatever the machine's speed.
        game.keys("keydown", "Escape")
        _, held_on = game.frame_of_play()
        wait_until("the drops to fall on for a second while Escape is held",
                   lambda: game.frame_of_play()[1] >= held_on + 60, 20, 0,
                   seen=game.state_seen)
        self.assertIsNone(game.message_box(), "the box came up on the press")
        self.assertIsNone(game.proc.poll())

        # The box comes on the release, within a tick or two of it: the frame
        # left on screen under the box is the last one played. GTK may take
        # seconds to bring up its first window on a busy machine, so the
        # promptness is told in the game's ticks, not the test's seconds.
        _, before_release = game.frame_of_play()
        game.keys("keyup", "Escape")
        game.wait_for_message_box()
        _, under_the_box = game.frame_of_play()
        self.assertLessEqual(under_the_box - before_release, 30,
                             "play went on for half a second after Escape was let go")
        game.keys("keyup", "Right")
        game.dismiss_message_box()
        self.assertEqual(game.wait_for_exit(), 0)
        self.assertEqual(game.stderr, "")
        # The X server takes the windows of a program that has ended down
        # at once; a busy machine may be slow to let xwininfo say so.
        wait_until("no window left", lambda: not any(self.x.top_level_windows()), 30,
                   seen=lambda: f"the windows {self.x.top_level_windows()}")

    def test_a_hit_also_ends_with_the_box_and_status_0(self):
        game = self.start_game()
        game.wait_for_play()
        game.wait_for_message_box()
        game.dismiss_message_box()
        self.assertEqual(game.wait_for_exit(), 0)


class StartUpFailures(unittest.TestCase):
    """Each failure gives one line on standard error and status -1, leaving no window."""

    def run_failing(self, font="good", env=None, display=True, timeout=30, as_nobody=False):
        with XServer() as x:
            if not display:
                x.env = {k: v for k, v in x.env.items() if k != "DISPLAY"}
            game = Game(x, font=font, extra_env=env, as_nobody=as_nobody)
            try:
                status = game.wait_for_exit(timeout)
                windows = x.top_level_windows() if display else []
            finally:
                game.close()
            return status, game.stderr, windows

    def assert_failure(self, outcome, line):
        status, stderr, windows = outcome
        self.assertEqual(status, FAILED_EXIT)
        self.assertEqual(stderr, line + "\n")
        self.assertEqual([w for w in windows if w], [], "a window was left behind")

    def test_no_display(self):
        self.assert_failure(self.run_failing(display=False), "failed to create display!")

    def test_bad_font_files(self):
        # A glyph the game draws, damaged to a bar wider than the TTF addon's
        # glyph cache page: the addon would write past the page.
        for kind in ["missing", "empty", "not a font", "truncated",
                     "a drawn glyph too wide for the glyph cache", "directory", "unreadable"]:
            with self.subTest(font=kind):
                # Root reads any file, so the unreadable font is tried as nobody.
                as_nobody = kind == "unreadable" and os.geteuid() == 0
                if as_nobody and not nobody_can_run(GAME_BIN):
                    self.skipTest(f"the user nobody cannot reach {GAME_BIN}")
                self.assert_failure(self.run_failing(font=kind, as_nobody=as_nobody),
                                    "failed to load font Advert-Regular.ttf!")

    def test_library_failures(self):
        if not FAULT_SHIM:
            self.fail("DUNMARROW_FAULT_SHIM is not set")
        cases = {
            "al_install_system": "failed to initialize allegro!",
            "al_create_display": "failed to create display!",
            "al_init_ttf_addon": "failed to initialize the font addons!",
            "al_load_font": "failed to load font Advert-Regular.ttf!",
            "al_init_primitives_addon": "failed to initialize the primitives addon!",
            "al_install_keyboard": "failed to install the keyboard!",
            "al_create_timer": "failed to create the timer!",
            "al_create_event_queue": "failed to create the event queue!",
        }
        # No signal (a negative status), no hang (a time-out), no window left.
        # The later failures come after the intro; run them side by side.
        with concurrent.futures.ThreadPoolExecutor(len(cases)) as pool:
            outcomes = {call: pool.submit(self.run_failing,
                                          env={"LD_PRELOAD": FAULT_SHIM, "DUNMARROW_FAIL": call})
                        for call in cases}
            for call, line in cases.items():
                with self.subTest(call=call):
                    self.assert_failure(outcomes[call].result(), line)


if __name__ == "__main__":
    unittest.main()
