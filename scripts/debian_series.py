# SPDX-FileCopyrightText: 2027 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The source archives scripts/vendor.sh names, and Debian's patch series for
the libraries the Windows and web builds bundle: read by scripts/credits for
the bill of materials and by the tests, from the same files the builds read.
"""

import os
import re
import tarfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
with open(os.path.join(ROOT, "scripts", "vendor.sh")) as f:
    ARCHIVES = dict(re.findall(r"^vendor_(\w+)=([^$\s]+)$", f.read(), re.M))
LEFT_OUT = os.path.join(ROOT, "third_party", "debian-patches-left-out")


def series(library, archives):
    """(NAME, TEXT) of each patch of LIBRARY's Debian series, in its order."""
    with tarfile.open(os.path.join(archives, ARCHIVES[f"{library}_debian"])) as tar:
        def read(name):
            return tar.extractfile(f"debian/patches/{name}").read().decode("utf-8", "replace")
        names = [line.split()[0] for line in read("series").splitlines()
                 if line.strip() and not line.startswith("#")]
        return [(name, read(name)) for name in names]


def changelog(library, archives):
    """LIBRARY's debian/changelog."""
    with tarfile.open(os.path.join(archives, ARCHIVES[f"{library}_debian"])) as tar:
        return tar.extractfile("debian/changelog").read().decode("utf-8")


def debian_version(library):
    """The Debian version of the packaging, from its archive's name."""
    return re.match(r"[^_]+_(.+)\.debian\.tar\.\w+$", ARCHIVES[f"{library}_debian"])[1]


def fates(library, archives):
    """(applied, left out) of LIBRARY's series as the builds take it:
    [(name, text)] and [(name, text, why)], each in the series' order."""
    skip = left_out()
    applied, skipped = [], []
    for name, text in series(library, archives):
        why = skip.get(f"{library}/{name}")
        if why is None:
            applied.append((name, text))
        else:
            skipped.append((name, text, why))
    return applied, skipped


def left_out():
    """{LIBRARY/NAME: why} for the patches the builds leave out."""
    with open(LEFT_OUT) as f:
        return dict(line.rstrip("\n").split(None, 1) for line in f
                    if line.strip() and not line.startswith("#"))
