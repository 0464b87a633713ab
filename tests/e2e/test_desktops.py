# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The game on the desktops Linux players have: GNOME's and KDE Plasma's
Wayland sessions (and GNOME's compositor without its shell) and sway,
where it runs through Xwayland, and the X11 desktops of Xfce, MATE, KDE
and GNOME. Each session delivers the keys and moves the focus as the
desktop does (desktop_sessions.py); the focus tests run there too."""

import functools
import os
import shutil
import socket
import subprocess
import tempfile
import unittest

import test_focus
from drive.desktop_sessions import (GnomeOnXorg, GnomeShellSession, KWinSession, MateDesktop,
                                    MutterSession, PlasmaOnX11, SwaySession, XfceDesktop)
from drive.game_case import GameTestCase
from drive.intro import assert_intro_screens, watch_intro
from drive.pictures import Picture
from drive.waits import wait_until


def centre(geometry):
    x, y, width, height = geometry
    return x + width // 2, y + height // 2


def holds(geometry, point):
    x, y, width, height = geometry
    return x <= point[0] < x + width and y <= point[1] < y + height


def cut(picture, geometry):
    x, y, width, height = geometry
    rows = [picture.data[3 * (row * picture.width + x):3 * (row * picture.width + x + width)]
            for row in range(y, y + height)]
    return Picture(width, height, b"".join(rows))


def words_read(picture):
    """The words OCR reads in a picture, each with its box (left, top,
    width, height) in the picture."""
    with tempfile.NamedTemporaryFile(suffix=".ppm") as image:
        image.write(b"P6 %d %d 255\n" % (picture.width, picture.height) + picture.data)
        image.flush()
        table = subprocess.run(["tesseract", image.name, "-", "tsv"], capture_output=True,
                               text=True, check=True).stdout
    words = {}
    for line in table.splitlines()[1:]:
        fields = line.split("\t")
        if len(fields) == 12 and fields[11].strip():
            words[fields[11].strip()] = tuple(map(int, fields[6:10]))
    return words


class InASession:
    """A game test case run in a desktop session (display_server)."""

    def start_game(self, **kwargs):
        kwargs.setdefault("play_position", self.x.play_position)
        kwargs.setdefault("as_nobody", self.x.users_are_nobody)
        return super().start_game(**kwargs)

    def test_a_whole_game_the_box_on_top_and_focused_and_a_quiet_end(self):
        other = self.x.plain_window()
        game = self.start_game(quick_intro=False)  # it watches the intro
        game.wait_for_window(timeout=30)
        held = []

        def hold_right_once_the_card_shows(seen, now):
            if seen.screens and not held:
                game.keys("keydown", "Right")
                held.append(now)
        assert_intro_screens(self, watch_intro(self, game, hold_right_once_the_card_shows).screens)

        # Right, held from the title card on, moves the box once play begins.
        wait_until("the box to pass x 400", lambda: (game.box_x() or 0) > 400, 10, 0,
                   seen=game.state_seen)
        # The player goes to another window with Right held and lets go
        # there: the box stops and stays.
        self.x.focus(other)
        self.x.key_to_focus("keyup", "Right")
        stopped, tick = self.box_stops(game)
        self.box_stands(game, stopped, tick, "the box ran on with the focus away")
        game.keys("key", "Escape")  # back to the game, and out
        box = game.wait_for_message_box(timeout=30)

        # The window manager gives the box the focus and keeps it over the
        # game window it belongs to, in the middle of it.
        self.x.wait_for_focus(box)
        stacking = self.x.stacking()
        self.assertIn(game.window, stacking)
        self.assertGreater(stacking.index(box), stacking.index(game.window),
                           f"the box is under the game: {stacking}")
        transient_for = self.x.window_property(box, "WM_TRANSIENT_FOR")
        self.assertEqual(int(transient_for.split("#")[-1], 16), game.window, transient_for)
        box_geometry = self.x.geometry(box)
        self.assertTrue(holds(self.x.geometry(game.window), centre(box_geometry)),
                        f"the box at {box_geometry} is off the game")
        screen = self.x.screen_picture()
        if screen is not None:
            # What the compositor shows there is the box itself.
            _, _, width, height = box_geometry
            self.assertEqual(screen.at(*centre(box_geometry)),
                             self.x.screenshot(box).at(width // 2, height // 2))

        game.dismiss_message_box()
        self.assertEqual(game.wait_for_exit(), 0, game.stderr)
        # Nothing from GTK, GDK or GLib: no warning, no critical.
        self.assertEqual(game.stderr, "")

    def test_a_drop_after_a_round_trip_of_the_focus_raises_a_focused_box(self):
        other = self.x.plain_window()
        game = self.start_game()  # its title card stays until play is let begin
        game.wait_for_window()
        self.x.wait_for_focus(game.window)
        # Right down in the game, the player switches to another program
        # (Alt+Tab where there is one), lets go of Right there and switches
        # back: then play, where the box stands from its first tick, and the
        # drop that falls there on tick 54.
        game.keys("keydown", "Right")
        self.x.switch_to(other)
        self.x.key_to_focus("keyup", "Right")
        self.x.switch_to(game.window)
        game.wait_for_play(timeout=30)
        box = game.wait_for_message_box(timeout=30)
        self.x.wait_for_focus(box)
        self.x.key_to_focus("key", "Return")
        self.assertEqual(game.wait_for_exit(), 0, game.stderr)
        self.assertEqual(game.stderr, "")

    def test_every_way_a_player_dismisses_the_box_ends_the_game(self):
        # Return is every other test's; the box's OK takes Space too, and
        # Escape closes it as any dialog there closes.
        for way in ("space", "Escape", "a click on OK"):
            with self.subTest(way):
                game = self.start_game()
                game.wait_for_play(timeout=30)
                box = game.wait_for_message_box(timeout=30)  # the hit on tick 54
                self.x.wait_for_focus(box)
                if way == "a click on OK":
                    # OK spans the box's foot, under its words.
                    x, y, width, height = self.x.geometry(box)
                    self.x.click_at(x + width // 2, y + height - 15)
                else:
                    self.x.key_to_focus("key", way)
                self.assertEqual(game.wait_for_exit(), 0, game.stderr)
                self.assertEqual(game.stderr, "")

    def test_what_a_session_may_export_keeps_the_box(self):
        # A terminal left open from an earlier session names a compositor
        # that crashed: its socket is still there, and nobody answers on it.
        folder = tempfile.mkdtemp(prefix="dunmarrow-gone-")
        self.addCleanup(shutil.rmtree, folder, True)
        gone = os.path.join(folder, "wayland-0")
        with socket.socket(socket.AF_UNIX) as listener:
            listener.bind(gone)
        # Some Wayland set-ups (sway's, Hyprland's) hold every GTK program to
        # Wayland, which the game's box is not on.
        for exported in [{"WAYLAND_DISPLAY": gone}, {"GDK_BACKEND": "wayland"},
                         {"GDK_BACKEND": ""}]:
            with self.subTest(exported=exported):
                game = self.start_game(extra_env=exported)
                game.wait_for_play(timeout=30)
                box = game.wait_for_message_box(timeout=30)  # the hit on tick 54
                self.x.wait_for_focus(box)
                game.dismiss_message_box()
                self.assertEqual(game.wait_for_exit(), 0, game.stderr)
                self.assertEqual(game.stderr, "")


class AltTab:
    """Alt+Tab on a desktop whose switcher the test's keys reach: X11 window
    managers see XTEST's keys, and GNOME Shell those of its remote desktop.
    KWin's Wayland session sees neither (XTEST reaches its Xwayland alone),
    and mutter alone has no switcher. There the session's switch_to is
    Alt+Tab."""

    def test_alt_tab_back_to_the_game_reaches_its_box(self):
        other = self.x.plain_window()
        game = self.start_game()
        game.wait_for_play(timeout=30)
        box = game.wait_for_message_box(timeout=30)  # the hit on tick 54
        self.x.wait_for_focus(box)
        # The player goes to another program with the box up, and Alt+Tab
        # brings them back: the focus the window manager gives the game
        # goes on to its box, where Return is taken.
        self.x.focus(other)
        self.x.alt_tab_to(box)
        self.x.key_to_focus("key", "Return")
        self.assertEqual(game.wait_for_exit(), 0, game.stderr)
        self.assertEqual(game.stderr, "")

    def test_a_key_let_go_after_alt_tab_stays_let_go(self):
        # Some window managers (marco, mutter) move the focus while their
        # switcher holds the keyboard, which the game hears of otherwise
        # than a plain change of focus.
        other = self.x.plain_window()
        game = self.right_held_through_a_round_trip(lambda: self.x.switch_to(other),
                                                    lambda game: self.x.switch_to(game.window))
        game.keys("keyup", "Right")
        self.x.key_to_focus("key", "Escape")
        box = game.wait_for_message_box()
        self.x.wait_for_focus(box)
        self.x.key_to_focus("key", "Return")
        self.assertEqual(game.wait_for_exit(), 0, game.stderr)
        self.assertEqual(game.stderr, "")


class PlasmaAtTwiceTheScale(GameTestCase):
    """A HiDPI desktop: KWin at scale 2, where X11 programs scale themselves
    and GTK programs are told the scale (Plasma does it through XSETTINGS,
    GDK_SCALE here). The game keeps its 800 x 600; the box must be legible
    and usable at the desktop's size."""

    display_server = functools.partial(KWinSession, width=2560, height=2048, scale=2)

    def test_the_box_reads_at_the_desktops_size_and_a_click_on_ok_ends_the_game(self):
        game = self.start_game(extra_env={"GDK_SCALE": "2"}, play_position=self.x.at_play_position)
        game.wait_for_play(timeout=30)
        box = game.wait_for_message_box(timeout=30)  # the hit on tick 54
        geometry = self.x.geometry(box)
        self.assertTrue(holds(self.x.geometry(game.window), centre(geometry)), geometry)

        seen = {}

        def all_read():
            seen.update(words=words_read(cut(self.x.screen_picture(), geometry)))
            return {"YOU", "LOST!", "Rain", "wins", "again!", "OK"} <= set(seen["words"])
        wait_until("the box's words on the screen", all_read, 30, 0.5,
                   seen=lambda: f"{sorted(seen['words'])}")
        # Twice the size of the text at scale 1, where OCR finds these words
        # 9 to 12 pixels tall (and cannot read "OK" at all).
        for word in ["YOU", "Rain", "OK"]:
            self.assertGreaterEqual(seen["words"][word][3], 18, f"{word} is drawn too small")

        left, top, width, height = seen["words"]["OK"]
        self.x.click_at(geometry[0] + left + width // 2, geometry[1] + top + height // 2)
        self.assertEqual(game.wait_for_exit(), 0, game.stderr)
        self.assertEqual(game.stderr, "")


class GnomeOnWayland(InASession, AltTab, test_focus.Focus):
    display_server = GnomeShellSession


class MutterOnWayland(InASession, test_focus.Focus):
    """GNOME's compositor bare, without the shell (the suite plays one whole
    game in it)."""

    display_server = MutterSession


class PlasmaOnWayland(InASession, test_focus.Focus):
    display_server = KWinSession


class Sway(InASession, test_focus.Focus):
    """sway as a user of its own, through Xwayland; it has no Alt+Tab."""

    display_server = SwaySession


class Xfce(InASession, AltTab, test_focus.Focus):
    display_server = XfceDesktop


class Mate(InASession, AltTab, test_focus.Focus):
    display_server = MateDesktop


class PlasmaX11(InASession, AltTab, test_focus.Focus):
    display_server = PlasmaOnX11


class GnomeXorg(InASession, AltTab, test_focus.Focus):
    """GNOME's window manager on X11, without the shell."""

    display_server = GnomeOnXorg


if __name__ == "__main__":
    unittest.main()
