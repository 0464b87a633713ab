# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The desktop game's test case: an X server (or a desktop session) for
each test, and its games."""

import os
import unittest

from .game import GAME_BIN, Game
from .xserver import XServer


class GameTestCase(unittest.TestCase):
    """Gives each test its own X server (or what display_server makes, a
    desktop session say); self.x and self.start_game()."""

    display_server = XServer
    # A test case that does not look at the intro sets this (Game's quick_intro).
    quick_intro = False

    def setUp(self):
        if not GAME_BIN or not os.path.exists(GAME_BIN):
            self.fail("DUNMARROW_BIN does not name the game executable")
        self.x = self.display_server().__enter__()
        self.addCleanup(self.x.__exit__)

    def start_game(self, **kwargs):
        kwargs.setdefault("quick_intro", self.quick_intro)
        game = Game(self.x, **kwargs)
        self.addCleanup(game.close)
        return game

    def quit_with_escape(self, game):
        """Lets go of the arrows, presses and releases Escape, dismisses the
        game-over box and checks the game ends with status 0."""
        game.keys("keyup", "Right", "Left")
        game.keys("key", "Escape")
        game.dismiss_message_box()
        self.assertEqual(game.wait_for_exit(), 0)
