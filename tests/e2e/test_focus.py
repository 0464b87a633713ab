# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The game window and the rest of the desktop: focus moving away, the close button."""

import unittest

from drive.game_case import GameTestCase
from drive.pictures import box_x
from drive.timeline import columns_through
from drive.waits import wait_until

# Half a second of the game's own ticks: how long the box must be seen to
# stand, on frames the game drew, before it counts as standing.
STAND_TICKS = 30
# The ticks a test may still take once the box has stopped: no drop may
# reach the box's column within them.
STANDING_HORIZON = 1200


class Focus(GameTestCase):
    quick_intro = True

    def box_stops(self, game):
        """(x, tick) of the first frame after which the box is seen standing:
        a later frame, of a later tick, shows it at the same x. It must stand
        where no drop reaches it for STANDING_HORIZON ticks, so that all the
        test checks afterwards is checked: the box, run right from x 400, is
        stopped before it reaches the next drop's column at 500."""
        last = []

        def stopped():
            picture, tick = game.frame_of_play()
            x = box_x(picture)
            self.assertIsNotNone(x, f"the box ran off the window, by tick {tick}")
            if last and last[-1][0] == x and tick > last[-1][1]:
                return True
            last.append((x, tick))
            return False
        wait_until("the box to stop", stopped, 10, 0, seen=game.state_seen)
        x, tick = last[-1]
        self.assertNotIn(x, columns_through(tick + STANDING_HORIZON),
                         f"the box stopped at x {x} on tick {tick}, where a drop will meet it: "
                         "the focus took that long to leave")
        return x, tick

    def box_stands(self, game, x, since, what):
        """Watches the frames the game draws until STAND_TICKS more ticks have
        passed, the box at x on every one and the game going on."""
        end = since + STAND_TICKS

        def stood():
            picture, tick = game.frame_of_play()
            self.assertEqual(box_x(picture), x, f"{what}, by tick {tick}")
            return tick >= end
        wait_until(f"tick {end}", stood, 10, 0, seen=game.state_seen)
        self.assertIsNone(game.message_box(), f"the game ended with the box at x {x}")

    def right_held_through_a_round_trip(self, leave, come_back):
        """Plays with Right held from before play; once the box runs,
        leave() takes the focus to another window, where Right is let go,
        and come_back() brings it back to the game. The box stops where it
        stood when the focus left, wherever that is (the game says so in
        the frames it goes on drawing), stays there, and Right moves it on
        again. Returns the game, still in play."""
        game = self.start_game()
        game.wait_for_window()
        # Held from the intro on, Right moves the box from the first ticks of
        # play (see hold_right_from_start): it never stands under slot 6.
        game.keys("keydown", "Right")
        game.wait_for_play()
        wait_until("the box to pass x 400", lambda: (game.box_x() or 0) > 400, 10, 0,
                   seen=game.state_seen)
        leave()
        self.x.key_to_focus("keyup", "Right")
        stopped, tick = self.box_stops(game)
        self.box_stands(game, stopped, tick, "the box ran on with the focus away")

        come_back(game)
        _, tick = game.frame_of_play()
        self.box_stands(game, stopped, tick, "the box ran on once the focus was back")

        game.keys("keydown", "Right")
        wait_until("the box to move on", lambda: (game.box_x() or 805) > stopped, 10, 0,
                   seen=game.state_seen)
        return game

    def test_a_key_let_go_in_another_window_does_not_stay_held(self):
        other = self.x.plain_window()
        game = self.right_held_through_a_round_trip(lambda: self.x.focus(other),
                                                    lambda game: self.x.focus(game.window))
        self.quit_with_escape(game)

    def test_the_close_button_does_nothing_during_play(self):
        game = self.start_game()
        game.hold_right_from_start()  # out of the drops' way
        _, before = game.frame_of_play()
        self.x.request_close(game.window)
        # Half a second of ticks on: the game plays on, with no box.
        wait_until("the ticks to go on", lambda: game.frame_of_play()[1] >= before + STAND_TICKS,
                   10, 0, seen=game.state_seen)
        self.assertIsNone(game.message_box(), "the close request ended the game")
        self.assertIsNone(game.proc.poll(), "the close request ended the program")
        self.quit_with_escape(game)


if __name__ == "__main__":
    unittest.main()
