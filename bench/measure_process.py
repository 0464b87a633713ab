# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""Whole-process figures: the real game against a bare 60 Hz Allegro loop.

Both run in the same private X server for the same time, the game with the
box held out of the drops' way. Prints CPU seconds per second of play and
peak resident memory for both, the time from exec to the title card being
on screen and the time from dismissing the game-over box to exit.

usage: measure_process.py GAME BARE_LOOP FONT FIRST_FLIP_SHIM [SECONDS]
"""

import os
import subprocess
import sys
import tempfile
import time

os.environ["DUNMARROW_BIN"], BARE, os.environ["DUNMARROW_FONT"], FIRST_FLIP_SHIM = map(
    os.path.abspath, sys.argv[1:5])
SECONDS = float(sys.argv[5]) if len(sys.argv) > 5 else 20.0

from drive.game import Game, wait_for_window_of  # noqa: E402
from drive.waits import wait_until  # noqa: E402
from drive.xserver import XServer  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime + stime


def peak_rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


def cpu_over(pids, seconds):
    """CPU seconds per second of each process, over the same stretch of time."""
    c0, t0 = [cpu_seconds(p) for p in pids], time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - t0
    return [(cpu_seconds(p) - c) / elapsed for p, c in zip(pids, c0)]


def main():
    with XServer(width=2000, height=1200) as x:
        bare = subprocess.Popen([BARE], env=x.env, stdin=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        flip_log = os.path.join(tempfile.mkdtemp(), "first-flip")
        game = Game(x, extra_env={"LD_PRELOAD": FIRST_FLIP_SHIM,
                                          "DUNMARROW_FIRST_FLIP_LOG": flip_log})
        try:
            bare_window = wait_for_window_of(x, bare)
            game.wait_for_window()
            wait_until("the title card", lambda: game.screenshot().ink_bounds(), 10)
            with open(flip_log) as f:
                to_title = float(f.read()) - game.started  # both on the monotonic clock

            game.hold_right_from_start()
            time.sleep(2.0)
            bare_cpu, cpu = cpu_over([bare.pid, game.proc.pid], SECONDS)
            bare_rss, rss_play = peak_rss_mb(bare.pid), peak_rss_mb(game.proc.pid)

            x.key(bare_window, "key", "Escape")
            bare.wait(timeout=10)
            game.keys("keyup", "Right")
            game.keys("key", "Escape")
            box = game.wait_for_message_box()
            time.sleep(0.5)
            rss_box = peak_rss_mb(game.proc.pid)
            x.key(box, "key", "Return")
            dismissed = time.monotonic()
            game.wait_for_exit()
            to_exit = time.monotonic() - dismissed
        finally:
            game.close()
            if bare.poll() is None:
                bare.kill()
    print(f"| bare 60 Hz loop | {bare_cpu:.3f} CPU s/s | peak RSS {bare_rss:.1f} MB |")
    print(f"| game, box out of the way | {cpu:.3f} CPU s/s | peak RSS {rss_play:.1f} MB in play,"
          f" {rss_box:.1f} MB with the game-over box |")
    print(f"| ratio game / bare | {cpu / bare_cpu:.2f}x CPU | {rss_play / bare_rss:.2f}x peak RSS |")
    print(f"| exec to title card on screen (first flip returned) | {to_title * 1000:.0f} ms |")
    print(f"| box dismissed to process exit | {to_exit * 1000:.0f} ms |")


if __name__ == "__main__":
    main()
