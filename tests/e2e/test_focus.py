# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The game window and the rest of the desktop: focus moving away, the close button."""

import unittest

from drive.game_case import GameTestCase
from drive.pictures import box_x
from drive.waits import wait_until

# Half a second of the game's own ticks: how long the box must be seen to
# stand, on frames the game drew, before it counts as standing.
STAND_TICKS = 30


class Focus(GameTestCase):
    quick_intro = True

    def box_stops(self, game):
        """(x, tick) of the first frame after which the box is seen standing:
        a later frame, of a later tick, shows it at the same x."""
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
        return last[-1]

    def box_stands(self, game, x, since, what):
        """Watches the frames the game draws until STAND_TICKS more ticks have
        passed, the box at x on every one. A drop that meets a box standing
        in its column ends the game: the hit's frame must then show the box
        at x as well, and this returns False."""
        end = since + STAND_TICKS

        def stood():
            picture, tick = game.frame_of_play()
            self.assertEqual(box_x(picture), x, f"{what}, by tick {tick}")
            return tick >= end or game.message_box() is not None
        wait_until(f"tick {end}", stood, 10, 0, seen=game.state_seen)
        if game.message_box() is None:
            return True
        self.assertEqual(box_x(game.frame_of_play()[0]), x, f"{what}, on the hit's frame")
        return False

    def test_a_key_let_go_in_another_window_does_not_stay_held(self):
        other = self.x.plain_window()
        game = self.start_game()
        game.wait_for_window()
        # Held from the intro on, Right moves the box from the first ticks of
        # play (see hold_right_from_start): it never stands under slot 6.
        game.keys("keydown", "Right")
        game.wait_for_play()
        # The player switches to another application while the box runs,
        # and lets go of Right there. The box stops where it stood when the
        # switch reached the game, wherever that is: the game says so in
        # the frames it goes on drawing.
        wait_until("the box to pass x 400", lambda: (game.box_x() or 0) > 400, 10, 0,
                   seen=game.state_seen)
        self.x.focus(other)
        self.x.key_to_focus("keyup", "Right")
        stopped, tick = self.box_stops(game)
        if not self.box_stands(game, stopped, tick, "the box ran on with the focus away"):
            return  # a drop met it where it stood: it never moved again

        self.x.focus(game.window)
        _, tick = game.frame_of_play()
        if not self.box_stands(game, stopped, tick, "the box ran on once the focus was back"):
            return

        # The keys work as before: Right moves the box on.
        game.keys("keydown", "Right")
        wait_until("the box to move on", lambda: (game.box_x() or 805) > stopped, 10, 0,
                   seen=game.state_seen)
        self.quit_with_escape(game)

    def test_the_close_button_does_nothing_during_play(self):
        game = self.start_game()
        self.hold_right_from_start(game)  # out of the drops' way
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
