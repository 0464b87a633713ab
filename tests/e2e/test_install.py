# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""Installing and packaging: the installed and the packaged game really play,
and the files that come with them pass their validators.

Needs DUNMARROW_BUILD_DIR (the configured build tree) and DUNMARROW_SOURCE_DIR
(the checkout, for scripts/package) besides the variables drive/game.py reads.
"""

import gzip
import hashlib
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from drive.desktop_sessions import FromTheLauncher, GnomeShellSession
from drive.scene import BOX_TITLE
from drive.game_case import GameTestCase
from drive.waits import sh, wait_until

BUILD_DIR = os.environ.get("DUNMARROW_BUILD_DIR", "")
SOURCE_DIR = os.environ.get("DUNMARROW_SOURCE_DIR", "")
APP_ID = "org.dunmarrow.Dunmarrow"
MAINTAINER = "Dunmarrow Test Builder <builder@dunmarrow.invalid>"
FONT_PACKAGE_FILE = "/usr/share/fonts/truetype/paratype/PTN57F.ttf"
USER_PATH = "/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games"  # Debian's, for users


def project_version():
    with open(os.path.join(BUILD_DIR, "CMakeCache.txt")) as cache:
        return re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cache.read(), re.M).group(1)


def rgb_pixels(image):
    """An image's pixels as 8-bit RGB bytes, through ImageMagick."""
    return subprocess.run(["convert", image, "-alpha", "off", "-depth", "8", "rgb:-"],
                          capture_output=True, check=True).stdout


class PlaysTheGame(GameTestCase):
    quick_intro = True  # what is installed is tested, not the intro

    def play_one_game(self, launcher, env=None):
        """Starts the launcher from an empty, unrelated folder and plays until the hit."""
        game = self.start_game(font="missing", binary=launcher, extra_env=env)
        game.wait_for_play()
        game.dismiss_message_box()
        self.assertEqual(game.wait_for_exit(), 0, game.stderr)
        self.assertEqual(game.stderr, "")


def desktop_entry_field(desktop, key):
    with open(desktop) as f:
        found = re.search(rf"^{key}=(.*)$", f.read(), re.M)
    return found.group(1) if found else None


def play_from_the_desktop_entry(test, share, launcher_dir):
    """Starts the game from its installed desktop entry in a GNOME session,
    as the dash does, and plays until the hit: the window must carry the
    class the entry names (the dash finds the game's name and icon by it),
    the box must come up focused, and the game must end with status 0 and
    nothing on standard error."""
    desktop = os.path.join(share, "applications", f"{APP_ID}.desktop")
    window_class = desktop_entry_field(desktop, "StartupWMClass")
    test.assertIsNotNone(window_class, "the desktop entry names no window class")
    home = tempfile.mkdtemp(prefix="dunmarrow-home-")
    test.addCleanup(shutil.rmtree, home, True)
    with GnomeShellSession() as session:
        env = dict(session.env, HOME=home, PATH=f"{launcher_dir}:{USER_PATH}",
                   XDG_DATA_DIRS=f"{share}:/usr/share")
        game = FromTheLauncher(session, desktop, env, home)
        try:
            window = game.wait_for_window_of_class(window_class)
            test.assertEqual(session.window_property(window, "WM_CLASS"),
                             f'"{window_class}", "{window_class}"')
            wait_until("the window to move to its play position",
                       lambda: session.at_play_position(session.geometry(window)[:2]), 30)
            box = wait_until("the game-over box", lambda: session.windows_named(BOX_TITLE),
                             30)[0]
            session.wait_for_focus(box)
            session.key(box, "key", "Return")
            test.assertEqual(game.wait_for_exit(), 0, game.stderr)
            test.assertEqual(game.stderr, "")
        finally:
            game.close()


class Installed(PlaysTheGame):
    def setUp(self):
        super().setUp()
        self.assertTrue(os.path.isdir(BUILD_DIR), "DUNMARROW_BUILD_DIR is not a build tree")
        self.scratch = tempfile.mkdtemp(prefix="dunmarrow install ")  # a space on purpose
        self.addCleanup(shutil.rmtree, self.scratch, True)

    def test_installed_tree_plays_and_its_files_are_valid(self):
        prefix = os.path.join(self.scratch, "with spaces", "usr")
        sh("cmake", "--install", BUILD_DIR, "--prefix", prefix)
        self.play_one_game(os.path.join(prefix, "bin", "dunmarrow"))
        # The plain tree ships the font file itself, with its licence.
        data = os.path.join(prefix, "share", "games", "dunmarrow")
        self.assertFalse(os.path.islink(os.path.join(data, "Advert-Regular.ttf")))
        self.assertTrue(os.path.isfile(os.path.join(data, "Advert-Regular.ttf")))
        self.assertTrue(os.path.isfile(os.path.join(data, "Advert-Regular-LICENSE.txt")))
        self.assert_valid_desktop_files(os.path.join(prefix, "share"))

    def assert_valid_desktop_files(self, share):
        desktop = os.path.join(share, "applications", f"{APP_ID}.desktop")
        sh("desktop-file-validate", desktop)
        metainfo = os.path.join(share, "metainfo", f"{APP_ID}.metainfo.xml")
        sh("appstreamcli", "validate", "--no-net", metainfo)
        with open(metainfo) as f:
            text = f.read()
        self.assertIn(f'<release version="{project_version()}"', text)
        self.assertIn("<project_license>MIT</project_license>", text)

        with gzip.open(os.path.join(share, "man", "man6", "dunmarrow.6.gz"), "rb") as page:
            manual = subprocess.run(["groff", "-man", "-ww", "-z"], input=page.read(),
                                    capture_output=True)
        self.assertEqual((manual.returncode, manual.stderr), (0, b""))

        # The desktop entry's icon, in both sizes: the SVG draws exactly the PNG.
        with open(desktop) as f:
            self.assertIn(f"\nIcon={APP_ID}\n", f.read())
        icons = os.path.join(share, "icons", "hicolor")
        png = os.path.join(icons, "64x64", "apps", f"{APP_ID}.png")
        svg = os.path.join(icons, "scalable", "apps", f"{APP_ID}.svg")
        rendered = os.path.join(self.scratch, "icon.png")
        sh("rsvg-convert", "--width", "64", "--height", "64", svg, "-o", rendered)
        self.assertEqual(rgb_pixels(rendered), rgb_pixels(png))

    def test_started_from_its_desktop_entry_in_a_gnome_session(self):
        prefix = os.path.join(self.scratch, "usr")
        sh("cmake", "--install", BUILD_DIR, "--prefix", prefix)
        play_from_the_desktop_entry(self, os.path.join(prefix, "share"),
                                    os.path.join(prefix, "bin"))

    def test_launcher_says_so_when_the_game_is_missing(self):
        prefix = os.path.join(self.scratch, "broken")
        sh("cmake", "--install", BUILD_DIR, "--prefix", prefix)
        os.remove(os.path.join(prefix, "lib", "games", "dunmarrow", "dunmarrow"))
        result = subprocess.run([os.path.join(prefix, "bin", "dunmarrow")], capture_output=True,
                                text=True, cwd=self.scratch, timeout=10)
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stderr, r"^dunmarrow: the game is not installed beside .*\n$")


class DebianPackage(PlaysTheGame):
    """Two package builds from clean folders, the second under umask 077."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="dunmarrow-package-")
        env = dict(os.environ, DUNMARROW_MAINTAINER=MAINTAINER)
        script = os.path.join(SOURCE_DIR, "scripts", "package")
        cls.builds = {}
        for name, umask in [("first", "022"), ("under umask 077", "077")]:
            folder = os.path.join(cls.scratch, name)
            sh("sh", "-c", f'umask {umask} && exec "$0" "$1"', script, folder, env=env)
            cls.builds[name] = folder
        version, arch = project_version(), sh("dpkg", "--print-architecture").strip()
        cls.deb = os.path.join(cls.builds["first"], f"dunmarrow_{version}_{arch}.deb")
        cls.dbgsym = os.path.join(cls.builds["first"], f"dunmarrow-dbgsym_{version}_{arch}.ddeb")
        cls.unpacked = os.path.join(cls.scratch, "unpacked")
        sh("dpkg-deb", "-x", cls.deb, cls.unpacked)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def listing(self, deb):
        return {line.split()[5]: line.split()[0]
                for line in sh("dpkg-deb", "-c", deb).splitlines()}

    def test_two_builds_are_byte_identical_and_folders_are_0755_under_any_umask(self):
        def sha256(folder, package):
            with open(os.path.join(folder, os.path.basename(package)), "rb") as f:
                return hashlib.sha256(f.read()).hexdigest()

        for package in [self.deb, self.dbgsym]:
            with self.subTest(package=os.path.basename(package)):
                self.assertEqual(sha256(self.builds["first"], package),
                                 sha256(self.builds["under umask 077"], package))
                strict = os.path.join(self.builds["under umask 077"], os.path.basename(package))
                for path, mode in self.listing(strict).items():
                    if mode.startswith("d"):
                        self.assertEqual(mode, "drwxr-xr-x", path)

    def test_lintian_reports_no_error_and_no_warning(self):
        for package in [self.deb, self.dbgsym]:
            with self.subTest(package=os.path.basename(package)):
                result = subprocess.run(["lintian", "--display-level", ">=warning", package],
                                        capture_output=True, text=True, timeout=600)
                tags = [line for line in result.stdout.splitlines()
                        if re.match(r"[EW]: ", line)]
                self.assertEqual(tags, [], result.stdout)

    def test_the_symbols_are_listed_as_they_lie_with_the_documentation_of_the_game(self):
        control = os.path.join(self.scratch, "dbgsym-control")
        sh("dpkg-deb", "--control", self.dbgsym, control)
        files = [path for path, mode in self.listing(self.dbgsym).items()
                 if mode.startswith("-")]
        with open(os.path.join(control, "md5sums")) as f:
            listed = [line.split("  ", 1)[1] for line in f.read().splitlines()]
        self.assertEqual(["./" + path for path in listed], files)
        # Debian's own dbgsym packages take the copyright and changelog of the
        # package they are for, through a link.
        doc = [line for line in sh("dpkg-deb", "-c", self.dbgsym).splitlines()
               if "usr/share/doc/" in line and line.startswith("l")]
        self.assertEqual(len(doc), 1, doc)
        self.assertTrue(doc[0].endswith("./usr/share/doc/dunmarrow-dbgsym -> dunmarrow"), doc)
        self.assertRegex(sh("dpkg-deb", "-f", self.dbgsym, "Depends"),
                         rf"^dunmarrow \(= {re.escape(project_version())}\)$")

    def test_hardened_stripped_executable_with_its_symbols_in_dbgsym(self):
        game = os.path.join(self.unpacked, "usr", "lib", "games", "dunmarrow", "dunmarrow")
        # Debian 12's C start files carry no control-flow property, so no
        # program built on it can show one: that check is left to later releases.
        checked = subprocess.run(["hardening-check", "--nocfprotection", game],
                                 capture_output=True, text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        for feature in ["Position Independent Executable", "Stack protected",
                        "Fortify Source functions", "Read-only relocations", "Immediate binding"]:
            self.assertRegex(checked.stdout, rf"{feature}: yes")
        self.assertIn(", stripped", sh("file", "-L", game))

        build_id = re.search(r"Build ID: ([0-9a-f]+)", sh("readelf", "-n", game)).group(1)
        symbols = f"./usr/lib/debug/.build-id/{build_id[:2]}/{build_id[2:]}.debug"
        self.assertIn(symbols, self.listing(self.dbgsym))

    def test_games_layout_font_package_and_fields(self):
        files = self.listing(self.deb)
        for wanted in ["./usr/games/dunmarrow", "./usr/lib/games/dunmarrow/dunmarrow",
                       "./usr/share/games/dunmarrow/Advert-Regular.ttf",
                       "./usr/share/doc/dunmarrow/copyright",
                       "./usr/share/doc/dunmarrow/changelog.gz",
                       "./usr/share/man/man6/dunmarrow.6.gz",
                       f"./usr/share/applications/{APP_ID}.desktop",
                       f"./usr/share/metainfo/{APP_ID}.metainfo.xml",
                       f"./usr/share/icons/hicolor/64x64/apps/{APP_ID}.png",
                       f"./usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg"]:
            self.assertIn(wanted, files)
        self.assertEqual([f for f in files if f.startswith("./usr/bin")], [])
        stray = [f for f in files if "CMake" in f or "/tests" in f or f.endswith((".a", ".o"))]
        self.assertEqual(stray, [], "build-tree files in the package")

        # No bundled font: a relative link into the font's own package.
        font = os.path.join(self.unpacked, "usr", "share", "games", "dunmarrow",
                            "Advert-Regular.ttf")
        target = os.readlink(font)
        self.assertFalse(os.path.isabs(target))
        self.assertEqual(os.path.normpath(os.path.join("/usr/share/games/dunmarrow", target)),
                         FONT_PACKAGE_FILE)

        fields = sh("dpkg-deb", "-f", self.deb)
        self.assertIn(f"\nVersion: {project_version()}\n", fields)
        self.assertIn(f"\nMaintainer: {MAINTAINER}\n", fields)
        self.assertNotIn("Homepage:", fields)
        depends = sh("dpkg-deb", "-f", self.deb, "Depends")
        for package in ["fonts-paratype", "liballegro5.2", "liballegro-ttf5.2",
                        "liballegro-dialog5.2"]:
            self.assertRegex(depends, rf"(^|, ){re.escape(package)}\b")

        with open(os.path.join(self.unpacked, "usr", "share", "doc", "dunmarrow",
                               "copyright")) as f:
            copyright_text = f.read()
        self.assertRegex(copyright_text, r"(?m)^License: MIT\n Permission is hereby granted")
        with gzip.open(os.path.join(self.unpacked, "usr", "share", "doc", "dunmarrow",
                                    "changelog.gz"), "rt") as changelog:
            first = changelog.readline()
        self.assertEqual(first, f"dunmarrow ({project_version()}) unstable; urgency=medium\n")

    def test_installed_package_plays_from_the_path_and_goes_away_cleanly(self):
        if os.geteuid() != 0 or os.environ.get("CI") != "true":
            self.skipTest("dpkg -i runs only as root with CI=true, on a machine that may change")
        self.assertTrue(os.path.isfile(FONT_PACKAGE_FILE), "fonts-paratype is not installed")
        package_files = [f[1:] for f in self.listing(self.deb) if not f.endswith("/")]
        sh("dpkg", "-i", self.deb)
        try:
            launcher = shutil.which("dunmarrow", path=USER_PATH)
            self.assertEqual(launcher, "/usr/games/dunmarrow")
            self.play_one_game(launcher)
            play_from_the_desktop_entry(self, "/usr/share", "/usr/games")
            self.assertEqual(sh("man", "-w", "6", "dunmarrow").strip(),
                             "/usr/share/man/man6/dunmarrow.6.gz")
        finally:
            sh("dpkg", "-r", "dunmarrow")
        left = [f for f in package_files if os.path.lexists(f)]
        self.assertEqual(left, [], "files left behind")
        for folder in ["/usr/lib/games/dunmarrow", "/usr/share/games/dunmarrow",
                       "/usr/share/doc/dunmarrow"]:
            self.assertFalse(os.path.exists(folder), folder)


if __name__ == "__main__":
    unittest.main()
