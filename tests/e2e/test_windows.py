# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The Windows build as a player gets it: the zip unpacked into an empty
folder, run by Wine in a fresh prefix inside a private X server.

Needs DUNMARROW_WINDOWS_ZIP (made by scripts/build-windows) and
DUNMARROW_VERSION (the version in project()), wine, the MinGW binutils,
icoutils, ImageMagick and tesseract (to read the console window).
"""

import os
import re
import shutil
import struct
import subprocess
import time
import unittest
import xml.etree.ElementTree as ElementTree

from drive.desktop_sessions import GnomeShellSession
from drive.game import FAILED_EXIT, install_font
from drive.game_case import GameTestCase
from drive.intro import assert_intro_screens, watch_intro
from drive.pictures import tick_shown
from drive.waits import wait_until
from drive.windows import WindowsZip

VERSION = os.environ.get("DUNMARROW_VERSION", "")
SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OBJDUMP = "i686-w64-mingw32-objdump"
NM = "i686-w64-mingw32-nm"
FONT_LINE = "failed to load font Advert-Regular.ttf!"
WAITING_LINE = "press any key to close this window"

# DLLs that come with every Windows: nothing else may be imported from
# outside the game's own folder.
WINDOWS_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "ole32.dll",
                "opengl32.dll", "shell32.dll", "shlwapi.dll", "winmm.dll", "comdlg32.dll",
                "advapi32.dll", "comctl32.dll"}


def objdump(path):
    return subprocess.run([OBJDUMP, "-p", path], capture_output=True, text=True,
                          check=True).stdout


def imported_dlls(path):
    return {name.lower() for name in re.findall(r"DLL Name: (\S+)", objdump(path))}


def resource(path, kind, name=1):
    """The raw bytes of one resource of the executable."""
    return subprocess.run(["wrestool", "-x", "--raw", f"--type={kind}", f"--name={name}", path],
                          capture_output=True, check=True).stdout


def version_strings(info):
    """The string table of a VS_VERSIONINFO: each key is followed by its
    value, both UTF-16 and padded with zeros to a 4-byte boundary."""
    text = info.decode("utf-16-le", errors="replace")
    return dict(re.findall(r"([A-Za-z]+)\x00+([^\x00]+)\x00", text))


def fixed_file_version(info):
    """(major, minor, patch, build) from the VS_FIXEDFILEINFO."""
    at = info.index(struct.pack("<I", 0xFEEF04BD))
    most, least = struct.unpack_from("<II", info, at + 8)
    return most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF


def windows_path(path):
    """The name Wine gives a Unix path: drive Z: is the Unix root."""
    return "Z:" + path.replace("/", "\\")


def read_text(picture, path):
    """The lines of text in a picture, by OCR, without their spaces: OCR
    reads the console's fixed-width letters well, its gaps less so (it has
    read "Regular. ttf" once in a while). At twice the size it reads best:
    the picture goes to it doubled, as a plain PPM file at path."""
    width = 2 * picture.width
    row = bytearray(3 * width)
    doubled = bytearray()
    for y in range(picture.height):
        line = picture.data[3 * y * picture.width:3 * (y + 1) * picture.width]
        for channel in range(3):
            row[channel::6] = row[channel + 3::6] = line[channel::3]
        doubled += row + row
    with open(path, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (width, 2 * picture.height) + doubled)
    out = subprocess.run(["tesseract", path, "-"], capture_output=True, text=True,
                         check=True).stdout
    return ["".join(line.split()) for line in out.splitlines() if line.strip()]


class WindowsBuild(WindowsZip, GameTestCase):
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

    def test_every_binary_in_the_zip_is_stripped(self):
        for name in sorted(os.listdir(self.folder)):
            if name.endswith((".exe", ".dll")):
                with self.subTest(binary=name):
                    path = os.path.join(self.folder, name)
                    self.assertNotRegex(objdump(path) + subprocess.run(
                        [OBJDUMP, "-h", path], capture_output=True, text=True).stdout,
                        r"\.debug_")
                    symbols = subprocess.run([NM, path], capture_output=True, text=True)
                    self.assertIn("no symbols", symbols.stderr)

    def test_the_exe_carries_its_icon_version_and_manifest(self):
        with self.subTest("an icon in five sizes, the same drawing as the PNG"):
            icon = os.path.join(self.scratch, "icon.ico")
            subprocess.run(["wrestool", "-x", "--type=group_icon", f"--output={icon}",
                            self.exe], check=True)
            listing = subprocess.run(["icotool", "-l", icon], capture_output=True, text=True,
                                     check=True).stdout
            sizes = [int(w) for w in re.findall(r"--width=(\d+)", listing)]
            self.assertEqual(sorted(sizes), [16, 24, 32, 48, 256])
            self.assertEqual(set(re.findall(r"--bit-depth=(\d+)", listing)), {"32"})
            extracted = os.path.join(self.scratch, "icons")
            os.makedirs(extracted, exist_ok=True)
            subprocess.run(["icotool", "-x", "--width=256", "-o", extracted, icon], check=True)
            (large,) = os.listdir(extracted)
            # 256 is four times the 64-unit drawing: every unit is a 4 x 4 block.
            scaled = os.path.join(self.scratch, "drawing-256.png")
            subprocess.run(["convert", os.path.join(SOURCE_DIR, "assets", "dunmarrow.png"),
                            "-scale", "400%", scaled], check=True)
            differ = subprocess.run(["compare", "-metric", "AE", os.path.join(extracted, large),
                                     scaled, "null:"], capture_output=True, text=True)
            self.assertEqual(differ.stderr.strip(), "0", "the 256 px icon is not the drawing")

        with self.subTest("the version of project()"):
            self.assertRegex(VERSION, r"^\d+\.\d+\.\d+$", "DUNMARROW_VERSION")
            info = resource(self.exe, "version")
            strings = version_strings(info)
            self.assertEqual(strings.get("ProductName"), "Dunmarrow")
            self.assertEqual(strings.get("FileDescription"), "Dunmarrow")
            self.assertEqual(strings.get("OriginalFilename"), "dunmarrow.exe")
            self.assertEqual(strings.get("ProductVersion"), VERSION)
            self.assertEqual(strings.get("FileVersion"), VERSION)
            self.assertRegex(strings.get("LegalCopyright", ""),
                             r"^Copyright \(c\) \d{4} the Dunmarrow developers\. MIT licence\.$")
            self.assertEqual(fixed_file_version(info),
                             (*(int(part) for part in VERSION.split(".")), 0))

        with self.subTest("the manifest"):
            manifest = ElementTree.fromstring(resource(self.exe, 24))
            ns = {"v1": "urn:schemas-microsoft-com:asm.v1",
                  "v3": "urn:schemas-microsoft-com:asm.v3",
                  "compat": "urn:schemas-microsoft-com:compatibility.v1"}
            levels = [e.get("level") for e in manifest.iter(
                "{urn:schemas-microsoft-com:asm.v3}requestedExecutionLevel")]
            self.assertEqual(levels, ["asInvoker"])
            dependencies = {(e.get("name"), e.get("version")) for e in manifest.findall(
                "v1:dependency/v1:dependentAssembly/v1:assemblyIdentity", ns)}
            self.assertEqual(dependencies, {("Microsoft.Windows.Common-Controls", "6.0.0.0")})
            systems = {e.get("Id") for e in manifest.findall(
                "compat:compatibility/compat:application/compat:supportedOS", ns)}
            self.assertEqual(systems, {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
                                       "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
                                       "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # 8.1
                                       "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})  # 10, 11
            self.assertNotIn("dpiAware", resource(self.exe, 24).decode())

    def test_intro_play_escape_and_the_box(self):
        game = self.start_windows_game()
        game.wait_for_window(timeout=60)
        held = []

        def hold_right_once_the_card_shows(seen, now):
            if seen.screens and not held:
                game.keys("keydown", "Right")  # held from the intro on
                held.append(now)
        assert_intro_screens(self, watch_intro(self, game, hold_right_once_the_card_shows).screens)

        game.hold_right_from_start()  # keeps the box out of harm's way
        _, first = game.frame_of_play(timeout=30)
        wait_until("the drops to fall on", lambda: game.frame_of_play(timeout=30)[1] > first,
                   30, 0, seen=game.state_seen)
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
        self.assertEqual(tick_shown(self, game.screenshot()), 54)
        game.dismiss_message_box()
        self.assertEqual(game.wait_for_exit(timeout=60), 0, game.stderr)

    def folder_without_the_font(self):
        folder = os.path.join(self.scratch, "no font")
        if not os.path.isdir(folder):
            shutil.copytree(self.folder, folder)
            os.remove(os.path.join(folder, "Advert-Regular.ttf"))
        return folder

    def test_no_font_with_input_redirected_one_line_status_255_and_no_wait(self):
        game = self.start_windows_game(self.folder_without_the_font())
        # Were it waiting for a key, it would never end.
        self.assertEqual(game.wait_for_exit(timeout=60), FAILED_EXIT)
        self.assertRegex(game.stderr, r"\Afailed to load font Advert-Regular\.ttf!\r?\n\Z")

    def test_a_font_with_a_glyph_too_wide_for_the_glyph_cache_is_refused(self):
        # The addon would write the glyph past its cache page.
        folder = os.path.join(self.scratch, "damaged font")
        shutil.copytree(self.folder, folder)
        os.remove(os.path.join(folder, "Advert-Regular.ttf"))
        install_font(folder, "a drawn glyph too wide for the glyph cache")
        game = self.start_windows_game(folder)
        self.assertEqual(game.wait_for_exit(timeout=60), FAILED_EXIT)
        self.assertRegex(game.stderr, r"\Afailed to load font Advert-Regular\.ttf!\r?\n\Z")

    def start_from_explorer(self, *command):
        """Starts a program as Explorer does, in a console window of its own;
        start /wait ends with the program's status."""
        folder = self.folder_without_the_font()
        proc = subprocess.Popen(["wine", "start", "/wait", *command], cwd=folder,
                                env=dict(self.x.env, **self.wine_env), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: proc.poll() is None and (proc.kill(), proc.wait()))
        return proc

    def test_double_clicked_with_no_font_the_console_waits_for_a_key(self):
        exe = os.path.join(self.folder_without_the_font(), "dunmarrow.exe")
        proc = self.start_from_explorer("/unix", exe)
        title = windows_path(exe)  # a console window is named after what it runs
        console = wait_until("the game's console window",
                             lambda: self.x.windows_named(title), 60)[0]
        shot = os.path.join(self.scratch, "console.ppm")
        _, _, width, height = self.x.geometry(console)

        expected = ["".join(line.split()) for line in [FONT_LINE, WAITING_LINE]]
        seen = {"pixels": None, "text": []}

        def both_lines():
            # The window straight from the X server, and OCR only when it
            # changed: on a busy machine a read through ImageMagick, then
            # OCR, took seconds each time.
            picture = self.x.rows(console, 0, height, width)
            if picture.data != seen["pixels"]:
                seen["pixels"] = picture.data
                seen["text"] = read_text(picture, shot)
            return seen["text"] == expected

        wait_until("the font line and the waiting line", both_lines, 90, 0.2,
                   seen=lambda: f"the console reading {seen['text']}")
        time.sleep(3)
        self.assertIsNone(proc.poll(), "the game ended without a key")
        self.assertEqual(self.x.windows_named(title), [console])

        self.x.key(console, "key", "space")
        self.assertEqual(proc.wait(timeout=30), FAILED_EXIT)
        wait_until("the console window to close", lambda: not self.x.windows_named(title), 10)

    def test_from_a_command_prompt_with_no_font_nothing_waits(self):
        # The prompt shares the console and keeps it: the game ends at once.
        proc = self.start_from_explorer("cmd.exe", "/c", "dunmarrow.exe")
        self.assertEqual(proc.wait(timeout=60), FAILED_EXIT)


class WindowsBuildOnGnome(WindowsZip, GameTestCase):
    """Wine on a Linux desktop: the game in GNOME's Wayland session, through
    Xwayland, its keys through mutter's own input."""

    display_server = GnomeShellSession

    def test_the_title_card_play_and_the_box_then_status_0(self):
        game = self.start_windows_game()
        game.wait_for_window(timeout=60)
        assert_intro_screens(self, watch_intro(self, game).screens)
        box = game.wait_for_message_box(timeout=30)
        # The last frame is the hit's, on tick 54: play ran tick by tick.
        self.assertEqual(tick_shown(self, game.screenshot()), 54)
        self.x.wait_for_focus(box)
        game.dismiss_message_box()
        self.assertEqual(game.wait_for_exit(timeout=60), 0, game.stderr)


if __name__ == "__main__":
    unittest.main()
