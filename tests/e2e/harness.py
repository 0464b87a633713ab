# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""End-to-end test bench: the real game in a private X server.

Each test gets its own Xvfb (found with -displayfd, so tests can run side by
side), runs the real binary in a fresh working directory, drives it with
real key events through xdotool, reads window geometry with xwininfo and
pixels straight from the X server through Xlib, and finds and dismisses the
real game-over box. Every wait is on a condition with a timeout, and every process started
here is stopped again when the test ends.

Paths come from the environment set by CTest:
  DUNMARROW_BIN          the game executable
  DUNMARROW_FONT         the TrueType font to install as Advert-Regular.ttf
  DUNMARROW_FAULT_SHIM   a preload library that makes one library call fail
  DUNMARROW_INTRO_SHIM   a preload library that holds the intro's rests until let go
                         (where it is not set, every game has the real intro)
  DUNMARROW_TIMELINE     print_timeline, which prints the drops' heights on each tick
"""

import ctypes
import ctypes.util
import functools
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

GAME_BIN = os.environ.get("DUNMARROW_BIN", "")
GAME_FONT = os.environ.get("DUNMARROW_FONT", "")
FAULT_SHIM = os.environ.get("DUNMARROW_FAULT_SHIM", "")
INTRO_SHIM = os.environ.get("DUNMARROW_INTRO_SHIM", "")

FONT_NAME = "Advert-Regular.ttf"
BOX_TITLE = "Brellic : DW"
PLAY_POSITION = (200, 100)  # where the window moves once the intro is over
INTRO_SECONDS = 11.0
TICK = 1.0 / 60.0
REPEAT_BEGUN = 2.0  # seconds: a key held this long auto-repeats on every X server here
FAILED_EXIT = 255  # main returns -1 when start-up fails


# Runs a command as the unprivileged user nobody (from root only).
AS_NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]


def nobody_can_run(path):
    """Whether the user nobody can reach and execute path."""
    return subprocess.run(AS_NOBODY + ["test", "-x", path]).returncode == 0


class Timeout(AssertionError):
    pass


def wait_until(what, condition, timeout, interval=0.02, seen=None):
    """Polls condition() until it returns something truthy, and returns that.
    On a timeout the error says what it waited for and, where seen() is
    given, what seen() says was there instead."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            message = f"timed out after {timeout:.1f} s waiting for {what}"
            if seen is not None:
                try:
                    message += f"; it saw {seen()}"
                except Exception as error:  # a window or page gone meanwhile
                    message += f"; it could not look again ({error})"
            raise Timeout(message)
        time.sleep(interval)


def run(args, env, check=True, input_bytes=None):
    result = subprocess.run(args, env=env, capture_output=True, input=input_bytes, timeout=30)
    if check and result.returncode != 0:
        raise AssertionError(f"{args[0]} failed: {result.stderr.decode(errors='replace')}")
    return result


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]  # XEvent's full size


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


class _XConnection:
    """A direct Xlib connection for screenshots: a few milliseconds each, so a
    screenshot's moment is known closely (the pacing tests need that)."""

    ZPIXMAP = 2
    ALL_PLANES = ctypes.c_ulong(0xFFFFFFFF)

    def __init__(self, display_name):
        self.xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xlib.XOpenDisplay.restype = ctypes.c_void_p
        self.xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.xlib.XGetImage.restype = ctypes.POINTER(_XImage)
        self.xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                        ctypes.c_ulong, ctypes.c_int]
        self.xlib.XFree.argtypes = [ctypes.c_void_p]
        self.xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        # A window that vanishes mid-test must not end the test process.
        self._on_error = _ERROR_HANDLER(lambda display, event: 0)
        self.xlib.XSetErrorHandler(self._on_error)
        self.display = self.xlib.XOpenDisplay(display_name.encode())
        if not self.display:
            raise AssertionError(f"cannot connect to X server {display_name}")

    def grab(self, window, width, height, top=0):
        """The window's pixels (its rows from top on) as packed RGB bytes, or
        None if they cannot be read."""
        image = self.xlib.XGetImage(self.display, window, 0, top, width, height,
                                    self.ALL_PLANES, self.ZPIXMAP)
        if not image:
            return None
        try:
            img = image.contents
            if img.bits_per_pixel != 32 or img.bytes_per_line != 4 * width:
                raise AssertionError(f"unexpected X image format: {img.bits_per_pixel} bpp")
            raw = ctypes.string_at(img.data, img.bytes_per_line * height)
        finally:
            self.xlib.XFree(image.contents.data)
            self.xlib.XFree(image)
        rgb = bytearray(width * height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = raw[2::4], raw[1::4], raw[0::4]  # from B, G, R, pad
        return bytes(rgb)

    def plain_window(self):
        """Maps a plain 200 x 200 window that can take the focus: another application."""
        xlib = self.xlib
        xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
        xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                             ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                             ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        xlib.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        root = xlib.XDefaultRootWindow(self.display)
        window = xlib.XCreateSimpleWindow(self.display, root, 1000, 700, 200, 200, 0, 0, 0)
        xlib.XMapWindow(self.display, window)
        xlib.XSync(self.display, 0)
        return window

    def request_close(self, window):
        """Sends WM_DELETE_WINDOW, as a window manager's close button does."""
        xlib = self.xlib
        xlib.XInternAtom.restype = ctypes.c_ulong
        xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                    ctypes.c_long, ctypes.c_void_p]
        xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        event = _XClientMessageEvent(
            type=33, send_event=1, display=self.display, window=window,  # ClientMessage
            message_type=xlib.XInternAtom(self.display, b"WM_PROTOCOLS", 0), format=32)
        event.data[0] = xlib.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        xlib.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
        xlib.XSync(self.display, 0)

    def close(self):
        self.xlib.XCloseDisplay(self.display)


class XServer:
    """A private Xvfb server; a context manager."""

    def __init__(self, width=1280, height=1024):
        self.size = (width, height)
        self.proc = None
        self.env = None
        self.connection = None

    def __enter__(self):
        # Xvfb's own messages are kept, so a game that cannot open its
        # display can say why. -noreset: an X server resets when its last
        # client leaves, dropping whoever connects meanwhile; a short-lived
        # xdotool ending just as the game connects would cost the game its
        # display.
        self.log = tempfile.NamedTemporaryFile(prefix="xvfb-", suffix=".log")
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             f"{self.size[0]}x{self.size[1]}x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=self.log, stderr=self.log,
            stdin=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as reader:
            number = reader.readline().strip()
        if not number:
            self.proc.kill()
            raise AssertionError("Xvfb did not start:\n" + self.messages())
        self.env = dict(os.environ, DISPLAY=f":{number}")
        return self

    def __exit__(self, *exc):
        if self.connection:
            self.connection.close()
        self.proc.terminate()
        try:
            self.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.log.close()

    def kill(self):
        """Ends the X server at once, as when the player's session ends."""
        if self.connection:
            self.connection.close()
            self.connection = None
        self.proc.kill()
        self.proc.wait()

    def messages(self):
        with open(self.log.name, errors="replace") as f:
            return f.read()

    def describe(self):
        """What is known about this server, for a failure message."""
        state = "running" if self.proc.poll() is None else f"ended with {self.proc.returncode}"
        return (f"X server {self.env['DISPLAY'] if self.env else '?'} ({state}); "
                f"its messages:\n{self.messages() or '(none)'}")

    def _xlib(self):
        if self.connection is None:
            self.connection = _XConnection(self.env["DISPLAY"])
        return self.connection

    def plain_window(self):
        """Another application's window, mapped and able to take the focus."""
        return self._xlib().plain_window()

    def request_close(self, window):
        self._xlib().request_close(window)

    # --- windows -----------------------------------------------------------
    def windows_named(self, name):
        result = run(["xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(name)}$"],
                     self.env, check=False)
        return [int(w) for w in result.stdout.split()]

    def top_level_windows(self):
        """Names of the root window's visible children, for 'nothing left behind' checks."""
        out = run(["xwininfo", "-root", "-children"], self.env).stdout.decode()
        return re.findall(r'^\s+0x[0-9a-f]+ "([^"]*)"', out, re.MULTILINE)

    def _window_info(self, window):
        result = run(["xwininfo", "-id", str(window)], self.env, check=False)
        return result.stdout.decode() if result.returncode == 0 else None

    def geometry(self, window):
        """(x, y, width, height) of a window on the screen, or None once it is gone."""
        text = self._window_info(window)
        if text is None:
            return None

        def field(label):
            return int(re.search(rf"{label}:\s+(-?\d+)", text).group(1))

        return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
                field("Width"), field("Height"))

    def is_viewable(self, window):
        """Whether the window and all its ancestors are mapped: only then can
        its pixels be read."""
        text = self._window_info(window)
        return text is not None and "Map State: IsViewable" in text

    def screenshot(self, window):
        """The window's pixels as a Picture."""
        x, y, w, h = self.geometry(window)
        data = self._xlib().grab(window, w, h)
        if data is None:
            raise AssertionError(f"cannot read window {window}")
        return Picture(w, h, data)

    def rows(self, window, top, height, width=800):
        """Some rows of a window (800 pixels wide, unless told) as a Picture:
        no xwininfo and a fraction of the pixels, so cheap enough to follow
        the box tick by tick."""
        data = self._xlib().grab(window, width, height, top)
        if data is None:
            raise AssertionError(f"cannot read window {window}")
        return Picture(width, height, data)

    def save_png(self, window, path):
        run(["import", "-window", str(window), path], self.env)

    # --- keys --------------------------------------------------------------
    def key(self, window, action, *keys):
        """action is 'key' (press and release), 'keydown' or 'keyup'."""
        self.focus(window)
        self.key_to_focus(action, *keys)

    def focus(self, window):
        run(["xdotool", "windowfocus", "--sync", str(window)], self.env)

    def key_to_focus(self, action, *keys):
        """Keys for whichever window has the focus now."""
        run(["xdotool", action, *keys], self.env)


class Picture:
    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def bounds(self, wanted, area=None):
        """(left, top, right, bottom) of the pixels wanted() accepts, inclusive; None if none."""
        left, top, right, bottom = area or (0, 0, self.width - 1, self.height - 1)
        found = None
        w = self.width
        for y in range(top, bottom + 1):
            row = self.data[3 * (y * w + left):3 * (y * w + right + 1)]
            for i in range(0, len(row), 3):
                if wanted(row[i], row[i + 1], row[i + 2]):
                    x = left + i // 3
                    if found is None:
                        found = [x, y, x, y]
                    else:
                        found[0] = min(found[0], x)
                        found[2] = max(found[2], x)
                        found[3] = y
        return tuple(found) if found else None

    def ink_bounds(self, area=None):
        """Like bounds() for every pixel that is not black, but fast: whole rows at a time."""
        left, top, right, bottom = area or (0, 0, self.width - 1, self.height - 1)
        found = None
        for y in range(top, bottom + 1):
            start = 3 * (y * self.width + left)
            row = self.data[start:start + 3 * (right - left + 1)]
            first = len(row) - len(row.lstrip(b"\0"))
            if first == len(row):
                continue
            last = len(row.rstrip(b"\0")) - 1
            x0, x1 = left + first // 3, left + last // 3
            if found is None:
                found = [x0, y, x1, y]
            else:
                found[0], found[2], found[3] = min(found[0], x0), max(found[2], x1), y
        return tuple(found) if found else None


def is_text_red(r, g, b):
    """Antialiased title-red text: red and nothing else."""
    return r > 0 and g == 0 and b == 0 and r != 255


def is_box_red(r, g, b):
    return (r, g, b) == (255, 0, 0)


def is_drop_blue(r, g, b):
    return (r, g, b) == (0, 0, 255)


TIMELINE_BIN = os.environ.get("DUNMARROW_TIMELINE", "")


def timeline_bin():
    if not TIMELINE_BIN:
        raise AssertionError("DUNMARROW_TIMELINE is not set: the drops' layout and timeline "
                             "come from the build's print_timeline")
    return TIMELINE_BIN


@functools.cache
def drop_layout():
    """Each drop as the game starts, (column, height, fall per tick at
    level 1, drifts right on landing), from print_timeline --layout: the
    rules' own, not a copy."""
    out = subprocess.run([timeline_bin(), "--layout"], capture_output=True, check=True).stdout
    return tuple((x, y, step, drifts == 1)
                 for x, y, step, drifts in (map(int, line.split())
                                            for line in out.decode().splitlines()))


def slot_start():
    """Where each slot starts and how far it falls per tick at level 1."""
    return [(x, y0, step) for x, y0, step, _ in drop_layout()]


def ticks_shown(test, heights):
    """The tick a picture's drops were drawn on, before the first landing
    (tick 60); all ten must agree on it: the picture shows one whole frame."""
    test.assertIsInstance(heights, tuple, heights)
    ticks = set()
    for (x, y0, speed), y in zip(slot_start(), heights):
        test.assertEqual((y - y0) % speed, 0, f"drop in column {x} off its track")
        ticks.add((y - y0) // speed)
    test.assertEqual(len(ticks), 1, f"drops from different ticks: {ticks}")
    return ticks.pop()


@functools.cache
def load_timeline(ticks):
    """Heights of the ten drops -> the first tick that shows them, from
    print_timeline (DUNMARROW_TIMELINE), built from the real rules: the
    drops' heights are a pure function of the tick count. Read once per
    process for each length; the table is not to be changed."""
    out = subprocess.run([timeline_bin(), str(ticks)], capture_output=True, check=True).stdout
    table = {}
    for line in out.decode().splitlines():
        tick, *heights = map(int, line.split())
        table.setdefault(tuple(heights), tick)
    return table


GROUND_BAND = (0, 555, 799, 599)


def is_ground_green(r, g, b):
    return (r, g, b) == (0, 255, 0)


def play_timeline():
    """The first minute's drop heights -> tick."""
    return load_timeline(3600)


def box_left_edge(picture):
    """The box's left edge in a whole picture of the game, or None when it is off."""
    block = picture.bounds(is_box_red, (0, 500, 799, 560))
    return None if block is None else block[0]


def box_x_in(picture):
    """player_x from the box in a picture (its block starts 5 px left of it),
    or None when the box is off the window."""
    edge = box_left_edge(picture)
    return None if edge is None else edge + 5


def drop_heights(picture):
    """Each drop's height from its square, even when the square is cut by an edge."""
    heights = []
    for x, _, _, drifts in drop_layout():
        right = x + 44 if drifts else x + 4
        square = picture.bounds(is_drop_blue, (x - 5, 0, right, picture.height - 1))
        if square is None:
            return f"nothing in column {x}"
        top, bottom = square[1], square[3]
        if bottom - top == 9 or top > 0:
            heights.append(top + 5)
        else:
            heights.append(bottom - 4)  # cut by the top edge
    return tuple(heights)


class Game:
    """One run of the real game under an XServer."""

    def __init__(self, xserver, font="good", extra_env=None, binary=None, as_nobody=False,
                 closed_fds=(), command=None, workdir=None, play_position=PLAY_POSITION,
                 quick_intro=False):
        """closed_fds: standard descriptors (0, 1, 2) the game starts with closed.
        command and workdir: another way to start it (Wine), from a folder
        that already holds what it needs. play_position: where the window
        stands once play begins, or a test of its (x, y) (Wine places the
        window's frame there, so its inside lands a little further in).
        quick_intro: for a test that does not look at the intro, the
        intro's rests (intro_shim.cpp) last until wait_for_play lets them
        go; the title card shows, and play starts after the intro as ever."""
        self.x = xserver
        self.own_workdir = workdir is None
        if self.own_workdir:
            self.workdir = tempfile.mkdtemp(prefix="dunmarrow-e2e-")
            install_font(self.workdir, font)
        else:
            self.workdir = workdir
        self.play_position = play_position
        env = dict(xserver.env)
        env.update(extra_env or {})
        self.intro_let_go = None
        self.held_in_the_intro = None
        if quick_intro and INTRO_SHIM:
            self.intro_let_go = os.path.join(self.workdir, "intro-let-go")
            env["LD_PRELOAD"] = " ".join(filter(None, [INTRO_SHIM, env.get("LD_PRELOAD")]))
            env["DUNMARROW_INTRO_LET_GO"] = self.intro_let_go
        command = list(command or [binary or GAME_BIN])
        if as_nobody:
            os.chmod(self.workdir, 0o755)
            command = AS_NOBODY + command
        self.started = time.monotonic()
        self.proc = subprocess.Popen(command, cwd=self.workdir, env=env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE,
                                     preexec_fn=(lambda: [os.close(fd) for fd in closed_fds])
                                     if closed_fds else None)
        self.window = None
        self.stderr = ""

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        self.proc.stderr.close()
        if self.own_workdir:
            shutil.rmtree(self.workdir, ignore_errors=True)

    # --- the game window ---------------------------------------------------
    def wait_for_window(self, timeout=10):
        self.window = wait_for_window_of(self.x, self.proc, timeout)
        return self.window

    def in_play_position(self, position):
        if callable(self.play_position):
            return self.play_position(position)
        return position == self.play_position

    def let_the_intro_go(self):
        """With a quick intro, its rests end now (and any still to come at
        once). The keyboard sees a key held before play by the X server's
        auto-repeat (hold_right_from_start), so a key held in the intro is
        let go with it only once the repeat has begun: every server here
        starts it well within REPEAT_BEGUN, and the real intro gives it 11 s."""
        if self.intro_let_go and not os.path.exists(self.intro_let_go):
            if self.held_in_the_intro is not None:
                time.sleep(max(0.0, self.held_in_the_intro + REPEAT_BEGUN - time.monotonic()))
            open(self.intro_let_go, "w").close()

    def wait_for_play(self, timeout=INTRO_SECONDS + 10):
        """Waits until the window has moved to its play position; returns the time it did.
        A quick intro is let go first."""
        if self.window is None:
            self.wait_for_window()
        self.let_the_intro_go()
        wait_until("the window to move to its play position",
                   lambda: self.in_play_position(self.x.geometry(self.window)[:2]), timeout, 0.01)
        return time.monotonic()

    def screenshot(self):
        return self.x.screenshot(self.window)

    def frame_of_play(self, timeout=10):
        """(picture, tick) of a whole frame of play on the window. The
        software renderer puts each frame into the window while a look may be
        reading it, so a look can catch the top of one frame over the bottom
        of the last (or of the intro's last screen); such a look is looked at
        again. A frame is whole when its ground band is and its drops all
        stand where one tick of the rules puts them."""
        timeline = play_timeline()
        found = []

        def whole():
            picture = self.screenshot()
            tick = timeline.get(drop_heights(picture))
            if tick is None or picture.bounds(is_ground_green) != GROUND_BAND:
                return False
            found.append((picture, tick))
            return True
        wait_until("a whole frame of play", whole, timeout, 0.005, seen=self.state_seen)
        return found[-1]

    def keys(self, action, *keys):
        self.x.key(self.window, action, *keys)
        if action == "keydown" and self.intro_let_go and self.held_in_the_intro is None:
            self.held_in_the_intro = time.monotonic()

    # --- the game-over box -------------------------------------------------
    def message_box(self):
        found = self.x.windows_named(BOX_TITLE)
        return found[0] if found else None

    def wait_for_message_box(self, timeout=10):
        def shown():
            box = self.message_box()
            if box is None and self.proc.poll() is not None:
                raise AssertionError(f"the game ended ({self.proc.returncode}) with no box; "
                                     f"its standard error: {self.proc.stderr.read().decode()!r}")
            return box
        return wait_until("the game-over box", shown, timeout, seen=self.state_seen)

    def box_x(self):
        """player_x from the red block on the ground rows (it starts 5 px left
        of it), or None when the box is off the window: a few milliseconds."""
        block = self.x.rows(self.window, 500, 61).bounds(is_box_red)
        return None if block is None else block[0] + 5

    def state_seen(self):
        """What a timeout says of the game: running, and where the box is, or ended."""
        status = self.proc.poll()
        if status is not None:
            return f"the game ended ({status})"
        x = self.box_x()
        return "the game running, the box " + ("off the window" if x is None else f"at x {x}")

    def dismiss_message_box(self):
        box = self.wait_for_message_box()
        self.x.key(box, "key", "Return")

    # --- the end -----------------------------------------------------------
    def wait_for_exit(self, timeout=10):
        """Waits for the game to end; returns its status and keeps its standard error."""
        try:
            _, err = self.proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Timeout(f"the game did not exit within {timeout} s")
        self.stderr = err.decode(errors="replace")
        return self.proc.returncode


def wait_for_window_of(xserver, proc, timeout=10):
    """The 800 x 600 window of a started process, once it is on the screen.

    A window can exist at its full size well before it is mapped (Wine
    creates the game's and moves it about for a few hundred milliseconds
    first), and an unmapped window cannot be read.
    """
    def find():
        out = run(["xdotool", "search", "--pid", str(proc.pid)], xserver.env, check=False)
        for w in out.stdout.split():
            g = xserver.geometry(int(w))
            if g and g[2:] == (800, 600) and xserver.is_viewable(int(w)):
                return int(w)
        if proc.poll() is not None:
            raise AssertionError(f"the program ended with {proc.returncode} before its window "
                                 f"appeared: {proc.stderr.read().decode(errors='replace')}\n"
                                 + xserver.describe())
        return None

    try:
        return wait_until("the game window", find, timeout)
    except Timeout as timeout_error:
        raise Timeout(f"{timeout_error}; {xserver.describe()}") from None


def hold_right_from_start(game):
    """Holds Right from the intro on, so that the box moves from the first
    ticks of play and never stands where it starts, under the drop that
    falls there on tick 54, however slow the test itself is. The keyboard is
    installed only as play begins and sees no key pressed before it; the X
    server's auto-repeat presses a held key again and again, so the game
    sees Right held within one repeat of its install."""
    if game.window is None:
        game.wait_for_window()
    game.keys("keydown", "Right")
    game.wait_for_play()

    def box_moved():
        picture = game.screenshot()
        if picture.at(400, 590) != (0, 255, 0):
            return False  # the window has moved, but shows no frame of play yet
        block = picture.bounds(is_box_red, (0, 500, 799, 560))
        return block is None or block[0] > 395
    wait_until("the box to answer the Right key held from the intro", box_moved, 10,
               seen=game.state_seen)


# The ink of a line of text starts below the y it is drawn at (the font's
# ascent is taller than its capitals) and ends near the x it is right-aligned
# to: a little before it for most last glyphs (their side bearing), a pixel
# past it for one that overhangs its advance (the "f" of "Harrowleaf").
# These bands allow for both.
SIDE_BEARING = 8
OVERHANG = 2
ASCENT_GAP = 16
LINE_HEIGHT = 50


def line_band(y):
    return (0, y, 799, y + LINE_HEIGHT)


def assert_line(test, picture, end_x, top_y, what):
    ink = picture.ink_bounds(line_band(top_y))
    test.assertIsNotNone(ink, f"{what}: nothing drawn")
    test.assertTrue(end_x - SIDE_BEARING <= ink[2] <= end_x + OVERHANG,
                    f"{what}: ends at x {ink[2]}")
    test.assertTrue(top_y <= ink[1] <= top_y + ASCENT_GAP, f"{what}: top at y {ink[1]}")
    return ink


def watch_intro(test, game, on_each_look=None):
    """Watches the intro until the window moves to its play position.

    Returns the screens it showed as (time first seen, picture), the window
    positions seen meanwhile, and when each screen came and play began, as
    (earliest, latest) from the looks either side (see assert_rests).
    on_each_look(screens, positions, now) runs after every look.
    """
    screens = []
    changes = []
    last_ink = None
    positions = set()
    previous = game.started
    while True:
        now = time.monotonic()
        position = game.x.geometry(game.window)[:2]
        if game.in_play_position(position):
            changes.append((previous, time.monotonic()))
            return screens, positions, changes
        positions.add(position)
        picture = game.screenshot()
        ink = picture.ink_bounds()
        if ink and ink != last_ink:
            screens.append((now, picture))
            changes.append((previous, time.monotonic()))
            last_ink = ink
        previous = now
        if on_each_look:
            on_each_look(screens, positions, now)
        test.assertLess(now - game.started, 30, "the intro never ended")


INTRO_RESTS = [(5, "the title card"), (2, "READY?"), (2, "SET"), (2, "GO!")]


def assert_rests(test, changes, delta, rests=INTRO_RESTS):
    """Each screen stays up for its rest, to within delta. A look sees a
    screen some time after it came, and later still on a busy machine, so
    each change is known only to lie between the last look without it and
    the first look with it (changes holds those pairs); a rest passes when
    some length the looks allow is within delta of it. Looks more than a
    second apart time nothing, and fail. (The first screen may be up at the
    first look: it came after the game started, and that is all.)"""
    for earliest, latest in changes[1:]:
        test.assertLess(latest - earliest, 1.0,
                        f"looks {latest - earliest:.2f} s apart: too far to time the intro")
    for ((came, seen), (went, gone)), (rest, what) in zip(zip(changes, changes[1:]), rests):
        shortest, longest = went - seen, gone - came
        test.assertTrue(shortest - delta <= rest <= longest + delta,
                        f"{what} stayed between {shortest:.2f} s and {longest:.2f} s, not {rest} s")


def assert_intro_screens(test, screens):
    """The title card's three lines, then each countdown word alone."""
    test.assertEqual(len(screens), 4, "title card and three countdown words")
    title = screens[0][1]
    for end_x, top_y, what in [(700, 200, "title"), (560, 300, "author"), (450, 400, "year")]:
        assert_line(test, title, end_x, top_y, what)
    for (_, picture), (end_x, word) in zip(screens[1:], [(480, "READY?"), (465, "SET"),
                                                         (464, "GO!")]):
        ink = assert_line(test, picture, end_x, 200, word)
        test.assertEqual(picture.ink_bounds(), ink, f"{word} is not alone on its screen")
        test.assertIsNone(picture.ink_bounds(line_band(300)))


def install_font(workdir, kind):
    """Puts a font file of the given kind where the game looks for it."""
    path = os.path.join(workdir, FONT_NAME)
    if kind == "good":
        shutil.copyfile(GAME_FONT, path)
    elif kind == "missing":
        pass
    elif kind == "empty":
        open(path, "wb").close()
    elif kind == "not a font":
        with open(path, "wb") as f:
            f.write(b"this is not a TrueType font\n" * 100)
    elif kind == "truncated":
        with open(GAME_FONT, "rb") as src, open(path, "wb") as f:
            f.write(src.read(2048))
    elif kind == "directory":
        os.mkdir(path)
    elif kind == "unreadable":
        shutil.copyfile(GAME_FONT, path)
        os.chmod(path, 0)
    elif kind == "fifo":
        os.mkfifo(path)
    else:
        raise ValueError(kind)


class GameTestCase(unittest.TestCase):
    """Gives each test its own X server (or what display_server makes, a
    desktop session say); self.x and self.start_game()."""

    display_server = XServer
    # A test case that does not look at the intro sets this (Game's quick_intro).
    quick_intro = False

    def setUp(self):
        if not GAME_BIN or not os.path.exists(GAME_BIN):
            self.fail("DUNMARROW_BIN does not name the game executable")
        self.x = self.display_server().__enter__()
        self.addCleanup(self.x.__exit__)

    def start_game(self, **kwargs):
        kwargs.setdefault("quick_intro", self.quick_intro)
        game = Game(self.x, **kwargs)
        self.addCleanup(game.close)
        return game

    def hold_right_from_start(self, game):
        hold_right_from_start(game)

    def quit_with_escape(self, game):
        """Lets go of the arrows, presses and releases Escape, dismisses the
        game-over box and checks the game ends with status 0."""
        game.keys("keyup", "Right", "Left")
        game.keys("key", "Escape")
        game.dismiss_message_box()
        self.assertEqual(game.wait_for_exit(), 0)
