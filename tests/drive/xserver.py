# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""A private X server (Xvfb, at a display number of its own, so that tests
run side by side): window geometry through xwininfo, keys through xdotool,
pixels straight from the server through Xlib."""

import ctypes
import ctypes.util
import os
import random
import re
import subprocess
import tempfile

from .pictures import Picture
from .waits import run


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


class _XWMHints(ctypes.Structure):
    _fields_ = [("flags", ctypes.c_long), ("input", ctypes.c_int), ("initial_state", ctypes.c_int),
                ("icon_pixmap", ctypes.c_ulong), ("icon_window", ctypes.c_ulong),
                ("icon_x", ctypes.c_int), ("icon_y", ctypes.c_int), ("icon_mask", ctypes.c_ulong),
                ("window_group", ctypes.c_ulong)]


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
        xlib.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
        xlib.XSetWMHints.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_XWMHints)]
        root = xlib.XDefaultRootWindow(self.display)
        window = xlib.XCreateSimpleWindow(self.display, root, 1000, 700, 200, 200, 0, 0, 0)
        # Window managers put a window in their Alt+Tab list only when it
        # says it takes the keyboard (the input hint), as every toolkit's does.
        hints = _XWMHints(flags=1, input=1)  # InputHint
        xlib.XSetWMHints(self.display, window, ctypes.byref(hints))
        xlib.XStoreName(self.display, window, b"another program")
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


# The displays a test's Xvfb takes a number from, and how many it tries.
FIRST_DISPLAY = 33
LAST_DISPLAY = 1000
DISPLAY_TRIES = 20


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
        # The displays below FIRST_DISPLAY are left to the desktop sessions'
        # own Xwayland: sway's takes only one of those, and as the user
        # nobody none that a root server holds or left behind, so the
        # suite's many servers side by side would leave it none. A number
        # another server took first is tried no further.
        for number in random.sample(range(FIRST_DISPLAY, LAST_DISPLAY), DISPLAY_TRIES):
            read_end, write_end = os.pipe()
            self.proc = subprocess.Popen(
                ["Xvfb", f":{number}", "-displayfd", str(write_end), "-screen", "0",
                 f"{self.size[0]}x{self.size[1]}x24", "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdout=self.log, stderr=self.log,
                stdin=subprocess.DEVNULL)
            os.close(write_end)
            with os.fdopen(read_end) as reader:
                ready = reader.readline().strip()  # once it takes clients
            if ready:
                self.env = dict(os.environ, DISPLAY=f":{number}")
                return self
            self.proc.wait()
        raise AssertionError("Xvfb did not start:\n" + self.messages())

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
        return self._visible_windows("--name", name)

    def windows_of_class(self, window_class):
        return self._visible_windows("--class", window_class)

    def _visible_windows(self, field, value):
        """The visible windows whose name or class (field) is exactly value."""
        result = run(["xdotool", "search", "--onlyvisible", field, f"^{re.escape(value)}$"],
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

    def click_at(self, x, y):
        """A left click at a point of the screen, through XTEST."""
        run(["xdotool", "mousemove", str(x), str(y), "click", "1"], self.env)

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
