"""The web build against the native game, in one run: ticks per second over
the same stretch of play, the time from the page's load to the title card,
the folder's transfer size gzipped, and the CPU seconds per second of play
of the browser's processes against the native game's.

Run with Debian's python3 (selenium). The native game plays in a private X
server, then the page in headless Chromium, each with Right held so that
nothing hits the box.

usage: measure_web.py GAME FONT TIMELINE WEB_DIR [SECONDS]
"""

import gzip
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
os.environ["DUNMARROW_BIN"], os.environ["DUNMARROW_FONT"], TIMELINE, WEB_DIR = map(
    os.path.abspath, sys.argv[1:5])
SECONDS = float(sys.argv[5]) if len(sys.argv) > 5 else 30.0
os.environ["DUNMARROW_TIMELINE"] = TIMELINE

import harness  # noqa: E402  (reads the paths above)
import web_page  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pids):
    total = 0.0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
        except OSError:
            pass  # a process that ended meanwhile
    return total


def browser_pids():
    """Every Chromium process: the browser, its GPU process and renderers."""
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    if b"chromium" in f.read().split(b"\0")[0]:
                        pids.append(int(entry))
            except OSError:
                pass
    return pids


def gzipped_size(folder):
    return sum(len(gzip.compress(open(os.path.join(folder, name), "rb").read(), 9))
               for name in sorted(os.listdir(folder)))


def native(timeline):
    with harness.XServer() as x:
        game = harness.Game(x)
        try:
            harness.hold_right_from_start(game)
            time.sleep(1.0)
            t0, k0 = time.monotonic(), timeline[harness.drop_heights(game.screenshot())]
            c0 = cpu_seconds([game.proc.pid])
            time.sleep(SECONDS)
            c1 = cpu_seconds([game.proc.pid])
            t1, k1 = time.monotonic(), timeline[harness.drop_heights(game.screenshot())]
            return (k1 - k0) / (t1 - t0), (c1 - c0) / (t1 - t0)
        finally:
            game.close()


def web(timeline):
    server = web_page.Server(WEB_DIR)
    driver = web_page.browser()
    try:
        page = web_page.Page(driver, server.url)
        title_card = None
        while title_card is None:
            stamp, picture = page.canvas()
            if picture.ink_bounds():
                title_card = stamp  # since the navigation began
        while page.pixel(400, 590)[1] != (0, 255, 0):
            time.sleep(0.01)
        page.keys("keydown", "Right")
        time.sleep(1.0)
        pids = browser_pids()
        t0, picture = page.canvas()
        k0, c0 = timeline[harness.drop_heights(picture)], cpu_seconds(pids)
        time.sleep(SECONDS)
        c1 = cpu_seconds(pids)
        t1, picture = page.canvas()
        k1 = timeline[harness.drop_heights(picture)]
        return (k1 - k0) / (t1 - t0), (c1 - c0) / (t1 - t0), title_card
    finally:
        driver.quit()
        server.close()


def main():
    timeline = harness.load_timeline(int(60 * (SECONDS + 5)))
    native_rate, native_cpu = native(timeline)
    web_rate, web_cpu, title_card = web(timeline)
    print(f"ticks per second over {SECONDS:.0f} s: native {native_rate:.2f}, web {web_rate:.2f}")
    print(f"CPU seconds per second of play: native game {native_cpu:.2f}, "
          f"browser (all processes) {web_cpu:.2f}")
    print(f"page load to title card: {title_card:.2f} s")
    print(f"web folder, gzipped: {gzipped_size(WEB_DIR) / 1000:.0f} kB")


if __name__ == "__main__":
    main()
