# SPDX-FileCopyrightText: 2027 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The bundled FreeType and SDL carry every fix Debian ships for them.

The Windows and web builds apply the patch series of Debian's packaging
(scripts/vendor.sh names it) to the libraries they bundle, and leave out
only what third_party/debian-patches-left-out names with a reason. Each
build writes the fate of every patch to its debian-patches.log; this test
reads the logs of the last builds against the vendored series, so a new
Debian update whose patches the build skipped, or a list that hides a fix
to compiled code, fails here.
"""

import os
import pathlib
import re
import tarfile
import unittest

from debian_series import ARCHIVES as ARCHIVES_NAMED, left_out, series

SOURCE = pathlib.Path(os.environ.get("DUNMARROW_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
ARCHIVES = os.environ["DUNMARROW_VENDOR_DIR"]
# The libraries each build bundles from Debian, in the order it patches them.
BUILDS = {"build-windows": ["freetype"], "build-web": ["sdl", "freetype"]}
# What a build compiles or configures from: a left-out patch touches none
# of these that the library's source archive holds.
COMPILED = re.compile(r"(\.(c|h|js|cfg)|/CMakeLists\.txt)$")


def last_build(folder):
    """The (fate, LIBRARY/NAME) pairs a build's log gives, in its order."""
    log = SOURCE / folder / "debian-patches.log"
    return re.findall(r"^(applied|left out): (\S+)$", log.read_text(), re.M)


class DebianPatches(unittest.TestCase):
    def test_each_build_applied_every_patch_of_the_series_in_order_or_left_it_out(self):
        listed = left_out()
        for folder, libraries in BUILDS.items():
            with self.subTest(folder):
                expected = [("left out" if f"{library}/{name}" in listed else "applied",
                             f"{library}/{name}")
                            for library in libraries for name, _ in series(library, ARCHIVES)]
                self.assertEqual(last_build(folder), expected)

    def test_what_is_left_out_is_in_a_series_has_a_reason_and_touches_no_code(self):
        patches, code = {}, {}
        for library in ("freetype", "sdl"):
            patches.update((f"{library}/{name}", text)
                           for name, text in series(library, ARCHIVES))
            with tarfile.open(os.path.join(ARCHIVES, ARCHIVES_NAMED[library])) as tar:
                code[library] = {name.split("/", 1)[-1] for name in tar.getnames()
                                 if COMPILED.search(name)}
        for patch, reason in left_out().items():
            with self.subTest(patch):
                self.assertIn(patch, patches, "not a patch of the vendored series")
                self.assertRegex(reason, r"\w+ \w+", "no reason given")
                touched = re.findall(r"^\+\+\+ (?:b/)?(\S+)", patches[patch], re.M)
                self.assertTrue(touched, "changes no file")
                library = patch.split("/")[0]
                self.assertEqual([path for path in touched if path in code[library]], [],
                                 "a patch to code the builds compile is left out")


if __name__ == "__main__":
    unittest.main()
