# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""Two web builds side by side: does the game draw the same pictures in both?
Run by hand when the libraries change (docs/upgrading.md), with the zip
built before the change and the one built after.

In headless Chromium, both ways the page has the game draw (?drawing=webgl,
?drawing=memory), it plays each build standing still and compares two
pictures pixel for pixel: the title card, the largest text the game draws,
and the hit's frame (tick 54, with its score line), which holds every kind
of shape. It prints what differs and exits 1 if anything does.

usage: PYTHONPATH=tests /usr/bin/python3 bench/compare_web_builds.py TIMELINE BEFORE_ZIP AFTER_ZIP
(TIMELINE: the print_timeline the build made, as for the web tests)
"""

import os
import sys
import tempfile
import time

if len(sys.argv) != 4:
    sys.exit(__doc__.strip().splitlines()[-2])
os.environ["DUNMARROW_TIMELINE"] = os.path.abspath(sys.argv[1])
os.environ.setdefault("DUNMARROW_WEB_ENGINE", "chromium")

from drive import engines  # noqa: E402  (they read the environment above)
from drive.pictures import drop_heights  # noqa: E402
from drive.timeline import load_timeline  # noqa: E402
from drive.waits import wait_until  # noqa: E402
from drive.web_page import ANY_INK, Page  # noqa: E402
from drive.web_server import Server, unpack  # noqa: E402


def pictures(zip_path, drawing):
    """(title card, hit frame) of the build in zip_path, drawn that way."""
    with tempfile.TemporaryDirectory() as folder:
        unpack(zip_path, folder)
        server = Server(folder)
        browser = engines.launch()
        try:
            page = Page(browser, server.url, "?drawing=" + drawing)
            page.start()
            wait_until("the title card", lambda: page.js(ANY_INK), 30, 0.1)
            time.sleep(1.0)  # the card is held for 5 s: this is well inside it
            title = page.canvas()[1]
            wait_until("the game-over box", lambda: page.message_box(), 60, 0.1)
            hit = page.canvas()[1]
            shown = load_timeline(60).get(drop_heights(hit))
            if shown != 54:
                sys.exit(f"{zip_path}: the hit's frame shows tick {shown}, not 54")
            return title, hit
        finally:
            browser.quit()
            server.close()


def differences(before, after):
    if before.data == after.data:
        return []
    return [(x, y, before.at(x, y), after.at(x, y))
            for y in range(600) for x in range(800) if before.at(x, y) != after.at(x, y)]


def main():
    before_zip, after_zip = sys.argv[2:]
    missing = engines.missing()
    if missing:
        sys.exit(missing)
    same = True
    for drawing in ("webgl", "memory"):
        for name, before, after in zip(("the title card", "the hit's frame"),
                                       pictures(before_zip, drawing),
                                       pictures(after_zip, drawing)):
            differing = differences(before, after)
            same = same and not differing
            print(f"{drawing}, {name}: " + (
                "the same" if not differing else f"{len(differing)} pixels differ, first " +
                ", ".join(f"{b} and {a} at {x, y}" for x, y, b, a in differing[:5])))
    sys.exit(0 if same else 1)


if __name__ == "__main__":
    main()
