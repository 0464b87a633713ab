# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""Pictures of the game, from a window or the page's canvas, and what they
show: the box, the drops, the ground, text."""

from .scene import DROP_BLUE, GROUND_GREEN, PLAYER_RED, TITLE_RED
from .timeline import drop_layout, play_timeline


class Picture:
    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def bounds(self, wanted, area=None):
        """(left, top, right, bottom) of the pixels wanted() accepts, inclusive; None if none."""
        left, top, right, bottom = area or (0, 0, self.width - 1, self.height - 1)
        found = None
        w = self.width
        for y in range(top, bottom + 1):
            row = self.data[3 * (y * w + left):3 * (y * w + right + 1)]
            for i in range(0, len(row), 3):
                if wanted(row[i], row[i + 1], row[i + 2]):
                    x = left + i // 3
                    if found is None:
                        found = [x, y, x, y]
                    else:
                        found[0] = min(found[0], x)
                        found[2] = max(found[2], x)
                        found[3] = y
        return tuple(found) if found else None

    def ink_bounds(self, area=None):
        """Like bounds() for every pixel that is not black, but fast: whole rows at a time."""
        left, top, right, bottom = area or (0, 0, self.width - 1, self.height - 1)
        found = None
        for y in range(top, bottom + 1):
            start = 3 * (y * self.width + left)
            row = self.data[start:start + 3 * (right - left + 1)]
            first = len(row) - len(row.lstrip(b"\0"))
            if first == len(row):
                continue
            last = len(row.rstrip(b"\0")) - 1
            x0, x1 = left + first // 3, left + last // 3
            if found is None:
                found = [x0, y, x1, y]
            else:
                found[0], found[2], found[3] = min(found[0], x0), max(found[2], x1), y
        return tuple(found) if found else None


def is_text_red(r, g, b):
    """Antialiased title-red text: red and nothing else, and not the box."""
    return 0 < r <= TITLE_RED[0] and g == 0 and b == 0


def is_box_red(r, g, b):
    return (r, g, b) == PLAYER_RED


def is_drop_blue(r, g, b):
    return (r, g, b) == DROP_BLUE


GROUND_BAND = (0, 555, 799, 599)


def is_ground_green(r, g, b):
    return (r, g, b) == GROUND_GREEN


def shows_play(picture):
    """Whether a picture of the game is a frame of play: the intro draws
    no ground."""
    return picture.at(400, 590) == GROUND_GREEN


# The rows the box stands on, from its top to the ground's first.
BOX_ROWS = (500, 560)


def box_x(picture, first_row=0):
    """player_x from the box in a picture of the game (its block starts 5 px
    left of it), or None when the box is off it. first_row: the game's row
    that is the picture's top one, for a picture of some rows only."""
    top, bottom = (row - first_row for row in BOX_ROWS)
    block = picture.bounds(is_box_red, (0, top, picture.width - 1, bottom))
    return None if block is None else block[0] + 5


def drop_heights(picture):
    """Each drop's height from its square, even when the square is cut by an edge."""
    heights = []
    for x, _, _, drifts in drop_layout():
        right = x + 44 if drifts else x + 4
        square = picture.bounds(is_drop_blue, (x - 5, 0, right, picture.height - 1))
        if square is None:
            return f"nothing in column {x}"
        top, bottom = square[1], square[3]
        if bottom - top == 9 or top > 0:
            heights.append(top + 5)
        else:
            heights.append(bottom - 4)  # cut by the top edge
    return tuple(heights)


def tick_shown(test, picture):
    """The tick a picture of play shows, from its drops' heights; it must
    show one whole frame of the game."""
    heights = drop_heights(picture)
    timeline = play_timeline()
    test.assertIn(heights, timeline, "the picture shows no whole frame of the game")
    return timeline[heights]
