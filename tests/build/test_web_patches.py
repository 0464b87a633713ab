# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The web build's patches to the libraries: every one is applied, exactly.

scripts/build-web applies every file in third_party/patches/<library>/ in the
order of their names and refuses anything else there, so no patch can lie
in the folder unapplied; and it applies them without fuzz, so a patch that
no longer fits its source fails instead of landing in the wrong place.
"""

import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest

SOURCE = pathlib.Path(os.environ.get("DUNMARROW_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
ARCHIVES = os.environ["DUNMARROW_VENDOR_DIR"]
PATCHES = SOURCE / "third_party" / "patches"
OPAQUE = "allegro/06-opaque-triangles-unblended.patch"


def build_web(tree, *arguments):
    return subprocess.run(
        [str(tree / "scripts" / "build-web"), *arguments, ARCHIVES],
        stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)


def every_patch():
    return sorted(str(path.relative_to(SOURCE)) for path in PATCHES.rglob("*") if path.is_file())


class WebPatches(unittest.TestCase):
    def test_every_patch_in_the_folder_applies_in_the_order_of_its_name(self):
        result = build_web(SOURCE, "--check-patches")
        self.assertEqual(result.returncode, 0, result.stderr)
        applied = [line.removeprefix("applies: ") for line in result.stdout.splitlines()]
        self.assertEqual(applied, every_patch())

    def test_a_patch_that_would_not_apply_exactly_stops_the_build(self):
        def fuzzy(patches):
            # One line of context changed: patch's default fuzz would still
            # place it.
            path = patches / OPAQUE
            text = path.read_text()
            path.write_text(text.replace("       grad = 0;\n", "       grad = 0; \n", 1))

        # (what is wrong, how the folder is made so, what build-web must say)
        cases = [
            ("a patch beside the libraries' folders",
             lambda p: shutil.copy(p / OPAQUE, p / "stray.patch"),
             "third_party/patches/stray.patch would never be applied"),
            ("a patch for a library the build does not patch",
             lambda p: (p / "freetype").mkdir() or shutil.copy(p / OPAQUE, p / "freetype/01.patch"),
             "third_party/patches/freetype/01.patch would never be applied"),
            ("a patch a folder too deep",
             lambda p: (p / "allegro/old").mkdir() or shutil.copy(p / OPAQUE, p / "allegro/old/01.patch"),
             "third_party/patches/allegro/old/01.patch would never be applied"),
            ("a patch not named .patch",
             lambda p: shutil.copy(p / OPAQUE, p / "allegro/07-again.diff"),
             "third_party/patches/allegro/07-again.diff would never be applied"),
            ("a patch that fits only with fuzz", fuzzy,
             f"does not apply: third_party/patches/{OPAQUE}"),
            ("a patch whose change is already made",
             lambda p: shutil.copy(p / OPAQUE, p / "allegro/07-again.patch"),
             "does not apply: third_party/patches/allegro/07-again.patch"),
        ]
        for what, spoil, said in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as scratch:
                tree = pathlib.Path(scratch)
                for folder in ("scripts", "third_party"):
                    shutil.copytree(SOURCE / folder, tree / folder)
                spoil(tree / "third_party" / "patches")
                result = build_web(tree, "--check-patches")
                self.assertNotEqual(result.returncode, 0, result.stdout)
                self.assertIn(said, result.stderr)
                if "would never be applied" in said:
                    # The build itself refuses it before building anything.
                    result = build_web(tree)
                    self.assertNotEqual(result.returncode, 0, result.stdout)
                    self.assertIn(said, result.stderr)


if __name__ == "__main__":
    unittest.main()
