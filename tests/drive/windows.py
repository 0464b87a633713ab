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


def unpack_the_zip(zip_path, scratch):
    """The zip unpacked into scratch as a player unpacks it: the folder it holds."""
    unpacked = os.path.join(scratch, "unpacked")
    with zipfile.ZipFile(zip_path) as archive:
        archive.extractall(unpacked)
    (top,) = os.listdir(unpacked)
    return os.path.join(unpacked, top)


def fresh_prefix(scratch, xserver):
    """A fresh Wine prefix in scratch, with nothing installed in it, made in
    that X server: the environment that names it."""
    wine_env = {"WINEPREFIX": os.path.join(scratch, "prefix"), "WINEDEBUG": "-all",
                "WINEDLLOVERRIDES": "mscoree,mshtml="}  # no Mono or Gecko prompts
    subprocess.run(["wineboot", "-i"], env=dict(xserver.env, **wine_env), check=True,
                   capture_output=True, timeout=180)
    subprocess.run(["wineserver", "-w"], env=dict(xserver.env, **wine_env), timeout=60)
    return wine_env


def end_the_prefix(wine_env):
    subprocess.run(["wineserver", "-k"], env=dict(os.environ, **wine_env), timeout=60)


def windows_game(folder, wine_env):
    """What a Game is given to start the Windows game of that folder under Wine."""
    return {"command": ["wine", os.path.join(folder, "dunmarrow.exe")], "workdir": folder,
            "extra_env": wine_env, "play_position": inside_a_frame_at_the_play_position}


class WindowsZip:
    """The zip unpacked and a fresh Wine prefix, once for a test class."""

    @classmethod
    def setUpClass(cls):
        if not WINDOWS_ZIP or not os.path.isfile(WINDOWS_ZIP):
            raise AssertionError(f"DUNMARROW_WINDOWS_ZIP does not name the zip: {WINDOWS_ZIP!r}")
        cls.scratch = tempfile.mkdtemp(prefix="dunmarrow-windows-")
        cls.folder = unpack_the_zip(WINDOWS_ZIP, cls.scratch)
        cls.exe = os.path.join(cls.folder, "dunmarrow.exe")
        with XServer() as x:
            cls.wine_env = fresh_prefix(cls.scratch, x)

    @classmethod
    def tearDownClass(cls):
        end_the_prefix(cls.wine_env)
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def start_windows_game(self, folder=None):
        return self.start_game(**windows_game(folder or self.folder, self.wine_env))
