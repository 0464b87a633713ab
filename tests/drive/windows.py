# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The Windows build as a player gets it: the zip unpacked into an empty
folder, and a fresh Wine prefix in which a test case starts the game.

From the environment:
  DUNMARROW_WINDOWS_ZIP   the zip scripts/build-windows made
"""

import os
import shutil
import subprocess
import tempfile
import zipfile

from .scene import PLAY_POSITION
from .xserver import XServer

WINDOWS_ZIP = os.environ.get("DUNMARROW_WINDOWS_ZIP", "")


def inside_a_frame_at_the_play_position(position):
    """Wine puts the window's frame at the play position; its inside is a
    border's width to the right and a title bar's height lower."""
    (x, y), (frame_x, frame_y) = position, PLAY_POSITION
    return frame_x <= x <= frame_x + 10 and frame_y <= y <= frame_y + 40


class WindowsZip:
    """The zip unpacked and a fresh Wine prefix, once for a test class."""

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
