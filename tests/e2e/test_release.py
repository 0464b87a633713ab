"""A release as a maintainer makes it with scripts/release, and its source
tarball as a packager downstream gets it.

The releases are made from fresh clones of the commit under test (HEAD of
DUNMARROW_SOURCE_DIR), since a release is made from a clean checkout;
changes not yet committed are not in them. Needs git, the source archives
(DUNMARROW_VENDOR_DIR) and everything scripts/package and
scripts/build-windows need.
"""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

SOURCE_DIR = os.environ.get("DUNMARROW_SOURCE_DIR", "")
VENDOR_DIR = os.environ.get("DUNMARROW_VENDOR_DIR", "")
MAINTAINER = "Dunmarrow Release Tester <release@dunmarrow.invalid>"


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=1200, **kwargs)


def sh(*args, **kwargs):
    result = run(args, **kwargs)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(args)} failed ({result.returncode}):\n"
                             f"{result.stdout}{result.stderr}")
    return result.stdout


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
               env=release_env())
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
                 "RELEASE-NOTES.md"}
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
