"""The title card and the countdown, watched in the real window."""

import time
import unittest

from harness import GameTestCase, PLAY_POSITION

# The ink of a line of text starts below the y it is drawn at (the font's
# ascent is taller than its capitals) and ends a little before the x it is
# right-aligned to (the last glyph's side bearing). These bands allow for both.
SIDE_BEARING = 8
ASCENT_GAP = 16
LINE_HEIGHT = 50


def line_band(y):
    return (0, y, 799, y + LINE_HEIGHT)


def assert_line(test, picture, end_x, top_y, what):
    ink = picture.ink_bounds(line_band(top_y))
    test.assertIsNotNone(ink, f"{what}: nothing drawn")
    test.assertTrue(end_x - SIDE_BEARING <= ink[2] <= end_x, f"{what}: ends at x {ink[2]}")
    test.assertTrue(top_y <= ink[1] <= top_y + ASCENT_GAP, f"{what}: top at y {ink[1]}")
    return ink


class IntroSequence(GameTestCase):
    def test_title_card_then_ready_set_go_then_play(self):
        game = self.start_game()
        game.wait_for_window()

        # Watch the screen change: (time it first showed, picture) per screen.
        screens = []
        last_ink = None
        positions = set()
        while True:
            geometry = self.x.geometry(game.window)
            if geometry[:2] == PLAY_POSITION:
                play_started = time.monotonic()
                break
            positions.add(geometry[:2])
            now = time.monotonic()
            picture = game.screenshot()
            ink = picture.ink_bounds()
            if ink and ink != last_ink:
                screens.append((now, picture))
                last_ink = ink
            if len(screens) == 1 and len(positions) == 1 and now - screens[0][0] < 0.3:
                # Escape during the intro: no keyboard exists yet to see it.
                game.keys("key", "Escape")
            self.assertLess(now - game.started, 20, "the intro never ended")

        self.assertNotIn(PLAY_POSITION, positions, "the window moved before the intro ended")
        self.assertEqual(len(screens), 4, "title card and three countdown words")

        title = screens[0][1]
        for end_x, top_y, what in [(700, 200, "title"), (560, 300, "author"), (450, 400, "year")]:
            assert_line(self, title, end_x, top_y, what)

        for (shown, picture), (end_x, word) in zip(screens[1:], [(480, "READY?"), (465, "SET"),
                                                                  (464, "GO!")]):
            ink = assert_line(self, picture, end_x, 200, word)
            self.assertEqual(picture.ink_bounds(), ink, f"{word} is not alone on its screen")
            self.assertTrue(picture.ink_bounds(line_band(300)) is None)

        times = [t for t, _ in screens] + [play_started]
        durations = [b - a for a, b in zip(times, times[1:])]
        for seconds, expected, what in zip(durations, [5, 2, 2, 2],
                                           ["title", "READY?", "SET", "GO!"]):
            self.assertAlmostEqual(seconds, expected, delta=0.4, msg=f"{what} lasted {seconds:.2f} s")

        # Play begins: Escape from the intro left no trace, so the game goes on.
        self.hold_right_from_start(game)
        time.sleep(1.0)
        self.assertIsNone(game.message_box())
        self.assertIsNone(game.proc.poll())
        self.quit_with_escape(game)


if __name__ == "__main__":
    unittest.main()
