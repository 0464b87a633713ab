# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""How far the web game's frames fall behind its clock, with nothing looking
while it plays: each engine opens the page, Right goes down on the title
card, and the page then plays untouched for the intro and --seconds of
play. The page stamps each frame the game hands to the shown canvas
(web_page.Page.record_flips); the stamps are read once at the end, with
one picture of the canvas to check that the count of frames is the tick on
it, once Escape has ended the game.

The clock starts 2 s after the intro's last screen (its rest), the earliest
the game's timer can start; tick n is due n/60 s later. Lateness at t is
the ticks due by t less the frames stamped by t.

Run with Debian's python3 (selenium). Wrap it in taskset, with busy
processes beside it, to see the game under load, e.g.

    taskset -c 13,14 stress-ng --cpu 2 &
    PYTHONPATH=tests taskset -c 13,14 /usr/bin/python3 bench/measure_lateness.py TIMELINE WEB_DIR

usage: measure_lateness.py TIMELINE WEB_DIR [--seconds N] [--rounds N]
                           [--engines E,...] [--drawing memory|webgl]
"""

import argparse
import os
import statistics
import sys
import time

arguments = argparse.ArgumentParser()
arguments.add_argument("timeline")
arguments.add_argument("web_dir")
arguments.add_argument("--seconds", type=float, default=10.0)
arguments.add_argument("--rounds", type=int, default=3)
arguments.add_argument("--engines", default="chromium,webkit,firefox")
arguments.add_argument("--drawing", choices=("memory", "webgl"))
ARGS = arguments.parse_args()
# Lateness is read 5 s into play, so play must last at least that long.
if ARGS.seconds < 5:
    arguments.error("--seconds must be at least 5: lateness is read 5 s into play")
if ARGS.rounds < 1:
    arguments.error("--rounds must be at least 1")
os.environ["DUNMARROW_TIMELINE"] = os.path.abspath(ARGS.timeline)

from drive import engines, scene, web_page, web_server  # noqa: E402
from drive.pictures import drop_heights  # noqa: E402
from drive.timeline import load_timeline  # noqa: E402
from drive.waits import wait_until  # noqa: E402

def one_round(engine, timeline):
    """Lateness (ticks) 5 s into play, the most over the whole stretch, the
    ticks a second over it, and whether the count matched the canvas."""
    server = web_server.Server(ARGS.web_dir)
    browser = engines.launch(engine)
    try:
        page = web_page.Page(browser, server.url,
                             "?drawing=" + ARGS.drawing if ARGS.drawing else "")
        page.wait_for_state("waiting")
        page.start()
        wait_until("the title card", page.flip_count, 10, 0.1)
        page.keys("keydown", "Right")
        time.sleep(scene.INTRO_SECONDS + 1 + ARGS.seconds)  # the intro's rests, then play
        # Escape ends the game, so that the frames stamped and the canvas agree.
        page.keys("key", "Escape")
        page.wait_for_message_box(30)
        frames = page.flips()
        _, picture = page.canvas()
        shown = timeline.get(drop_heights(picture))
    finally:
        browser.quit()
        server.close()
    play = frames[scene.INTRO_SCREENS:]
    start = frames[scene.INTRO_SCREENS - 1] + scene.LAST_REST

    def late_at(t):
        return int((t - start) * 60) - sum(1 for f in play if f <= t)
    # Lateness is largest just before a frame lands, so it is read there.
    worst = max(late_at(f - 1e-6) for f in play if f < start + ARGS.seconds)
    end = start + ARGS.seconds
    rate = sum(1 for f in play if start + 1 <= f <= end) / (ARGS.seconds - 1)
    return late_at(start + 5), worst, rate, shown == len(play)


def main():
    timeline = load_timeline(int(60 * (ARGS.seconds + 20)))
    print(f"| engine | behind 5 s into play (ticks) | most behind in {ARGS.seconds:.0f} s "
          "| ticks a second after the first | rounds |")
    print("|---|---|---|---|---|")
    for engine in ARGS.engines.split(","):
        if engines.missing(engine):
            print(f"| {engine} | {engines.missing(engine)} | | | |")
            continue
        rounds = [one_round(engine, timeline) for _ in range(ARGS.rounds)]
        if not all(r[3] for r in rounds):
            print(f"{engine}: the count of frames is not the tick on the canvas", file=sys.stderr)
            sys.exit(1)
        at5 = [r[0] for r in rounds]
        worst = [r[1] for r in rounds]
        rate = [r[2] for r in rounds]
        print(f"| {engine} | {statistics.median(at5)} ({min(at5)}–{max(at5)}) "
              f"| {statistics.median(worst)} ({min(worst)}–{max(worst)}) "
              f"| {statistics.median(rate):.1f} | {len(rounds)} |")


if __name__ == "__main__":
    main()
