# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""A release as a maintainer makes it with scripts/release, and its source
tarball as a packager downstream gets it.

The releases are made from fresh clones of the commit under test (HEAD of
DUNMARROW_SOURCE_DIR), since a release is made from a clean checkout;
changes not yet committed are not in them. Needs git, the source archives
(DUNMARROW_VENDOR_DIR) and everything scripts/package and
scripts/build-windows need.
"""

import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest
import zipfile

from drive.waits import deadline, sh

SOURCE_DIR = os.environ.get("DUNMARROW_SOURCE_DIR", "")
VENDOR_DIR = os.environ.get("DUNMARROW_VENDOR_DIR", "")
MAINTAINER = "Dunmarrow Release Tester <release@dunmarrow.invalid>"

# Each zip's components, found by their own marks in its files (the
# strings in its DLLs, executable, .wasm and JavaScript, or a file of the
# kind), with a line that the component's notice must hold.
MARKS = {
    "win32": [
        ("Allegro", r"\.dll$", r"_al_bstr|\./allegro/src/", "Paul Hsieh"),  # with its bstrlib
        ("FreeType", r"\.dll$", r"FT_Init_FreeType", "The FreeType Project LICENSE"),
        ("FreeType", r"\.dll$", r"ft_hash_num", "Francesco Zappa Nardelli"),  # fthash.c
        ("MinGW-w64 runtime", r"\.(dll|exe)$", r"Mingw-w64 runtime failure",
         "Lucent Technologies"),
        ("GCC runtime libraries", r"\.exe$", r"basic_string::", "GCC-exception-3.1"),
        ("PT Sans Narrow", r"\.ttf$", r"", "ParaType"),
    ],
    "web": [
        ("Allegro", r"\.wasm$", r"\./allegro/src/", "Paul Hsieh"),
        ("FreeType", r"\.wasm$", r"FREETYPE_PROPERTIES", "The FreeType Project LICENSE"),
        ("SDL", r"\.wasm$", r"SDL_APP_\w+", "Sam Lantinga"),
        ("Emscripten", r"^dunmarrow\.js$", r"emscripten_\w+", "Emscripten Authors"),
        ("Emscripten", r"^dunmarrow\.js$", r"normalizeArray", "Joyent"),  # from Node.js
        ("musl", r"\.wasm$", r"No error information", "Rich Felker"),
        ("LLVM runtime libraries", r"\.wasm$", r"NSt3__2\d", "LLVM-exception"),
        ("PT Sans Narrow", r"\.ttf$", r"", "ParaType"),
    ],
}
# Code a build leaves out (the Windows FreeType has no gzip support): should
# its mark show up in a zip's files, its notice must be there too.
MARKS_IF_BUNDLED = [
    ("zlib", r"\.(dll|exe|wasm)$", r"inflate [\d.]+ Copyright .* Mark Adler", "Jean-loup Gailly"),
]
# What a Windows DLL or executable may import without bringing it along.
WINDOWS_DLLS = {"comdlg32.dll", "gdi32.dll", "kernel32.dll", "opengl32.dll", "shell32.dll",
                "shlwapi.dll", "user32.dll", "winmm.dll", "msvcrt.dll", "ole32.dll"}


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=deadline(1200), **kwargs)


def release_env(**changes):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DUNMARROW_MAINTAINER", "DEBFULLNAME", "DEBEMAIL", "SOURCE_DATE_EPOCH")}
    env.update(DUNMARROW_MAINTAINER=MAINTAINER, DUNMARROW_VENDOR_DIR=VENDOR_DIR)
    env.update(changes)
    return {k: v for k, v in env.items() if v is not None}


class Release(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if run(["git", "-C", SOURCE_DIR, "rev-parse", "--show-toplevel"]).stdout.strip() != \
                os.path.realpath(SOURCE_DIR):
            raise unittest.SkipTest("not a git checkout (a source tarball?): nothing to release")
        if not os.path.isdir(VENDOR_DIR):
            raise AssertionError(f"DUNMARROW_VENDOR_DIR names no folder: {VENDOR_DIR!r}")
        cls.scratch = tempfile.mkdtemp(prefix="dunmarrow-release-")
        cls.commit = sh("git", "-C", SOURCE_DIR, "rev-parse", "HEAD").strip()
        cls.version = sh(os.path.join(SOURCE_DIR, "scripts", "project-version")).strip()
        cls.releases = {}
        for name, umask in [("first", "022"), ("second under umask 077", "077")]:
            clone = cls.clone(name)
            out = os.path.join(cls.scratch, name, "dist")
            sh("sh", "-c", f'umask {umask} && exec scripts/release "$0"', out, cwd=clone,
               env=release_env(), timeout=1200)
            cls.releases[name] = out

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    @classmethod
    def clone(cls, name):
        clone = os.path.join(cls.scratch, name, "dunmarrow")
        sh("git", "clone", "--quiet", "--no-checkout", SOURCE_DIR, clone)
        sh("git", "-C", clone, "checkout", "--quiet", cls.commit)
        return clone

    def expected_files(self):
        v = self.version
        arch = sh("dpkg", "--print-architecture").strip()
        files = {f"dunmarrow-{v}.tar.gz", f"dunmarrow_{v}_{arch}.deb",
                 f"dunmarrow-dbgsym_{v}_{arch}.ddeb", f"dunmarrow-{v}-win32.zip",
                 f"dunmarrow-{v}.cdx.json", "RELEASE-NOTES.md"}
        if os.access(os.path.join(SOURCE_DIR, "scripts", "build-web"), os.X_OK):
            files.add(f"dunmarrow-{v}-web.zip")
        return files

    def test_two_releases_in_two_folders_are_identical_and_check_out(self):
        sums = {}
        for name, out in self.releases.items():
            with self.subTest(release=name):
                self.assertEqual(set(os.listdir(out)), self.expected_files() | {"SHA256SUMS"})
                with open(os.path.join(out, "SHA256SUMS")) as f:
                    sums[name] = f.read()
                listed = {line.split("  ", 1)[1] for line in sums[name].splitlines()}
                self.assertEqual(listed, self.expected_files())
                sh("sha256sum", "--strict", "-c", "SHA256SUMS", cwd=out)
        self.assertEqual(sums["first"], sums["second under umask 077"])

    def test_the_notes_are_this_versions_part_of_the_changelog(self):
        with open(os.path.join(self.releases["first"], "RELEASE-NOTES.md")) as f:
            notes = f.read()
        with open(os.path.join(SOURCE_DIR, "CHANGELOG.md")) as f:
            changelog = f.read()
        self.assertRegex(notes, rf"\A## {re.escape(self.version)} \(\d{{4}}-\d\d-\d\d\)\n")
        self.assertIn(notes.rstrip("\n"), changelog)
        self.assertEqual(notes.count("\n## "), 0, "more than one version's section")

    def test_the_source_tarball_builds_and_tests_without_git(self):
        tarball = os.path.join(self.releases["first"], f"dunmarrow-{self.version}.tar.gz")
        unpacked = os.path.join(self.scratch, "downstream")
        os.makedirs(unpacked)
        sh("tar", "-xzf", tarball, "-C", unpacked)
        self.assertEqual(os.listdir(unpacked), [f"dunmarrow-{self.version}"])
        source = os.path.join(unpacked, f"dunmarrow-{self.version}")
        self.assertFalse(os.path.exists(os.path.join(source, ".git")))

        env = release_env()  # no SOURCE_DATE_EPOCH: the tarball must carry its time
        commit_time = sh("git", "-C", SOURCE_DIR, "log", "-1", "--format=%ct", self.commit)
        self.assertEqual(sh(os.path.join(source, "scripts", "source-date"), env=env),
                         commit_time)
        self.assertEqual(sh(os.path.join(source, "scripts", "project-version"), env=env).strip(),
                         self.version)

        build = os.path.join(source, "build")
        sh("cmake", "-S", source, "-B", build, "-DDUNMARROW_TESTS=ON", env=env)
        sh("cmake", "--build", build, "-j", str(os.cpu_count() or 2), "--target", "dunmarrow",
           "rules_tests", env=env)
        self.assertTrue(os.access(os.path.join(build, "dunmarrow"), os.X_OK))
        passed = sh(os.path.join(build, "tests", "rules_tests"), env=env)
        self.assertRegex(passed, r"\[  PASSED  \] \d+ tests")

    def test_the_bill_of_materials_is_valid_and_names_every_notice(self):
        bom_path = os.path.join(self.releases["first"], f"dunmarrow-{self.version}.cdx.json")
        sh(os.path.join(SOURCE_DIR, "tests", "support", "validate-sbom"), bom_path)
        with open(bom_path) as f:
            bom = json.load(f)
        self.assertEqual((bom["metadata"]["component"]["name"],
                          bom["metadata"]["component"]["version"]), ("Dunmarrow", self.version))
        with open(os.path.join(SOURCE_DIR, "third_party", "vendor.sha256")) as f:
            sums = {name: digest for digest, name in (line.split() for line in f)}
        listed = {c["name"]: c for c in bom["components"]}
        for kind, marks in MARKS.items():
            for component, *_ in marks:
                with self.subTest(f"{component} in the {kind} zip"):
                    entry = listed[component]
                    # Its own version, as a scanner matches it, not a Debian one.
                    self.assertRegex(entry["version"], r"^\d+(\.\d+)+$")
                    self.assertTrue(entry["supplier"]["name"])
                    self.assertTrue(entry["licenses"])
                    self.assertIn({"name": "dunmarrow:bundled-in", "value":
                                   "windows" if kind == "win32" else "web"},
                                  entry["properties"])
                    # Where it was built from archives, their own sums; where
                    # it came in a Debian package, that package's.
                    self.assertTrue(entry["externalReferences"])
                    for reference in entry["externalReferences"]:
                        if reference["url"].startswith("file:"):
                            archive = reference["url"].removeprefix("file:")
                            self.assertEqual(reference["hashes"],
                                             [{"alg": "SHA-256", "content": sums[archive]}])
                        else:
                            self.assertRegex(reference["url"], r"^https://deb\.debian\.org/.*\.deb$")
                            self.assertRegex(reference["hashes"][0]["content"], r"^[0-9a-f]{64}$")
                    self.assertRegex(entry["purl"], r"^pkg:(deb/debian|github|generic)/")
                    for text in (t for l in entry["licenses"] if "license" in l
                                 for t in [l["license"]] if "name" in t):
                        self.assertTrue(text["text"]["content"], f"no text for {text['name']}")
        # Every file a player gets, by its checksum.
        for kind in MARKS:
            path = os.path.join(self.releases["first"], f"dunmarrow-{self.version}-{kind}.zip")
            with zipfile.ZipFile(path) as archive:
                for info in archive.infolist():
                    if info.is_dir():
                        continue
                    with self.subTest(f"{info.filename} hashed"):
                        digest = hashlib.sha256(archive.read(info)).hexdigest()
                        self.assertIn({"alg": "SHA-256", "content": digest},
                                      listed[info.filename]["hashes"])

    def test_the_bill_holds_the_patches_and_advisories_the_builds_applied(self):
        bom_path = os.path.join(self.releases["first"], f"dunmarrow-{self.version}.cdx.json")
        with open(bom_path) as f:
            bom = json.load(f)
        listed = {c["name"]: c for c in bom["components"]}
        clone = os.path.join(self.scratch, "first", "dunmarrow")
        logs = {}
        for build in ("build-windows", "build-web"):
            with open(os.path.join(clone, build, "debian-patches.log")) as f:
                logs[build] = re.findall(r"^applied: (\S+)$", f.read(), re.M)
        resolved = {}
        for name, library, builds in [("FreeType", "freetype", ("build-windows", "build-web")),
                                      ("SDL", "sdl", ("build-web",))]:
            with self.subTest(name):
                entry = listed[name]
                self.assertRegex(entry["purl"], rf"^pkg:deb/debian/\w+@.*%2B.*\?arch=source$")
                patches = entry["pedigree"].get("patches", [])
                in_bill = [f"{library}/" + p["diff"]["url"].rsplit("/", 1)[1] for p in patches]
                for build in builds:
                    self.assertEqual(in_bill, [p for p in logs[build]
                                               if p.startswith(f"{library}/")], build)
                resolved[entry["bom-ref"]] = {r["id"] for p in patches
                                              for r in p.get("resolves", [])
                                              if r["type"] == "security"}
        self.assertIn("CVE-2025-27363", resolved["freetype"])
        stated = {}
        for vulnerability in bom["vulnerabilities"]:
            (affected,) = [a["ref"] for a in vulnerability["affects"]]
            analysis = vulnerability["analysis"]
            stated[(affected, vulnerability["id"])] = analysis["state"]
            with self.subTest(vulnerability["id"]):
                self.assertTrue(analysis["detail"])
                if analysis["state"] == "resolved_with_pedigree":
                    self.assertIn(vulnerability["id"], resolved[affected])
                else:
                    self.assertNotIn(vulnerability["id"], resolved[affected])
                    if analysis["state"] == "not_affected":
                        self.assertTrue(analysis["justification"])
        for affected, ids in resolved.items():
            for cve in ids:
                self.assertEqual(stated.get((affected, cve)), "resolved_with_pedigree", cve)

    def test_every_component_in_a_zip_has_its_notice(self):
        for kind, marks in MARKS.items():
            path = os.path.join(self.releases["first"], f"dunmarrow-{self.version}-{kind}.zip")
            if kind == "web" and not os.path.exists(path):
                continue
            with self.subTest(kind):
                unpacked = os.path.join(self.scratch, "notices", kind)
                with zipfile.ZipFile(path) as archive:
                    archive.extractall(unpacked)
                # A gzipped file (the web's runtime) by the name of what it holds.
                files = {name.removesuffix(".gz"): os.path.join(top, name)
                         for top, _, names in os.walk(unpacked) for name in names}
                self.assertIn("NOTICES.txt", files)
                with open(files["NOTICES.txt"]) as f:
                    notices = f.read()
                # A section begins with a rule, then "name version: what it is".
                sections = {head[1]: part
                            for part in re.split(r"^=+\n(?=\S)", notices, flags=re.M)
                            if (head := re.match(r"(.+?) \S+: ", part))}
                strings = {}
                for name, file in files.items():
                    with (gzip.open if file.endswith(".gz") else open)(file, "rb") as f:
                        strings[name] = "\n".join(
                            s.decode() for s in re.findall(rb"[\x20-\x7e]{5,}", f.read()))
                for component, where, mark, line in marks + MARKS_IF_BUNDLED:
                    found = [name for name in files if re.search(where, name)
                             and re.search(mark, strings[name])]
                    if (component, where, mark, line) in MARKS_IF_BUNDLED and not found:
                        continue
                    self.assertTrue(found, f"no file of the zip has {component}'s mark")
                    self.assertTrue(component in sections,
                                    f"{component} ({found[0]}) has no notice")
                    self.assertTrue(line in sections[component],
                                    f"{component}'s notice lacks its licence's text")
                # Code from elsewhere shows as a source folder of its own in
                # the .wasm and the DLLs, or as a DLL the zip does not hold.
                for name, text in strings.items():
                    for folder in set(re.findall(r"^\./(\w+)/", text, re.M)) - {"allegro"}:
                        self.fail(f"{name} holds code from {folder}/, which no mark names")
                    if name.endswith((".dll", ".exe")):
                        imports = re.findall(r"DLL Name: (\S+)",
                                             sh("i686-w64-mingw32-objdump", "-p", files[name]))
                        for dll in imports:
                            self.assertTrue(dll.lower() in WINDOWS_DLLS or dll in files,
                                            f"{name} imports {dll}, which the zip lacks")

    def test_every_text_file_of_a_zip_reads_right_wherever_it_is_opened(self):
        # UTF-8 that says so (a byte order mark), for hosts that serve it with
        # no charset and editors that guess; CR LF in the Windows zip.
        for kind in MARKS:
            path = os.path.join(self.releases["first"], f"dunmarrow-{self.version}-{kind}.zip")
            if kind == "web" and not os.path.exists(path):
                continue
            with zipfile.ZipFile(path) as archive:
                texts = {name: archive.read(name) for name in archive.namelist()
                         if name.endswith(".txt")}
            self.assertEqual({os.path.basename(name) for name in texts},
                             {"NOTICES.txt", "LICENSE.txt", "Advert-Regular-LICENSE.txt"})
            for name, data in texts.items():
                with self.subTest(f"{name} of the {kind} zip"):
                    self.assertTrue(data.startswith(b"\xef\xbb\xbf"), "no byte order mark")
                    data.decode("utf-8")
                    if kind == "win32":
                        self.assertIsNone(re.search(rb"(?<!\r)\n", data), "a line ends in LF")
                    else:
                        self.assertNotIn(b"\r", data)

    def test_what_it_cannot_do_it_says_in_one_line_and_makes_nothing(self):
        clone = self.clone("refused")
        cases = [
            ("a changed file", lambda: open(os.path.join(clone, "README.md"), "a").write("x\n"),
             {}, r"uncommitted changes"),
            ("a new file", lambda: open(os.path.join(clone, "stray.txt"), "w").close(),
             {}, r"uncommitted changes"),
            ("no maintainer", None, {"DUNMARROW_MAINTAINER": None}, r"DUNMARROW_MAINTAINER"),
            ("no archives", None, {"DUNMARROW_VENDOR_DIR": os.path.join(self.scratch, "none")},
             r"no archive folder"),
        ]
        for what, spoil, changes, message in cases:
            with self.subTest(what):
                if spoil:
                    spoil()
                out = os.path.join(self.scratch, "refused", "dist")
                result = run(["scripts/release", out], cwd=clone, env=release_env(**changes))
                sh("git", "-C", clone, "reset", "--quiet", "--hard")
                sh("git", "-C", clone, "clean", "--quiet", "-fd")
                self.assertNotEqual(result.returncode, 0)
                self.assertRegex(result.stderr, rf"\Arelease: [^\n]*{message}[^\n]*\n\Z")
                self.assertEqual(result.stdout, "")
                self.assertEqual(sorted(os.listdir(os.path.dirname(out))), ["dunmarrow"])

    def test_an_output_folder_it_cannot_fill_is_refused_before_anything_is_made(self):
        clone = self.clone("refused output")
        place = os.path.join(self.scratch, "refused output", "places")
        os.makedirs(place)
        # A read-only mount, made in a mount namespace of the release's own
        # (as any user may, with user namespaces), so nothing outlives it.
        read_only = os.path.join(place, "read-only")
        os.makedirs(read_only)
        in_read_only_mount = ["unshare", "--map-root-user", "--mount", "sh", "-c",
                              f'mount -t tmpfs -o ro none "{read_only}" && exec "$0" "$@"']
        a_file = os.path.join(place, "a-file")
        open(a_file, "w").close()
        others = os.path.join(place, "others")
        os.makedirs(others)
        open(os.path.join(others, "notes.txt"), "w").close()
        # (what, the folder given, how the release is started, what it says)
        cases = [
            ("a read-only mount point", read_only, in_read_only_mount,
             rf"{re.escape(read_only)} is a mount point"),
            ("a folder inside a read-only mount", os.path.join(read_only, "dist"),
             in_read_only_mount, rf"cannot write in {re.escape(read_only)}"),
            ("a file", a_file, [], rf"{re.escape(a_file)} is not a folder"),
            ("a folder of other files", others, [], rf"{re.escape(others)} holds files"),
        ]
        for what, out, wrapper, message in cases:
            with self.subTest(what):
                result = run([*wrapper, "scripts/release", out], cwd=clone, env=release_env())
                self.assertNotEqual(result.returncode, 0)
                self.assertRegex(result.stderr, rf"\Arelease: [^\n]*{message}[^\n]*\n\Z")
                self.assertEqual(result.stdout, "")
                self.assertEqual(sorted(os.listdir(place)), ["a-file", "others", "read-only"])
                self.assertEqual(os.listdir(others), ["notes.txt"])
                self.assertEqual(os.listdir(read_only), [])
                self.assertFalse(os.path.exists(os.path.join(clone, "build-release")))

    def test_a_step_that_fails_is_named_with_the_end_of_its_log(self):
        clone = self.clone("failing step")
        # A commit whose packaging step stops with a word of its own, on
        # standard output as a build tool would print it.
        package = os.path.join(clone, "scripts", "package")
        with open(package) as f:
            lines = f.read().split("\n")
        lines.insert(1, 'echo "the packaging broke here"; exit 3')
        with open(package, "w") as f:
            f.write("\n".join(lines))
        sh("git", "-C", clone, "-c", "user.name=Tester", "-c", "user.email=t@dunmarrow.invalid",
           "commit", "--quiet", "-am", "A packaging step that fails")
        out = os.path.join(self.scratch, "failing step", "dist")
        result = run(["scripts/release", out], cwd=clone, env=release_env())
        self.assertNotEqual(result.returncode, 0)
        log = os.path.join(clone, "build-release", "logs", "package.log")
        self.assertEqual(result.stderr, f"release: making the Debian package failed; "
                         f"the end of {log}:\nthe packaging broke here\n")
        self.assertEqual(result.stdout, "== the source tarball\n== the Debian package\n")
        self.assertEqual(sorted(os.listdir(os.path.dirname(out))), ["dunmarrow"])
        self.assertTrue(os.path.isfile(os.path.join(clone, "build-release", "logs",
                                                    "source-tarball.log")))


if __name__ == "__main__":
    unittest.main()
