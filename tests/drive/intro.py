# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The intro: its screens and their rests, as a player sees them."""

import collections

from .pictures import shows_play
from .scene import COUNTDOWN, INTRO_RESTS, TITLE_CARD

# The ink of a line of text starts below the y it is drawn at (the font's
# ascent is taller than its capitals) and ends near the x it is right-aligned
# to: a little before it for most last glyphs (their side bearing), a pixel
# past it for one that overhangs its advance (the "f" of "Harrowleaf").
# These bands allow for both.
SIDE_BEARING = 8
OVERHANG = 2
ASCENT_GAP = 16
LINE_HEIGHT = 50


def line_band(y):
    return (0, y, 799, y + LINE_HEIGHT)


def assert_line(test, picture, end_x, top_y, what):
    ink = picture.ink_bounds(line_band(top_y))
    test.assertIsNotNone(ink, f"{what}: nothing drawn")
    test.assertTrue(end_x - SIDE_BEARING <= ink[2] <= end_x + OVERHANG,
                    f"{what}: ends at x {ink[2]}")
    test.assertTrue(top_y <= ink[1] <= top_y + ASCENT_GAP, f"{what}: top at y {ink[1]}")
    return ink


# One look at the intro, by a game on the desktop or a page (look_at_intro):
# when it began and by when it was seen (one moment on a page's clock), what
# it saw, where the window stood (None on a page), and whether play had begun.
Look = collections.namedtuple("Look", "taken seen_by picture position playing")

# What watch_intro saw: the screens as (time first seen, picture); when each
# screen came and play began, as (earliest, latest) from the looks either
# side (see assert_rests); the window positions seen before play (none on a
# page); and the first look at play as (time, picture), where a look at
# play takes a picture (a page's does).
IntroSeen = collections.namedtuple("IntroSeen", "screens changes positions first_play")


def watch_intro(test, game, on_each_look=None):
    """Watches the intro of a desktop game or a page until play begins, and
    returns an IntroSeen. on_each_look(seen, now) runs after every look.

    A screen seen by one look only, with other ink at the next, is taken
    back: that look caught a frame as it was being put into the window, the
    top of one screen over the bottom of the last."""
    seen = IntroSeen([], [], set(), None)
    started = game.started_at()
    last_ink = None
    previous = started
    seen_once = False
    while True:
        look = game.look_at_intro()
        ink = None if look.playing else look.picture.ink_bounds()
        if seen_once and ink != last_ink:
            seen.screens.pop()
            previous = seen.changes.pop()[0]
            last_ink = seen.screens[-1][1].ink_bounds() if seen.screens else None
        seen_once = False
        if look.playing:
            seen.changes.append((previous, look.seen_by))
            return seen._replace(first_play=(look.taken, look.picture))
        if look.position is not None:
            seen.positions.add(look.position)
        if ink and ink != last_ink:
            seen.screens.append((look.taken, look.picture))
            seen.changes.append((previous, look.seen_by))
            last_ink, seen_once = ink, True
        previous = look.taken
        if on_each_look:
            on_each_look(seen, look.taken)
        test.assertLess(len(seen.screens), 10, "more screens than the intro has")
        if look.taken - started >= 30:
            test.fail("the intro never ended; its screens seen: "
                      + ", ".join(describe_screen(picture) for _, picture in seen.screens)
                      + f"; {game.state_seen()}")


def assert_rests(test, changes, delta, rests=INTRO_RESTS):
    """Each screen stays up for its rest, to within delta. A look sees a
    screen some time after it came, and later still on a busy machine, so
    each change is known only to lie between the last look without it and
    the first look with it (changes holds those pairs); a rest passes when
    some length the looks allow is within delta of it. Looks more than a
    second apart time nothing, and fail. (The first screen may be up at the
    first look: it came after the game started, and that is all.)"""
    for earliest, latest in changes[1:]:
        test.assertLess(latest - earliest, 1.0,
                        f"looks {latest - earliest:.2f} s apart: too far to time the intro")
    for ((came, seen), (went, gone)), (rest, what) in zip(zip(changes, changes[1:]), rests):
        shortest, longest = went - seen, gone - came
        test.assertTrue(shortest - delta <= rest <= longest + delta,
                        f"{what} stayed between {shortest:.2f} s and {longest:.2f} s, not {rest} s")


def describe_screen(picture):
    """A screen in a few words, for a failure: where its ink lies, and
    whether it has play's ground."""
    ground = " with the ground" if shows_play(picture) else ""
    return f"ink {picture.ink_bounds()}{ground}"


def assert_intro_screens(test, screens):
    """The title card's three lines, then each countdown word alone."""
    test.assertEqual(len(screens), 1 + len(COUNTDOWN),
                     "title card and each countdown word; seen: "
                     + ", ".join(describe_screen(picture) for _, picture in screens))
    title = screens[0][1]
    for end_x, top_y, what in TITLE_CARD:
        assert_line(test, title, end_x, top_y, what.strip())
    for (_, picture), (end_x, top_y, word) in zip(screens[1:], COUNTDOWN):
        ink = assert_line(test, picture, end_x, top_y, word)
        test.assertEqual(picture.ink_bounds(), ink, f"{word} is not alone on its screen")
        for _, line_y, _ in TITLE_CARD:  # the title card is gone
            if line_y != top_y:
                test.assertIsNone(picture.ink_bounds(line_band(line_y)))
