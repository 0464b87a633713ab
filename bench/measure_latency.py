# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""From key to screen: the time from a real key press to the first frame on
the screen that shows the box moved, for the game and for its floor
(bench/bare_loop --box: the least a 60 Hz Allegro loop does between a key
and a flip), side by side in one private X server.

A press is an XTEST key event, its moment the return of the XSync that has
the X server take it. The screen is the window's row through the box,
read with XGetImage as fast as it comes; the press's effect is seen at the
end of the first read that finds the box's block moved. After each press
the key is let go and the box left to stand; the next press comes at a
random moment within a tick, so the presses are spread over the tick's
phase. The game's box is kept between x 438 and 462, where no drop ever
falls in the time the presses take (the drops fall in the columns 400 and
500 and its drifting ones far from there).

With --wine ZIP, the Windows build (the zip scripts/build-windows makes)
is measured too, under Wine in the same X server, against the same floor.

With --gnome, the same in a headless GNOME Shell session, the programs in
its Xwayland: a press goes through the shell's own input (its remote
desktop's key, as screen sharing types), its moment the return of that
call, and the screen is the shell's screenshot of the window's row, the
picture it composes from the window, a few milliseconds a look.

Everything runs on two cores (the machine's last two unless told), quiet,
or with --busy beside `stress-ng --cpu 2` on the same two.

usage: measure_latency.py GAME BARE_LOOP FONT INTRO_SHIM TIMELINE [--presses N] [--busy]
                          [--cores A,B] [--wine ZIP | --gnome]
"""

import argparse
import ctypes
import ctypes.util
import os
import random
import subprocess
import shutil
import tempfile
import time

arguments = argparse.ArgumentParser()
for name in ("game", "floor", "font", "intro_shim", "timeline"):
    arguments.add_argument(name)
arguments.add_argument("--presses", type=int, default=300)
arguments.add_argument("--busy", action="store_true")
arguments.add_argument("--cores")
arguments.add_argument("--wine", metavar="ZIP")
arguments.add_argument("--gnome", action="store_true")
ARGS = arguments.parse_args()
os.environ.update(DUNMARROW_BIN=os.path.abspath(ARGS.game), DUNMARROW_FONT=ARGS.font,
                  DUNMARROW_INTRO_SHIM=os.path.abspath(ARGS.intro_shim),
                  DUNMARROW_TIMELINE=os.path.abspath(ARGS.timeline))

from drive.desktop_sessions import GnomeShellSession  # noqa: E402
from drive.game import Game, wait_for_window_of  # noqa: E402
from latency_runs import on_two_cores, summary  # noqa: E402
from drive.pictures import is_box_red  # noqa: E402
from drive.waits import wait_until  # noqa: E402
from drive.windows import end_the_prefix, fresh_prefix, unpack_the_zip, windows_game  # noqa: E402
from drive.xserver import XServer  # noqa: E402

TICK = 1 / 60
ROW = 530  # a row through the box, above the ground band
LOST_AFTER = 0.5  # seconds: a press not seen by then is lost
XK_LEFT, XK_RIGHT = 0xFF51, 0xFF53


class Keyboard:
    """XTEST presses on a connection of this process's own."""

    def __init__(self, display_name):
        self.xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        self.xlib.XOpenDisplay.restype = ctypes.c_void_p
        self.xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.display = self.xlib.XOpenDisplay(display_name.encode())
        self.codes = {key: self.xlib.XKeysymToKeycode(self.display, key)
                      for key in (XK_LEFT, XK_RIGHT)}

    def send(self, key, down):
        """The key down or up; returns once the X server has it."""
        self.xtst.XTestFakeKeyEvent(self.display, self.codes[key], int(down), 0)
        self.xlib.XSync(self.display, 0)
        return time.perf_counter()


class ShellKeyboard:
    """Presses through GNOME Shell's own input."""

    def __init__(self, session):
        self.session = session

    def send(self, key, down):
        """The key down or up; returns once the shell has it."""
        self.session.send_keysym(key, down)
        return time.perf_counter()


def looker(x, window):
    """A look at the screen: the box's x there now (its block starts 5 px
    left of it), from the window's row in the X server or, in a GNOME
    Shell session, in the shell's picture."""
    if isinstance(x, GnomeShellSession):
        left, top, width, _ = x.geometry(window)
        return lambda: block_x(x.screen_area(left, top + ROW, width, 1))
    return lambda: block_x(x.rows(window, ROW, 1))


def block_x(row):
    block = row.bounds(is_box_red, (0, 0, row.width - 1, 0))
    return None if block is None else block[0] + 5


def stand(look):
    """Waits until the box has stood still for three ticks; its x."""
    last, since = look(), time.perf_counter()
    while time.perf_counter() - since < 3 * TICK:
        now = look()
        if now != last:
            last, since = now, time.perf_counter()
    return last


def presses(look, keyboard, count):
    """The latency of count presses, in ms (None for one never seen)."""
    latencies = []
    for _ in range(count):
        start = stand(look)
        key = XK_LEFT if start > 450 else XK_RIGHT
        time.sleep(random.uniform(0, TICK))
        pressed = keyboard.send(key, True)
        seen = None
        while time.perf_counter() - pressed < LOST_AFTER:
            if look() != start:
                seen = time.perf_counter()
                break
        keyboard.send(key, False)
        latencies.append(None if seen is None else 1000 * (seen - pressed))
    return latencies


def floor_case(x, keyboard):
    proc = subprocess.Popen([os.path.abspath(ARGS.floor), "--box"], env=x.env,
                            stdin=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        window = wait_for_window_of(x, proc, 20)
        x.focus(window)
        look = looker(x, window)
        # Its box starts at 400 as the game's does; to the same band.
        keyboard.send(XK_RIGHT, True)
        wait_until("the floor's box at 440", lambda: (look() or 0) >= 440, 10, 0)
        keyboard.send(XK_RIGHT, False)
        return presses(look, keyboard, ARGS.presses)
    finally:
        proc.kill()
        proc.wait()


def game_case(x, keyboard, **how):
    game = Game(x, **how)
    try:
        game.wait_for_window(20)
        # Right held from before play, so the first drop never finds the box
        # at 400; let go in the band.
        game.hold_right_from_start()
        look = looker(x, game.window)
        wait_until("the box at 440", lambda: (look() or 0) >= 440, 10, 0)
        game.keys("keyup", "Right")
        latencies = presses(look, keyboard, ARGS.presses)
        if game.proc.poll() is not None:
            raise AssertionError("the game ended during the presses")
        return latencies
    finally:
        game.close()


def wine_case(x, keyboard):
    """The Windows build unpacked as a player unpacks it, in a fresh Wine
    prefix; its intro is the real one."""
    scratch = tempfile.mkdtemp(prefix="dunmarrow-latency-wine-")
    try:
        folder = unpack_the_zip(ARGS.wine, scratch)
        wine_env = fresh_prefix(scratch, x)
        try:
            return game_case(x, keyboard, **windows_game(folder, wine_env))
        finally:
            end_the_prefix(wine_env)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    with on_two_cores(ARGS.cores, ARGS.busy) as cores:
        # Room for the bare loop, which stands at x 1100.
        if ARGS.gnome:
            with GnomeShellSession(1920, 1080) as session:
                keyboard = ShellKeyboard(session)
                results = {"floor": summary(floor_case(session, keyboard)),
                           "game": summary(game_case(session, keyboard, quick_intro=True,
                                                     play_position=session.play_position))}
        else:
            with XServer(1920, 1080) as x:
                keyboard = Keyboard(x.env["DISPLAY"])
                results = {"floor": summary(floor_case(x, keyboard)),
                           "game": summary(game_case(x, keyboard, quick_intro=True))}
                if ARGS.wine:
                    results["game under Wine"] = summary(wine_case(x, keyboard))
    load = "2 busy cores" if ARGS.busy else "2 quiet cores"
    floor = results["floor"]
    where = "GNOME Shell" if ARGS.gnome else "Xvfb"
    print(f"Linux, {where}, {load} ({','.join(map(str, cores))}), {ARGS.presses} presses each, "
          "ms:")
    print("| program | mean | median | p99 | worst | lost |")
    print("|---|---|---|---|---|---|")
    for name, r in results.items():
        print(f"| {name} | {r['mean']:.1f} | {r['median']:.1f} | {r['p99']:.1f} | "
              f"{r['worst']:.1f} | {r['lost']} of {r['count']} |")
    for name, r in results.items():
        if name != "floor":
            print(f"{name} against the floor: mean {r['mean'] / floor['mean']:.2f}x, "
                  f"p99 {r['p99'] - floor['p99']:+.1f} ms")


if __name__ == "__main__":
    main()
