# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The web game on a slow CPU, as the DevTools protocol emulates one
(Emulation.setCPUThrottlingRate: 4x is what audits of web pages take for a
mid-range phone), in headless Chromium, each way of drawing it can: for
each slowdown, the ticks a second the game holds in 8 s of play, how far
behind its clock it is then, how long it takes to be on time again after
the page was frozen for --freeze seconds, and the time from an Escape let
go to its box.

The page stamps each frame it is handed (web_page.Page.record_flips), and
the stamps are read after the fact, so nothing looks at the page while it
plays; the slowdown starts with play.

Run with Debian's python3 (selenium).

usage: measure_slowdown.py WEB_DIR [--rates 1,2,4,6] [--freeze SECONDS]
                           [--drawing memory|webgl]
"""

import argparse
import os
import sys
import time



def slowdowns(text):
    """The --rates list: each a CPU slowdown of 1 or more."""
    try:
        rates = [float(r) for r in text.split(",")]
    except ValueError:
        rates = []
    if not rates or min(rates) < 1:
        raise argparse.ArgumentTypeError(f"not a list of slowdowns of 1 or more: {text}")
    return rates


arguments = argparse.ArgumentParser()
arguments.add_argument("web_dir")
arguments.add_argument("--rates", type=slowdowns, default="1,2,4,6")
arguments.add_argument("--freeze", type=float, default=5.0)
arguments.add_argument("--drawing", choices=("memory", "webgl"), default="memory")
ARGS = arguments.parse_args()
if ARGS.freeze < 0:
    arguments.error("--freeze must be 0 or more")
os.environ["DUNMARROW_WEB_ENGINE"] = "chromium"

from drive import engines, scene, web_page, web_server  # noqa: E402
from drive.waits import wait_until  # noqa: E402

PLAY = 8.0  # seconds of play before the freeze
AFTER = 20.0  # seconds after the freeze given to catch up

# When the box opens, on the page's clock.
WATCH_THE_BOX = """
window.benchBoxAt = null;
new MutationObserver(function () {
  if (document.getElementById("message-box").open && benchBoxAt === null) {
    benchBoxAt = performance.now();
  }
}).observe(document.getElementById("message-box"), { attributes: true });
window.benchEscapeAt = null;
window.addEventListener("keyup", function (event) {
  if (event.key === "Escape") benchEscapeAt = performance.now();
}, true);
"""


def one_rate(rate):
    server = web_server.Server(ARGS.web_dir)
    browser = engines.launch()
    try:
        page = web_page.Page(browser, server.url, "?drawing=" + ARGS.drawing)
        page.wait_for_state("waiting")
        page.js(WATCH_THE_BOX)
        page.start()
        wait_until("the title card", page.flip_count, 10, 0.1)
        page.keys("keydown", "Right")
        wait_until("the intro's last screen",
                           lambda: page.flip_count() >= scene.INTRO_SCREENS, 20, 0.1)
        start = page.flips(0, scene.INTRO_SCREENS)[-1] + scene.LAST_REST
        web_page.sleep_until(page, start)
        browser.driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": rate})
        time.sleep(PLAY)
        browser.to_background()
        time.sleep(ARGS.freeze)
        browser.to_front()
        page_now = page.now()
        frozen = page_now - ARGS.freeze
        time.sleep(AFTER)
        page.keys("key", "Escape")
        wait_until("the box", lambda: page.js("return benchBoxAt;"), 60, 0.2)
        escape_to_box = (page.js("return benchBoxAt;") - page.js("return benchEscapeAt;")) / 1000
        flips = page.flips(scene.INTRO_SCREENS)
    finally:
        browser.quit()
        server.close()

    def behind(t):
        return (t - start) * 60 - sum(1 for f in flips if f <= t)
    played = [f for f in flips if start + 2 <= f <= frozen]
    rate_held = (len(played) - 1) / (played[-1] - played[0])
    on_time = next((f - page_now for f in flips if f >= page_now and behind(f) <= 3), None)
    return rate_held, behind(frozen), on_time, behind(page_now + AFTER), escape_to_box


def main():
    missing = engines.missing()
    if missing:
        sys.exit(missing)
    print(f"| slowdown | ticks a second | behind after {PLAY:.0f} s | on time again after "
          f"{ARGS.freeze:.0f} s frozen | behind {AFTER:.0f} s after | Escape → box |")
    print("|---|---|---|---|---|---|")
    for rate in ARGS.rates:
        held, late, on_time, late_after, box = one_rate(rate)
        caught = "never" if on_time is None else f"{on_time:.2f} s"
        print(f"| {rate:g}× | {held:.1f} | {late:.0f} | {caught} | {late_after:.0f} "
              f"| {box * 1000:.0f} ms |")


if __name__ == "__main__":
    main()
