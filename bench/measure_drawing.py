# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The web game in each browser engine, each way of drawing (WebGL, or in
memory: ?drawing=), side by side with hand-written pages that draw the same
picture (bench/pages/: with Canvas 2D, with raw WebGL; their canvas shown
at the size the game's page shows its canvas at) and with an empty
animation-frame loop, one browser at a time: the CPU seconds per second of
all of the engine's processes and, for the game, the ticks per second it
held over the same stretch. The game is played with Right held, so that
nothing hits the box.

Run with Debian's python3 (selenium). Wrap it in taskset, with busy
processes beside it, to see the game under load.

Each figure is the median of --rounds rounds, the pages taken in turn in
each round, since a shared machine's speed wanders over minutes.

With --floor, the web's floor (bench/web_floor.cpp) too, both ways.

usage: measure_drawing.py TIMELINE WEB_DIR [--seconds N] [--rounds N]
                          [--floor FLOOR_DIR] [--engines E,...]
"""

import argparse
import gzip
import os
import shutil
import statistics
import tempfile
import time

arguments = argparse.ArgumentParser()
arguments.add_argument("timeline")
arguments.add_argument("web_dir")
arguments.add_argument("--seconds", type=float, default=20.0)
arguments.add_argument("--rounds", type=int, default=3)
arguments.add_argument("--floor", help="the web folder with the floor in the game's place")
arguments.add_argument("--engines", default="chromium,webkit,firefox")
ARGS = arguments.parse_args()
os.environ["DUNMARROW_TIMELINE"] = os.path.abspath(ARGS.timeline)

from drive import engines, scene, web_page, web_server  # noqa: E402
from drive.pictures import drop_heights  # noqa: E402
from drive.timeline import load_timeline  # noqa: E402
from drive.waits import wait_until  # noqa: E402
from proc_cpu import cpu_seconds, process_tree  # noqa: E402

def engine_root(browser):
    """The process every one of the engine's processes descends from."""
    if browser.name == "firefox":
        return browser.proc.pid
    if browser.name == "webkit":
        return browser.service.process.pid
    return browser.driver.service.process.pid


def play(engine, drawing, timeline, folder=None):
    """(cores, ticks per second, the canvas's CSS size) of the game; of the
    floor in folder, with no ticks, when timeline is None."""
    server = web_server.Server(folder or ARGS.web_dir)
    browser = engines.launch(engine)
    try:
        page = web_page.Page(browser, server.url, "?drawing=" + drawing)
        page.start()
        if timeline is None:
            wait_until("the floor's first frame",
                               lambda: page.pixel(400, 530)[1] == scene.PLAYER_RED, 30, 0.05)
        else:
            wait_until("the first frame of the game",
                               lambda: page.pixel(400, 590)[1] == scene.GROUND_GREEN, 30, 0.01)
            page.keys("keydown", "Right")
        time.sleep(1.0)
        pids = process_tree(engine_root(browser))
        t0, picture = page.canvas()
        c0 = cpu_seconds(pids)
        k0 = timeline and timeline[drop_heights(picture)]
        time.sleep(ARGS.seconds)
        c1, (t1, picture) = cpu_seconds(pids), page.canvas()
        if timeline is None:
            return (c1 - c0) / (t1 - t0), None, None
        k1 = timeline[drop_heights(picture)]
        size = browser.js("const r = document.getElementById('canvas').getBoundingClientRect();"
                          "return [r.width, r.height];")
        return (c1 - c0) / (t1 - t0), (k1 - k0) / (t1 - t0), size
    finally:
        browser.quit()
        server.close()


def hand_written(engine, folder, name, size):
    server = web_server.Server(folder)
    browser = engines.launch(engine)
    try:
        browser.go(server.url + name + f"?width={size[0]}&height={size[1]}")
        wait_until(f"{name} to draw", lambda: browser.js("return window.pageReady;"),
                           30, 0.05)
        time.sleep(1.0)
        pids = process_tree(engine_root(browser))
        t0, c0 = time.monotonic(), cpu_seconds(pids)
        time.sleep(ARGS.seconds)
        return (cpu_seconds(pids) - c0) / (time.monotonic() - t0)
    finally:
        browser.quit()
        server.close()


def main():
    timeline = load_timeline(int(60 * (ARGS.seconds + 10)))
    pages = tempfile.mkdtemp(prefix="dunmarrow-pages-")
    shutil.copytree(os.path.join(os.path.dirname(__file__), "pages"), pages, dirs_exist_ok=True)
    with gzip.open(os.path.join(ARGS.web_dir, "Advert-Regular.ttf.gz")) as packed, \
            open(os.path.join(pages, "Advert-Regular.ttf"), "wb") as font:
        shutil.copyfileobj(packed, font)
    print(f"{'engine':10} {'page':22} {'cores':>6} {'ticks/s':>8}   (median of {ARGS.rounds})")
    try:
        for engine in ARGS.engines.split(","):
            figures = {}
            for _ in range(ARGS.rounds):
                for drawing in ("webgl", "memory"):
                    cores, rate, size = play(engine, drawing, timeline)
                    figures.setdefault("game, " + drawing, []).append((cores, rate))
                if ARGS.floor:
                    for drawing in ("webgl", "memory"):
                        cores, _, _ = play(engine, drawing, None, ARGS.floor)
                        figures.setdefault("floor, " + drawing, []).append((cores, None))
                for name in ("canvas-2d.html", "raw-webgl.html", "empty.html"):
                    cores = hand_written(engine, pages, name, size)
                    figures.setdefault(name, []).append((cores, None))
            for name, runs in figures.items():
                cores = statistics.median(c for c, _ in runs)
                rates = [r for _, r in runs if r is not None]
                rate = f"{statistics.median(rates):8.1f}" if rates else ""
                print(f"{engine:10} {name:22} {cores:6.2f} {rate}", flush=True)
    finally:
        shutil.rmtree(pages, True)


if __name__ == "__main__":
    main()
