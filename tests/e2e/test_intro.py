# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The title card and the countdown, watched in the real window."""

import unittest

from drive.scene import PLAY_POSITION
from drive.game_case import GameTestCase
from drive.intro import assert_intro_screens, assert_rests, watch_intro


class IntroSequence(GameTestCase):
    def test_title_card_then_ready_set_go_then_play(self):
        game = self.start_game()
        game.wait_for_window()

        held = []

        def press_escape_early(seen, now):
            screens = seen.screens
            if len(screens) == 1 and len(seen.positions) == 1 and now - screens[0][0] < 0.3:
                # Escape during the intro: no keyboard exists yet to see it.
                game.keys("key", "Escape")
            elif len(screens) >= 2 and not held:
                # Right goes down before play, after Escape, so that the box
                # moves from the first ticks however late this test looks.
                game.keys("keydown", "Right")
                held.append(now)

        seen = watch_intro(self, game, press_escape_early)
        self.assertNotIn(PLAY_POSITION, seen.positions, "the window moved before the intro ended")
        assert_intro_screens(self, seen.screens)
        assert_rests(self, seen.changes, delta=0.25)

        # Play begins: Escape from the intro left no trace, so the game goes on.
        game.hold_right_from_start()
        game.ticks_pass(60)
        self.assertIsNone(game.message_box())
        self.assertIsNone(game.proc.poll())
        self.quit_with_escape(game)


if __name__ == "__main__":
    unittest.main()
