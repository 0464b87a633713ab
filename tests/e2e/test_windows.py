"""The Windows build as a player gets it: the zip unpacked into an empty
folder, run by Wine in a fresh prefix inside a private X server.

Needs DUNMARROW_WINDOWS_ZIP (made by scripts/build-windows), wine and the
MinGW objdump.
"""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest
import zipfile

from harness import (FAILED_EXIT, GameTestCase, XServer, assert_intro_screens, drop_heights,
                     hold_right_from_start, ticks_shown, watch_intro)

WINDOWS_ZIP = os.environ.get("DUNMARROW_WINDOWS_ZIP", "")
OBJDUMP = "i686-w64-mingw32-objdump"

# DLLs that come with every Windows: nothing else may be imported from
# outside the game's own folder.
WINDOWS_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "ole32.dll",
                "opengl32.dll", "shell32.dll", "shlwapi.dll", "winmm.dll", "comdlg32.dll",
                "advapi32.dll", "comctl32.dll"}


def inside_a_frame_at_the_play_position(position):
    """Wine puts the window's frame at (200, 100); its inside is a border's
    width to the right and a title bar's height lower."""
    x, y = position
    return 200 <= x <= 210 and 100 <= y <= 140


def objdump(path):
    return subprocess.run([OBJDUMP, "-p", path], capture_output=True, text=True,
                          check=True).stdout


def imported_dlls(path):
    return {name.lower() for name in re.findall(r"DLL Name: (\S+)", objdump(path))}


class WindowsBuild(GameTestCase):
    @classmethod
    def setUpClass(cls):
        if not WINDOWS_ZIP or not os.path.isfile(WINDOWS_ZIP):
            raise AssertionError(f"DUNMARROW_WINDOWS_ZIP does not name the zip: {WINDOWS_ZIP!r}")
        cls.scratch = tempfile.mkdtemp(prefix="dunmarrow-windows-")
        unpacked = os.path.join(cls.scratch, "unpacked")
        with zipfile.ZipFile(WINDOWS_ZIP) as archive:
            archive.extractall(unpacked)
        (top,) = os.listdir(unpacked)
        cls.folder = os.path.join(unpacked, top)
        cls.exe = os.path.join(cls.folder, "dunmarrow.exe")
        # A fresh prefix with nothing installed in it.
        cls.wine_env = {"WINEPREFIX": os.path.join(cls.scratch, "prefix"), "WINEDEBUG": "-all",
                        "WINEDLLOVERRIDES": "mscoree,mshtml="}  # no Mono or Gecko prompts
        with XServer() as x:
            subprocess.run(["wineboot", "-i"], env=dict(x.env, **cls.wine_env), check=True,
                           capture_output=True, timeout=180)
            subprocess.run(["wineserver", "-w"], env=dict(x.env, **cls.wine_env), timeout=60)

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "-k"], env=dict(os.environ, **cls.wine_env), timeout=60)
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def start_windows_game(self, folder=None):
        return self.start_game(command=["wine", self.exe if folder is None
                                        else os.path.join(folder, "dunmarrow.exe")],
                               workdir=folder or self.folder, extra_env=self.wine_env,
                               play_position=inside_a_frame_at_the_play_position)

    def test_a_32_bit_console_program_that_needs_only_its_folder_and_windows(self):
        header = objdump(self.exe)
        self.assertIn("file format pei-i386", header)
        self.assertRegex(header, r"Magic\s+010b\s+\(PE32\)")
        self.assertRegex(header, r"Subsystem\s+00000003\s+\(Windows CUI\)")

        beside = {name.lower() for name in os.listdir(self.folder)}
        for name in sorted(beside):
            if name.endswith((".exe", ".dll")):
                with self.subTest(binary=name):
                    outside = imported_dlls(os.path.join(self.folder, name)) - beside
                    self.assertEqual(outside - WINDOWS_DLLS, set())
        self.assertIn("advert-regular.ttf", beside)

    def test_intro_play_escape_and_the_box(self):
        game = self.start_windows_game()
        game.wait_for_window(timeout=60)
        screens, _, _ = watch_intro(self, game)
        assert_intro_screens(self, screens)

        hold_right_from_start(game)  # keeps the box out of harm's way
        first = drop_heights(game.screenshot())
        time.sleep(0.3)  # still before the first landing on tick 60
        later = drop_heights(game.screenshot())
        self.assertLess(ticks_shown(self, first), ticks_shown(self, later),
                        f"the drops did not fall: {first} then {later}")
        self.assertIsNone(game.message_box())

        game.keys("keyup", "Right")
        game.keys("key", "Escape")
        game.wait_for_message_box(timeout=30)
        game.dismiss_message_box()
        # Wine takes a few seconds to take Direct3D down.
        self.assertEqual(game.wait_for_exit(timeout=60), 0, game.stderr)

    def test_standing_still_the_box_comes_up_by_itself(self):
        game = self.start_windows_game()
        game.wait_for_window(timeout=60)
        game.wait_for_play()
        game.wait_for_message_box(timeout=30)
        # The last frame is the hit's: slot 6 just inside the box on tick 54.
        self.assertEqual(ticks_shown(self, drop_heights(game.screenshot())), 54)
        game.dismiss_message_box()
        self.assertEqual(game.wait_for_exit(timeout=60), 0, game.stderr)

    def test_no_font_one_line_and_status_255(self):
        folder = os.path.join(self.scratch, "no font")
        shutil.copytree(self.folder, folder)
        os.remove(os.path.join(folder, "Advert-Regular.ttf"))
        game = self.start_windows_game(folder)
        self.assertEqual(game.wait_for_exit(timeout=60), FAILED_EXIT)
        self.assertRegex(game.stderr, r"\Afailed to load font Advert-Regular\.ttf!\r?\n\Z")


if __name__ == "__main__":
    unittest.main()
