# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The web build against the native game and against the web's floor, in
one run: ticks per second over the same stretch of play; the folder, file
by file, gzipped, and what a player downloads of it; the time from the navigation to the title
card over an emulated slow mobile link, served gzipped; and the CPU seconds
per second of play of the browser's processes for the game, for the floor
(bench/web_floor.cpp in the same page) and for the native game.

Run with Debian's python3 (selenium). The native game plays in a private X
server, then the pages in headless Chromium, the game with Right held so
that nothing hits the box.

usage: measure_web.py GAME FONT TIMELINE WEB_DIR [--floor FLOOR_DIR]
                      [--seconds N] [--slow-runs N]
"""

import argparse
import gzip
import os
import re
import statistics
import time

arguments = argparse.ArgumentParser()
arguments.add_argument("game")
arguments.add_argument("font")
arguments.add_argument("timeline")
arguments.add_argument("web_dir")
arguments.add_argument("--floor", help="the web folder with the floor in the game's place")
arguments.add_argument("--seconds", type=float, default=30.0)
arguments.add_argument("--slow-runs", type=int, default=5)
ARGS = arguments.parse_args()
os.environ["DUNMARROW_BIN"] = os.path.abspath(ARGS.game)
os.environ["DUNMARROW_FONT"] = os.path.abspath(ARGS.font)
os.environ["DUNMARROW_TIMELINE"] = os.path.abspath(ARGS.timeline)

from drive import engine_chromium, scene, web_page, web_server  # noqa: E402
from drive.game import Game  # noqa: E402
from drive.pictures import drop_heights  # noqa: E402
from drive.timeline import load_timeline  # noqa: E402
from drive.waits import wait_until  # noqa: E402
from drive.xserver import XServer  # noqa: E402
from proc_cpu import children, cpu_seconds  # noqa: E402
from title_card import TITLE_INK  # noqa: E402
from selenium.common.exceptions import WebDriverException  # noqa: E402

# A slow mobile link, as the DevTools protocol emulates it: 1.6 Mbit/s
# down, 750 kbit/s up, 150 ms latency.
SLOW_LINK = {"offline": False, "latency": 150, "downloadThroughput": 200000,
             "uploadThroughput": 93750}
TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript",
         ".wasm": "application/wasm", ".ttf": "font/ttf", ".txt": "text/plain; charset=utf-8"}


class GzipHandler(web_server.QuietHandler):
    """Serves a folder's files gzipped, as static hosts do."""

    def do_GET(self):
        name = self.path.split("?", 1)[0].lstrip("/") or "index.html"
        path = os.path.join(self.directory, name)
        if "/" in name or not os.path.isfile(path):
            self.send_error(404)
            return
        with open(path, "rb") as f:
            body = gzip.compress(f.read(), 9)
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(name)[1],
                                                   "application/octet-stream"))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)


def browser_pids(driver):
    """Every process of this driver's Chromium (the browser, its GPU
    process, renderers and helpers) by its kind: "gpu-process", "renderer"
    or "other"."""
    below = children()
    kinds = {}
    todo = list(below.get(driver.service.process.pid, []))
    while todo:
        pid = todo.pop()
        todo += below.get(pid, [])
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                command = f.read().split(b"\0")[0].decode(errors="replace")
        except OSError:
            continue
        kind = re.search(r"--type=(\S+)", command)
        kind = kind.group(1) if kind and kind.group(1) in ("gpu-process", "renderer") else "other"
        kinds.setdefault(kind, []).append(pid)
    return kinds


def gzipped_sizes(folder):
    return {name: len(gzip.compress(open(os.path.join(folder, name), "rb").read(), 9))
            for name in sorted(os.listdir(folder))}


def native(timeline):
    with XServer() as x:
        game = Game(x)
        try:
            game.hold_right_from_start()
            time.sleep(1.0)
            t0, k0 = time.monotonic(), timeline[drop_heights(game.screenshot())]
            c0 = cpu_seconds([game.proc.pid])
            time.sleep(ARGS.seconds)
            c1 = cpu_seconds([game.proc.pid])
            t1, k1 = time.monotonic(), timeline[drop_heights(game.screenshot())]
            return (k1 - k0) / (t1 - t0), (c1 - c0) / (t1 - t0)
        finally:
            game.close()


# A key pressed the moment the start gate shows: a player's own delay is no
# part of the figure, nor is WebDriver's (a click through it takes some
# 0.3 s on the slow link's machine).
PASS_THE_GATE = """
    new MutationObserver(function (changes, observer) {
        if (document.body && document.body.dataset.state === 'waiting') {
            observer.disconnect();
            window.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', code: 'Enter'}));
        }
    }).observe(document, {subtree: true, attributes: true, attributeFilter: ['data-state']});"""


def title_card_on_a_slow_link(folder):
    """Seconds from the navigation to the title card, served gzipped over
    the slow link, with an empty cache; the start gate is passed the moment
    it shows."""
    server = web_server.Server(folder, handler=GzipHandler)
    driver = engine_chromium.chromium_driver(page_load_strategy="none")
    try:
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        driver.execute_cdp_cmd("Network.emulateNetworkConditions", SLOW_LINK)
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PASS_THE_GATE})
        driver.get(server.url + "index.html")
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            try:
                seen = driver.execute_script(TITLE_INK)
            except WebDriverException:  # the document is not there yet
                seen = None
            if seen is not None:
                return seen / 1000.0
            time.sleep(0.02)
        raise RuntimeError(f"no title card from {folder} within 30 s")
    finally:
        driver.quit()
        server.close()


def play_in_the_page(folder, timeline):
    """(ticks per second or None, {process kind: CPU seconds per second})
    over ARGS.seconds of the page's play, with "all" for every process of
    the browser. The game is played with Right held; the floor (timeline
    None) just runs."""
    server = web_server.Server(folder)
    browser = engine_chromium.launch()
    driver = browser.driver
    try:
        page = web_page.Page(browser, server.url)
        page.start()
        if timeline is None:
            wait_until("the floor's first frame",
                               lambda: page.pixel(400, 530)[1] == scene.PLAYER_RED, 20, 0.05)
        else:
            while page.pixel(400, 590)[1] != scene.GROUND_GREEN:
                time.sleep(0.01)
            page.keys("keydown", "Right")
        time.sleep(1.0)
        kinds = browser_pids(driver)
        kinds["all"] = [pid for pids in kinds.values() for pid in pids]
        t0, picture = page.canvas()
        c0 = {kind: cpu_seconds(pids) for kind, pids in kinds.items()}
        k0 = timeline and timeline[drop_heights(picture)]
        time.sleep(ARGS.seconds)
        c1 = {kind: cpu_seconds(pids) for kind, pids in kinds.items()}
        t1, picture = page.canvas()
        k1 = timeline and timeline[drop_heights(picture)]
        rate = None if timeline is None else (k1 - k0) / (t1 - t0)
        return rate, {kind: (c1[kind] - c0[kind]) / (t1 - t0) for kind in kinds}
    finally:
        driver.quit()
        server.close()


def main():
    sizes = gzipped_sizes(ARGS.web_dir)
    print("the folder, gzipped:")
    for name, size in sizes.items():
        print(f"  {name:28} {size / 1000:7.1f} kB")
    print(f"  {'all':28} {sum(sizes.values()) / 1000:7.1f} kB")
    # The notices and the licences are fetched only when a player opens one.
    played = sum(size for name, size in sizes.items()
                 if not re.search(r"\.txt$", name))
    print(f"  {'what a player downloads':28} {played / 1000:7.1f} kB")

    times = [title_card_on_a_slow_link(ARGS.web_dir) for _ in range(ARGS.slow_runs)]
    print(f"navigation to title card on the slow link, served gzipped, {len(times)} runs: "
          f"median {statistics.median(times):.2f} s (" +
          ", ".join(f"{t:.2f}" for t in times) + ")")

    timeline = load_timeline(int(60 * (ARGS.seconds + 5)))
    native_rate, native_cpu = native(timeline)
    web_rate, web_cpu = play_in_the_page(ARGS.web_dir, timeline)
    print(f"ticks per second over {ARGS.seconds:.0f} s: native {native_rate:.2f}, "
          f"web {web_rate:.2f}")
    print(f"CPU seconds per second of play: native game {native_cpu:.2f}, "
          f"browser (all processes) {web_cpu['all']:.2f}")
    if ARGS.floor:
        _, floor_cpu = play_in_the_page(ARGS.floor, None)
        print("CPU seconds per second in the page, by process:")
        for kind in ("gpu-process", "renderer", "other", "all"):
            game, floor = web_cpu.get(kind, 0.0), floor_cpu.get(kind, 0.0)
            ratio = f"{game / floor:.2f}" if floor else "-"
            print(f"  {kind:12} game {game:.2f}, floor {floor:.2f}, game / floor {ratio}")


if __name__ == "__main__":
    main()
