"""The game window and the rest of the desktop: focus moving away, the close button."""

import time
import unittest

from harness import GameTestCase, drop_heights, wait_until


class Focus(GameTestCase):
    def assert_box_stands_still(self, game, message):
        first = game.box_x()
        time.sleep(0.3)
        self.assertEqual(game.box_x(), first, message)
        return first

    def test_a_key_let_go_in_another_window_does_not_stay_held(self):
        other = self.x.plain_window()
        game = self.start_game()
        game.wait_for_window()
        # Held from the intro on, Right moves the box from the first ticks of
        # play (see hold_right_from_start): it never stands under slot 6.
        game.keys("keydown", "Right")
        game.wait_for_play()
        # The player switches to another application while the box is past
        # slot 6's column (400) and short of slot 7's (500), where nothing
        # falls, and lets go of Right there.
        wait_until("the box to pass x 400", lambda: (game.box_x() or 0) > 400, 10, 0,
                   seen=game.state_seen)
        self.x.focus(other)
        self.x.key_to_focus("keyup", "Right")
        time.sleep(0.2)  # for the focus change to reach the game
        stopped = self.assert_box_stands_still(game, "the box ran on with the focus away")
        # Clear of slot 6 (400) and slot 7 (500) and well before tick 54.
        self.assertTrue(400 < stopped < 500, stopped)

        self.x.focus(game.window)
        time.sleep(0.2)
        back = self.assert_box_stands_still(game, "the box ran on once the focus was back")
        self.assertEqual(back, stopped)

        # The keys work as before: a short hold of Right moves the box on.
        game.keys("keydown", "Right")
        time.sleep(0.1)
        game.keys("keyup", "Right")
        wait_until("the box to move on", lambda: game.box_x() > stopped, 5, seen=game.state_seen)
        self.assertIsNone(game.message_box(), "the game ended")
        self.quit_with_escape(game)

    def test_the_close_button_does_nothing_during_play(self):
        game = self.start_game()
        self.hold_right_from_start(game)  # out of the drops' way
        self.x.request_close(game.window)
        before = drop_heights(game.screenshot())
        time.sleep(0.5)
        self.assertIsNone(game.message_box(), "the close request ended the game")
        self.assertIsNone(game.proc.poll(), "the close request ended the program")
        self.assertNotEqual(drop_heights(game.screenshot()), before, "play stopped")
        self.quit_with_escape(game)


if __name__ == "__main__":
    unittest.main()
