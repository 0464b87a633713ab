"""Installing and packaging: the installed and the packaged game really play.

Needs DUNMARROW_BUILD_DIR (the configured build tree) besides the harness's
variables.
"""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from harness import GameTestCase

BUILD_DIR = os.environ.get("DUNMARROW_BUILD_DIR", "")


def sh(*args, **kwargs):
    result = subprocess.run(args, capture_output=True, text=True, timeout=300, **kwargs)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(args)} failed ({result.returncode}):\n"
                             f"{result.stdout}{result.stderr}")
    return result.stdout


def project_version():
    with open(os.path.join(BUILD_DIR, "CMakeCache.txt")) as cache:
        return re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cache.read(), re.M).group(1)


class Installed(GameTestCase):
    def setUp(self):
        super().setUp()
        self.assertTrue(os.path.isdir(BUILD_DIR), "DUNMARROW_BUILD_DIR is not a build tree")
        self.scratch = tempfile.mkdtemp(prefix="dunmarrow install ")  # a space on purpose
        self.addCleanup(shutil.rmtree, self.scratch, True)

    def play_one_game(self, launcher):
        """Starts the launcher from an empty, unrelated folder and plays until the hit."""
        game = self.start_game(font="missing", binary=launcher)
        game.wait_for_play()
        game.dismiss_message_box()
        self.assertEqual(game.wait_for_exit(), 0, game.stderr)
        self.assertEqual(game.stderr, "")

    def test_installed_tree_plays_and_its_files_are_valid(self):
        prefix = os.path.join(self.scratch, "with spaces", "usr")
        sh("cmake", "--install", BUILD_DIR, "--prefix", prefix)
        self.play_one_game(os.path.join(prefix, "bin", "dunmarrow"))

        share = os.path.join(prefix, "share")
        sh("desktop-file-validate",
           os.path.join(share, "applications", "org.dunmarrow.Dunmarrow.desktop"))
        metainfo = os.path.join(share, "metainfo", "org.dunmarrow.Dunmarrow.metainfo.xml")
        sh("appstreamcli", "validate", "--no-net", metainfo)
        with open(metainfo) as f:
            self.assertIn(f'<release version="{project_version()}"', f.read())
        manual = subprocess.run(["groff", "-man", "-ww", "-z",
                                 os.path.join(share, "man", "man6", "dunmarrow.6")],
                                capture_output=True, text=True)
        self.assertEqual((manual.returncode, manual.stderr), (0, ""))
        self.assertTrue(os.path.isfile(os.path.join(share, "games", "dunmarrow",
                                                    "Advert-Regular.ttf")))

    def test_launcher_says_so_when_the_game_is_missing(self):
        prefix = os.path.join(self.scratch, "broken")
        sh("cmake", "--install", BUILD_DIR, "--prefix", prefix)
        os.remove(os.path.join(prefix, "games", "dunmarrow"))
        result = subprocess.run([os.path.join(prefix, "bin", "dunmarrow")], capture_output=True,
                                text=True, cwd=self.scratch, timeout=10)
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stderr, r"^dunmarrow: the game is not installed beside .*\n$")

    def test_debian_package(self):
        out = os.path.join(self.scratch, "deb")
        sh("cpack", "-G", "DEB", "-B", out, "--config",
           os.path.join(BUILD_DIR, "CPackConfig.cmake"))
        version = project_version()
        debs = [f for f in os.listdir(out) if f.endswith(".deb")]
        arch = sh("dpkg", "--print-architecture").strip()
        self.assertEqual(debs, [f"dunmarrow_{version}_{arch}.deb"])
        deb = os.path.join(out, debs[0])

        files = sorted(line.split()[-1] for line in sh("dpkg-deb", "-c", deb).splitlines())
        for wanted in ["./usr/bin/dunmarrow", "./usr/games/dunmarrow",
                       "./usr/share/games/dunmarrow/Advert-Regular.ttf",
                       "./usr/share/doc/dunmarrow/copyright",
                       "./usr/share/man/man6/dunmarrow.6",
                       "./usr/share/applications/org.dunmarrow.Dunmarrow.desktop",
                       "./usr/share/metainfo/org.dunmarrow.Dunmarrow.metainfo.xml",
                       "./usr/share/icons/hicolor/64x64/apps/org.dunmarrow.Dunmarrow.png"]:
            self.assertIn(wanted, files)
        stray = [f for f in files if "CMake" in f or "/tests" in f or f.endswith((".a", ".o"))]
        self.assertEqual(stray, [], "build-tree files in the package")

        self.assertEqual(sh("dpkg-deb", "-f", deb, "Version").strip(), version)
        depends = sh("dpkg-deb", "-f", deb, "Depends")
        for library in ["liballegro5.2", "liballegro-ttf5.2", "liballegro-dialog5.2"]:
            self.assertRegex(depends, rf"\b{re.escape(library)}\b")

        unpacked = os.path.join(self.scratch, "un packed")
        sh("dpkg-deb", "-x", deb, unpacked)
        self.play_one_game(os.path.join(unpacked, "usr", "bin", "dunmarrow"))

        if os.geteuid() != 0 or os.environ.get("CI") != "true":
            self.skipTest("dpkg -i runs only as root with CI=true, on a machine that may change")
        sh("dpkg", "-i", deb)
        try:
            launcher = shutil.which("dunmarrow")
            self.assertEqual(launcher, "/usr/bin/dunmarrow")
            self.play_one_game(launcher)
        finally:
            sh("dpkg", "-r", "dunmarrow")
        self.assertFalse(os.path.exists("/usr/games/dunmarrow"))
        self.assertFalse(os.path.exists("/usr/share/games/dunmarrow"))


if __name__ == "__main__":
    unittest.main()
