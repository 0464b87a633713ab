# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""How often the web game wakes in each engine while it plays: the page's
timeouts (the game's rests) and the messages to its own channel (its turn
after each flip) a second, with the frames it hands to the shown canvas
over the same stretch. Every wake unwinds and rewinds the game's stack, so
a wake that finds no tick due is work for nothing; a game that wakes only
for its ticks wakes about twice a tick.

Run with Debian's python3 (selenium).

usage: measure_wakes.py WEB_DIR [--seconds N] [--engines E,...]
"""

import argparse
import time

arguments = argparse.ArgumentParser()
arguments.add_argument("web_dir")
arguments.add_argument("--seconds", type=float, default=5.0)
arguments.add_argument("--engines", default="chromium,webkit,firefox")
ARGS = arguments.parse_args()
if ARGS.seconds <= 0:
    arguments.error("--seconds must be more than 0")

from drive import engines, scene, web_page, web_server  # noqa: E402
from drive.waits import wait_until  # noqa: E402

# The game reaches both through the page's globals at each call, so they
# can be counted once it plays.
COUNT_WAKES = """
window.wakes = {timeouts: 0, messages: 0};
const timeout = window.setTimeout;
window.setTimeout = function(...args) { window.wakes.timeouts++; return timeout.apply(this, args); };
const post = MessagePort.prototype.postMessage;
MessagePort.prototype.postMessage = function(...args) {
  window.wakes.messages++;
  return post.apply(this, args);
};
return performance.now();
"""


def one_engine(engine):
    """(timeouts, messages, frames) a second while the game plays."""
    server = web_server.Server(ARGS.web_dir)
    browser = engines.launch(engine)
    try:
        page = web_page.Page(browser, server.url, "")
        page.wait_for_state("waiting")
        page.start()
        wait_until("the title card", page.flip_count, 10, 0.1)
        page.keys("keydown", "Right")
        wait_until("play", lambda: page.flip_count() > scene.INTRO_SCREENS + 60,
                           60, 0.1)
        t0, f0 = browser.js(COUNT_WAKES), page.flip_count()
        time.sleep(ARGS.seconds)
        timeouts, messages, t1 = browser.js(
            "return [window.wakes.timeouts, window.wakes.messages, performance.now()];")
        seconds = (t1 - t0) / 1000
        return timeouts / seconds, messages / seconds, (page.flip_count() - f0) / seconds
    finally:
        browser.quit()
        server.close()


def main():
    print("| engine | timeouts a second | messages a second | frames a second |")
    print("|---|---|---|---|")
    for engine in ARGS.engines.split(","):
        if engines.missing(engine):
            print(f"| {engine} | {engines.missing(engine)} | | |")
            continue
        timeouts, messages, frames = one_engine(engine)
        print(f"| {engine} | {timeouts:.1f} | {messages:.1f} | {frames:.1f} |", flush=True)


if __name__ == "__main__":
    main()
