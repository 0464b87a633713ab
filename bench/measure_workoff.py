# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""How fast the web game works off the ticks it owes once its page comes
back from being frozen (as a browser freezes a tab in the background): in
headless Chromium, the game in memory with Right held, the page frozen for
--freeze seconds through the DevTools protocol (Page.setWebLifecycleState),
then the time from its resuming until the frame on the canvas is within 3
ticks of the clock again. The clock is the game's own from before the
freeze: the tick each frame shows (from the drops' heights) against the
page's time.

Run with Debian's python3 (selenium).

usage: measure_workoff.py TIMELINE WEB_DIR [--freeze SECONDS] [--rounds N]
"""

import argparse
import os
import statistics
import sys
import time

arguments = argparse.ArgumentParser()
arguments.add_argument("timeline")
arguments.add_argument("web_dir")
arguments.add_argument("--freeze", type=float, default=10.0)
arguments.add_argument("--rounds", type=int, default=3)
ARGS = arguments.parse_args()
os.environ["DUNMARROW_TIMELINE"] = os.path.abspath(ARGS.timeline)
os.environ["DUNMARROW_WEB_ENGINE"] = "chromium"

from drive import engines, scene, web_page, web_server  # noqa: E402
from drive.pictures import drop_heights  # noqa: E402
from drive.timeline import load_timeline  # noqa: E402
from drive.waits import wait_until  # noqa: E402

TIMELINE = load_timeline(int(60 * (ARGS.freeze + 60)))


def tick_shown(page):
    """(page time, the tick the canvas shows, or None for a frame between two)."""
    stamp, picture = page.canvas()
    return stamp, TIMELINE.get(drop_heights(picture))


def work_off():
    """Seconds from the page's resuming to its frames being on time again."""
    server = web_server.Server(ARGS.web_dir)
    browser = engines.launch()
    try:
        page = web_page.Page(browser, server.url, "?drawing=memory")
        page.start()
        wait_until("the first frame of the game",
                           lambda: page.pixel(400, 590)[1] == scene.GROUND_GREEN, 40, 0.01)
        page.keys("keydown", "Right")  # out of the drops' way
        time.sleep(2.0)
        # The clock: the earliest start any look allows (a look sees a frame
        # a little after it was drawn, never before).
        offsets = []
        while len(offsets) < 5:
            stamp, tick = tick_shown(page)
            if tick is not None:
                offsets.append(60 * stamp - tick)
        offset = min(offsets)
        browser.driver.execute_cdp_cmd("Page.setWebLifecycleState", {"state": "frozen"})
        time.sleep(ARGS.freeze)
        browser.driver.execute_cdp_cmd("Page.setWebLifecycleState", {"state": "active"})
        resumed = page.now()
        while True:
            stamp, tick = tick_shown(page)
            if tick is not None and 60 * stamp - offset - tick < 3:
                return stamp - resumed
            if stamp - resumed > 60:
                raise AssertionError(f"still behind a minute after resuming: tick {tick}")
    finally:
        browser.quit()
        server.close()


def main():
    missing = engines.missing()
    if missing:
        sys.exit(missing)
    times = [work_off() for _ in range(ARGS.rounds)]
    print(f"{ARGS.freeze:.0f} s frozen ({60 * ARGS.freeze:.0f} ticks owed): on time again "
          f"{statistics.median(times):.2f} s after resuming (median of {ARGS.rounds}: "
          + ", ".join(f"{t:.2f}" for t in times) + ")")


if __name__ == "__main__":
    main()
