# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The desktops Linux players have, headless: GNOME Shell, GNOME's compositor
mutter alone, and KDE's KWin, each running a Wayland session with Xwayland
inside a D-Bus session of its own; and the X11 window managers of Xfce
(xfwm4), MATE (marco), KDE (kwin_x11) and GNOME on Xorg (mutter --x11),
each on a private Xvfb. The game is an X11 program, so in a Wayland
session it runs through Xwayland, as it does on a player's desktop.

A session stands in for xserver.XServer (the same methods), so a Game plays
in it unchanged. A Wayland session's X display is its Xwayland, whose
window manager is the compositor itself:
- keys reach the game as the desktop delivers them: through mutter's own
  input (its RemoteDesktop D-Bus API, the way screen sharing types), and
  through XTEST on the Xwayland display where the compositor offers no
  such door to a test (KWin);
- the focus moves by asking the window manager (_NET_ACTIVE_WINDOW), as a
  click on a window does;
- pixels are read from Xwayland's copy of a window, what the compositor
  shows of it; where the compositor has a screenshot path (GNOME Shell's
  Screenshot, KWin's ScreenShot2), screen_picture() reads the screen as it
  composed it.

Needs Debian's python3-gi and python3-pil (run with /usr/bin/python3),
mutter, gnome-shell, kwin-wayland, xwayland, xfwm4, marco (with the
settings of mate-settings-daemon-common), kwin-x11, xdotool and x11-utils;
gdb, where there, traces a session that stalled.
"""

import ctypes
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from .game import AS_NOBODY, NOBODY
from .pictures import Picture
from .waits import Timeout, run, wait_until
from .xserver import XServer

# The variables a program started in the session gets from it.
SESSION_VARIABLES = ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
                     "XDG_RUNTIME_DIR")

# Keysyms of the keys the tests press, by xdotool's names.
KEYSYMS = {"Left": 0xFF51, "Right": 0xFF53, "Escape": 0xFF1B, "Return": 0xFF0D, "space": 0x20,
           "Shift_L": 0xFFE1, "Alt_L": 0xFFE9, "Tab": 0xFF09}

# Xwayland puts its sockets here and insists that anyone may create one, as
# on every desktop (mode 1777); an X server started as root may have made
# the folder 1755.
X11_SOCKETS = "/tmp/.X11-unix"


def _let_xwayland_make_its_socket():
    try:
        mode = os.stat(X11_SOCKETS).st_mode & 0o7777
    except FileNotFoundError:
        return
    if mode != 0o1777 and os.geteuid() == 0:
        os.chmod(X11_SOCKETS, 0o1777)


def session_bus(address):
    """A connection of this process's own to the session's bus."""
    from gi.repository import Gio  # python3-gi, Debian's own
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)


def read_environment(path):
    """The variables env -0 wrote to path, or None if it has not (yet)."""
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return dict(line.split("=", 1) for line in f.read().split("\0") if "=" in line)


COMPOSITORS = ("gnome-shell", "mutter", "kwin_wayland", "sway", "Xwayland")


def process_status(pid):
    """(name, state, parent, group) of a process, from /proc; OSError or
    ValueError once it is gone."""
    with open(f"/proc/{pid}/stat") as f:
        name, rest = f.read().split(" (", 1)[1].rsplit(")", 1)
    state, parent, group = rest.split()[:3]
    return name, state, int(parent), int(group)


def processes_of_group(group):
    """Each process of a process group and what it waits in, with the stack
    of each thread of the compositor and Xwayland where gdb is there: to
    tell what a stalled session was doing, after it is gone."""
    found = []
    for pid in sorted(int(p) for p in os.listdir("/proc") if p.isdigit()):
        try:
            _, state, _, in_group = process_status(pid)
            if in_group != group:
                continue
            with open(f"/proc/{pid}/cmdline") as f:
                command = f.read().replace("\0", " ").strip()
            with open(f"/proc/{pid}/wchan") as f:
                waits_in = f.read()
        except (OSError, ValueError, IndexError):
            continue  # gone meanwhile
        stacks = ""
        if shutil.which("gdb") and os.path.basename(command.split(" ", 1)[0]) in COMPOSITORS:
            stacks = subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx", "-ex",
                                     "thread apply all bt 15"], stdin=subprocess.DEVNULL,
                                    capture_output=True, text=True, timeout=60).stdout
            stacks = "\n".join(line for line in stacks.splitlines()
                               if line.startswith(("Thread ", "#")))
        found.append(f"{pid} {state} in {waits_in or '-'}: {command[:160]}\n{stacks}")
    return found


def forked_not_run(group, program):
    """The processes of the group that program forked and that are still
    program: a fork that has not yet run what it was forked to run."""
    statuses = {}
    for pid in (int(p) for p in os.listdir("/proc") if p.isdigit()):
        try:
            statuses[pid] = process_status(pid)
        except (OSError, ValueError):
            continue  # gone meanwhile
    return [pid for pid, (name, _, parent, in_group) in statuses.items()
            if in_group == group and name == program
            and statuses.get(parent, ("",))[0] == program]


def what_it_is_doing(processes):
    return "\n".join(processes) or "(no process left)"


class ManagedWindows:
    """What a test asks of a desktop's window manager, through X11: a
    session's Xwayland, or an X server of its own with the window manager on it."""

    # Whether the test's keys reach the window manager's Alt+Tab switcher.
    switcher_reached = False
    # Whether the session is the user nobody's, as a desktop that will not
    # run as root is; the game is then started as nobody too.
    users_are_nobody = False

    def focus(self, window):
        """Asks the window manager to make window the active one, and waits
        until it says it is."""
        run(["xdotool", "windowactivate", "--sync", str(window)], self.env)

    def wait_for_focus(self, window, timeout=10):
        """Waits until the window manager has made window the active one."""
        # The window manager names the active window once the window has
        # taken X's input focus: when one is missed, both tell who stopped.
        wait_until(f"window {window} to have the focus", lambda: self.active_window() == window,
                   timeout, seen=lambda: f"window {self.active_window()} active, X's input "
                   f"focus on window {self.input_focus()}")

    def active_window(self):
        result = run(["xdotool", "getactivewindow"], self.env, check=False)
        return int(result.stdout) if result.returncode == 0 and result.stdout.strip() else None

    def input_focus(self):
        """The window X itself gives the keyboard to, as the window manager
        last set it (a window of a frame's client, or a toolkit's own child)."""
        result = run(["xdotool", "getwindowfocus", "-f"], self.env, check=False)
        return int(result.stdout) if result.returncode == 0 and result.stdout.strip() else None

    def window_property(self, window, name):
        """One property of a window as xprop prints it, or None."""
        result = run(["xprop", "-id", str(window), name], self.env, check=False)
        text = result.stdout.decode(errors="replace").strip()
        if result.returncode != 0 or "not found" in text or "no such atom" in text:
            return None
        return text.split("=", 1)[1].strip() if "=" in text else text.split(":", 1)[-1].strip()

    def stacking(self):
        """The managed windows, bottom to top, as the window manager stacks them."""
        text = run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], self.env).stdout.decode()
        if "#" not in text:
            return []
        return [int(w, 16) for w in text.split("#", 1)[1].replace(",", " ").split()]

    def screen_picture(self):
        """The whole screen as the compositor composed it, or None where it
        offers a test no way to read it."""
        return None

    def at_play_position(self, position):
        """Whether a window stands where the game puts it for play, (200,
        100). The library places it by the frame the window manager drew
        round it, which puts it a pixel or two off under some (mutter)."""
        return abs(position[0] - 200) <= 2 and abs(position[1] - 100) <= 2

    @property
    def play_position(self):
        """What a Game here takes as its play_position: at_play_position,
        or None where the window manager keeps a window where it put it."""
        return self.at_play_position

    def switch_to(self, window):
        """Takes the focus to window as a player does here: Alt+Tab where
        the switcher is reached (it goes to the window used before, which
        must be window), else the desktop's own activation of a window."""
        if not self.switcher_reached:
            self.focus(window)
            self.wait_for_focus(window)
            return
        self.alt_tab_to(window)

    def alt_tab_to(self, window):
        """Alt+Tab, to window, the one used before this one, and waits until
        window has the focus."""
        before = self.active_window()
        self.alt_tab()
        try:
            self.wait_for_focus(window)
        except Timeout as missed:
            # mutter --x11 and kwin_x11 have each been seen to leave the
            # focus where it was, once in a whole suite's run and never when
            # tried alone. A player presses Alt+Tab again, and so does the
            # test, only once the switcher has had far longer than it takes:
            # the second cannot undo a slow first. A focus that went anywhere
            # else is the failure it is.
            if self.active_window() != before:
                raise
            print(f"{self.name}: Alt+Tab left the focus on window {before} ({missed}); "
                  "pressing it again", file=sys.stderr)
            self.alt_tab()
            self.wait_for_focus(window)

    def alt_tab(self):
        """Alt+Tab, as a player switches windows: the window manager's own
        switcher, which moves the focus to the window used before this one."""
        self.key_to_focus("keydown", "Alt_L")
        self.key_to_focus("key", "Tab")
        self.key_to_focus("keyup", "Alt_L")


class WaylandSession(ManagedWindows, XServer):
    """A headless Wayland session of one compositor, with Xwayland; a context
    manager. Subclasses give the compositor's command line."""

    name = "?"
    compositor_variables = {}
    # Whether the compositor ends when the first program it starts does, so
    # that program must last as long as the session.
    ends_with_its_program = True

    def __init__(self, width=1280, height=1024, scale=1):
        super().__init__(width, height)
        self.scale = scale
        self.runtime = None
        self.group = None
        self.stalled = []

    def compositor(self, report):
        """The command that runs the compositor and, inside its session, report."""
        raise NotImplementedError

    def __enter__(self):
        _let_xwayland_make_its_socket()
        # GNOME Shell has been seen to stall for good early in its start, in
        # a few whole test runs and never when started alone (the cause is
        # at GnomeShellSession.STUCK_FORK): a session that has not come up in
        # its time is traced, ended and started once more.
        try:
            return self._start()
        except Timeout as first:
            print(f"{first}\nWhat it was doing:\n{what_it_is_doing(self.stalled)}\n"
                  f"Starting the {self.name} session once more.", file=sys.stderr)
        return self._start()

    def _start(self):
        # A runtime folder of its own: the Wayland socket and the session's
        # files go there, and go with it.
        self.runtime = tempfile.mkdtemp(prefix=f"dunmarrow-{self.name}-")
        os.chmod(self.runtime, 0o700)
        if self.users_are_nobody:
            os.chown(self.runtime, NOBODY, NOBODY)
        report = self.report = os.path.join(self.runtime, "session")
        with open(report, "w") as f:
            # The first program the compositor starts tells its environment,
            # then, where the compositor ends with it, keeps the session open.
            f.write('#!/bin/sh\nenv -0 > "$0.tmp" && mv "$0.tmp" "$0.env"\n'
                    + ("exec sleep 100000\n" if self.ends_with_its_program else ""))
        os.chmod(report, 0o755)
        self.log = tempfile.NamedTemporaryFile(prefix=f"{self.name}-", suffix=".log")
        env = {k: v for k, v in os.environ.items() if k not in SESSION_VARIABLES}
        env["XDG_RUNTIME_DIR"] = self.runtime
        user = AS_NOBODY if self.users_are_nobody else []
        self.proc = subprocess.Popen([*user, "dbus-run-session", "--", *self.compositor(report)],
                                     env=dict(env, **self.compositor_variables),
                                     stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log,
                                     start_new_session=True)
        self.group = self.proc.pid
        try:
            self._wait_for_the_session(env)
        except Timeout:
            self.stalled = processes_of_group(self.group)
            self.__exit__()
            raise
        except BaseException:
            # A session that did not come up is not left behind to slow the
            # tests after this one.
            self.__exit__()
            raise
        return self

    def _wait_for_the_session(self, env):
        def reported():
            given = self.session_environment()
            if given is not None:
                return given
            if self.proc.poll() is not None:
                # It cannot run on this machine: the test is skipped, and says why.
                raise unittest.SkipTest(f"{self.name} cannot run here, it ended with "
                                        f"{self.proc.returncode}:\n{self.messages()[-2000:]}")
            return None
        given = wait_until(f"the {self.name} session to start", reported, 60, 0.05,
                           seen=lambda: "its messages:\n" + self.messages()[-2000:])
        session = {k: given[k] for k in SESSION_VARIABLES if given.get(k)}
        missing = {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"} - set(session)
        if missing:
            raise AssertionError(f"the {self.name} session gave no {', '.join(sorted(missing))}")
        self.env = dict(env, **session)
        self.started()

    def session_environment(self):
        """The environment the session gives its programs, once it is up;
        None until then."""
        return read_environment(self.report + ".env")

    def started(self):
        """Runs once the session is up, for what a compositor needs after."""

    def __exit__(self, *exc):
        if self.connection:
            self.connection.close()
            self.connection = None
        if self.group is not None:
            try:
                os.killpg(self.group, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.group, signal.SIGKILL)
                self.proc.wait()
            # Xwayland and the bus are in the same group; none may outlive it.
            try:
                os.killpg(self.group, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.group = None
        if self.runtime:
            shutil.rmtree(self.runtime, ignore_errors=True)
        self.log.close()

    def _xlib(self):
        # Xlib reads the session's X authority from this process's own
        # environment, when the connection opens.
        saved = os.environ.get("XAUTHORITY")
        if "XAUTHORITY" in self.env:
            os.environ["XAUTHORITY"] = self.env["XAUTHORITY"]
        try:
            return super()._xlib()
        finally:
            if saved is None:
                os.environ.pop("XAUTHORITY", None)
            else:
                os.environ["XAUTHORITY"] = saved

    def kill(self):
        raise NotImplementedError("a session is not killed under a game here")

    def describe(self):
        state = "running" if self.proc.poll() is None else f"ended with {self.proc.returncode}"
        return f"the {self.name} session ({state}); its messages:\n{self.messages()[-3000:]}"


class MutterSession(WaylandSession):
    """GNOME's compositor, as GNOME's own Wayland session runs it."""

    name = "mutter"

    def compositor(self, report):
        return ["mutter", "--headless", "--wayland", "--virtual-monitor",
                f"{self.size[0]}x{self.size[1]}", "--", report]

    def started(self):
        from gi.repository import GLib
        self._glib = GLib
        self._bus = session_bus(self.env["DBUS_SESSION_BUS_ADDRESS"])
        # The remote desktop session lasts as long as this connection, and
        # its keyboard is there before any key is sent.
        (self._remote,) = self._remote_desktop(
            "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
            "CreateSession", None, "(o)")
        self._remote_desktop(self._remote, "org.gnome.Mutter.RemoteDesktop.Session", "Start")
        # The first key of a new remote desktop session reaches no X client
        # (seen with xev as well as with the game): a Shift goes first, where
        # no window has the focus yet.
        self.key_to_focus("key", "Shift_L")

    def _remote_desktop(self, path, interface, method, args=None, reply=None):
        from gi.repository import Gio
        result = self._bus.call_sync(
            "org.gnome.Mutter.RemoteDesktop", path, interface, method, args,
            self._glib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, 10000,
            None)
        return result.unpack() if result is not None else None

    def key_to_focus(self, action, *keys):
        """Keys for whichever window mutter gives its keyboard focus now."""
        for key in keys:
            for pressed in {"key": (True, False), "keydown": (True,),
                            "keyup": (False,)}[action]:
                self.send_keysym(KEYSYMS[key], pressed)

    def send_keysym(self, keysym, pressed):
        """One key down or up through mutter's own input; returns once
        mutter has taken it."""
        self._remote_desktop(self._remote, "org.gnome.Mutter.RemoteDesktop.Session",
                             "NotifyKeyboardKeysym", self._glib.Variant("(ub)", (keysym, pressed)))

    def __exit__(self, *exc):
        if getattr(self, "_bus", None) is not None:
            self._bus.close_sync(None)
            self._bus = None
        super().__exit__(*exc)


class GnomeShellSession(MutterSession):
    """GNOME Shell, as GNOME's own Wayland session runs it: mutter with the
    shell over it, and the shell's own screenshot D-Bus API."""

    switcher_reached = True  # its remote desktop's keys are the shell's

    name = "gnome-shell"

    # GNOME Shell 43 starts ibus-daemon with a JavaScript child_setup, which
    # runs in the forked child before its exec. Where another of the shell's
    # threads held a lock of GLib's type system at the fork, the child waits
    # on it for good (in g_type_get_qdata) and the shell waits for the child:
    # the traces of the stalled starts show just that. A fork of the shell
    # that is still the shell this long after it was first seen is that
    # hang, and the start is given up then rather than at its deadline.
    STUCK_FORK = 5.0
    # The shell's forks as last looked at, each with when it was first seen.
    forks_seen = {}
    forks_looked_at = 0.0

    def _check_for_a_stuck_fork(self):
        now = time.monotonic()
        if now - self.forks_looked_at < 0.5:
            return
        self.forks_looked_at = now
        forks = forked_not_run(self.group, "gnome-shell")
        self.forks_seen = {pid: self.forks_seen.get(pid, now) for pid in forks}
        stuck = [pid for pid, seen in self.forks_seen.items() if now - seen > self.STUCK_FORK]
        if stuck:
            raise Timeout(f"gnome-shell's child {stuck[0]} is still gnome-shell "
                          f"{self.STUCK_FORK:.0f} s after its fork: the shell is stuck in a spawn")

    def compositor(self, report):
        # The shell wants a system bus, for logind and the like, none of
        # which it needs to run: it gets an empty one of its own. It starts
        # no program of the test's, so the shell script tells the environment.
        script = ('bus="$XDG_RUNTIME_DIR/system_bus"\n'
                  'dbus-daemon --session --nofork --address="unix:path=$bus" &\n'
                  'while [ ! -S "$bus" ]; do sleep 0.05; done\n'
                  'export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$bus"\n'
                  'env -0 > "$0.tmp" && mv "$0.tmp" "$0.env"\n'
                  'exec gnome-shell --headless --wayland --virtual-monitor "$1"\n')
        return ["sh", "-c", script, report, f"{self.size[0]}x{self.size[1]}"]

    def session_environment(self):
        """The bus from the script; the displays from the shell's messages,
        once it says it has started."""
        given = read_environment(self.report + ".env")
        messages = self.messages()
        if given is None or "GNOME Shell started" not in messages:
            self._check_for_a_stuck_fork()
            return None
        x11 = re.search(r"Using public X11 display (:\d+)", messages)
        wayland = re.search(r"Using Wayland display name '([^']+)'", messages)
        authority = glob.glob(os.path.join(self.runtime, ".mutter-Xwaylandauth.*"))
        if not (x11 and wayland and authority):
            return None
        return dict(given, DISPLAY=x11.group(1), WAYLAND_DISPLAY=wayland.group(1),
                    XAUTHORITY=authority[0])

    def started(self):
        super().started()
        # The shell takes screenshot calls only from the programs it trusts,
        # known by their bus names: this connection takes gnome-screenshot's.
        self._bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus", "RequestName",
                            self._glib.Variant("(su)", ("org.gnome.Screenshot", 4)),
                            self._glib.VariantType("(u)"), 0, 10000, None)
        # The shell opens on its overview, as GNOME does after a login, and
        # the overview has the keyboard: the player leaves it with Escape.
        self.key_to_focus("key", "Escape")
        wait_until("the shell to leave its overview", lambda: not self.overview_active(), 10)

    def overview_active(self):
        reply = self._bus.call_sync(
            "org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Get",
            self._glib.Variant("(ss)", ("org.gnome.Shell", "OverviewActive")),
            self._glib.VariantType("(v)"), 0, 10000, None)
        return reply.unpack()[0]

    def screen_picture(self):
        return self._screenshot("Screenshot", "(bbs)", (False, False))

    def screen_area(self, x, y, width, height):
        """A part of the screen as the shell composes it now: a row takes
        it a few milliseconds."""
        return self._screenshot("ScreenshotArea", "(iiiibs)", (x, y, width, height, False))

    def _screenshot(self, method, signature, args):
        from PIL import Image  # python3-pil, Debian's own
        with tempfile.TemporaryDirectory(dir=self.runtime) as folder:
            path = os.path.join(folder, "screen.png")
            result = self._bus.call_sync(
                "org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                "org.gnome.Shell.Screenshot", method, self._glib.Variant(signature, (*args, path)),
                self._glib.VariantType("(bs)"), 0, 30000, None)
            if not result.unpack()[0]:
                raise AssertionError("the shell took no screenshot")
            with Image.open(path) as image:
                picture = image.convert("RGB")
                return Picture(picture.width, picture.height, picture.tobytes())


class KWinSession(WaylandSession):
    """KDE Plasma's compositor, as Plasma's Wayland session runs it."""

    name = "kwin"
    # ScreenShot2 answers only programs that a desktop entry allows, or every
    # program when KWin is told so, as here, for the test.
    compositor_variables = {"KWIN_SCREENSHOT_NO_PERMISSION_CHECKS": "1"}

    def compositor(self, report):
        return ["kwin_wayland", "--virtual", "--xwayland", "--width", str(self.size[0]),
                "--height", str(self.size[1]), "--scale", str(self.scale),
                "--exit-with-session", report]

    def screen_picture(self):
        """The screen through KWin's ScreenShot2: the pixels come down a pipe,
        described by the reply (width, height, stride, a QImage format)."""
        from gi.repository import Gio, GLib
        bus = session_bus(self.env["DBUS_SESSION_BUS_ADDRESS"])
        read_end, write_end = os.pipe()
        try:
            fds = Gio.UnixFDList.new()
            fds.append(write_end)
            os.close(write_end)
            write_end = None
            reply, _ = bus.call_with_unix_fd_list_sync(
                "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2",
                "CaptureArea", GLib.Variant("(iiuua{sv}h)", (0, 0, self.size[0], self.size[1],
                                                             {}, 0)),
                GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, 30000, fds, None)
            fds = None
            (info,) = reply.unpack()
            with os.fdopen(read_end, "rb") as pipe:
                read_end = None
                raw = pipe.read()
        finally:
            for fd in (read_end, write_end):
                if fd is not None:
                    os.close(fd)
            bus.close_sync(None)
        width, height, stride = info["width"], info["height"], info["stride"]
        rgb = bytearray(width * height * 3)
        for y in range(height):
            row = raw[y * stride:y * stride + 4 * width]
            # QImage's 32-bit formats hold a pixel as 0xAARRGGBB, little-endian.
            rgb[3 * y * width:3 * (y + 1) * width:3] = row[2::4]
            rgb[3 * y * width + 1:3 * (y + 1) * width:3] = row[1::4]
            rgb[3 * y * width + 2:3 * (y + 1) * width:3] = row[0::4]
        return Picture(width, height, bytes(rgb))


class SwaySession(WaylandSession):
    """sway, a wlroots compositor, as its players run it: as a user of
    their own, since it refuses to start as root. The session is the user
    nobody's, and so is the game; the test's own X clients are let into its
    Xwayland. sway floats the game's window of a fixed size where it likes,
    whatever position the game asks for, and moves the focus on its own
    commands alone (its keys, or swaymsg): a window's request to be made
    active only marks it urgent."""

    name = "sway"
    users_are_nobody = True
    # sway starts what its configuration runs in a session of its own, out
    # of reach of the end of the test's, and goes on without it.
    ends_with_its_program = False
    play_position = None
    compositor_variables = {"WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
                            "WLR_RENDERER": "pixman"}

    def compositor(self, report):
        config = os.path.join(self.runtime, "config")
        with open(config, "w") as f:
            f.write(f"xwayland force\noutput HEADLESS-1 resolution {self.size[0]}x{self.size[1]}\n"
                    f"exec {report}\n")
        return ["sway", "--config", config]

    def started(self):
        run([*AS_NOBODY, "xhost", "+si:localuser:root"], self.env)
        self.ipc = self.session_environment()["SWAYSOCK"]

    def focus(self, window):
        """Focuses window as sway's own focus command does, and waits until
        it has. An X window is mapped a moment before sway has a view of it,
        and until then no criteria match it: the command is given again."""
        def focused():
            result = run(["swaymsg", "--socket", self.ipc, f"[id={window}]", "focus"], self.env,
                         check=False)
            if result.returncode == 0:
                return True
            if b"No matching node" not in result.stdout:
                raise AssertionError(f"swaymsg failed: {result.stdout.decode(errors='replace')}")
            return False
        wait_until(f"sway to take on window {window}", focused, 10)
        self.wait_for_focus(window)


class X11Desktop(ManagedWindows, XServer):
    """An X11 desktop's window manager on a private Xvfb, in a D-Bus session
    of its own, as an X11 session runs it; a context manager. Keys reach
    the game through XTEST, so the window manager's own shortcuts (its
    Alt+Tab) see them as a keyboard's. Subclasses give its command line."""

    name = "?"
    command = ()
    switcher_reached = True

    def __enter__(self):
        super().__enter__()
        self.wm_log = tempfile.NamedTemporaryFile(prefix=f"{self.name}-", suffix=".log")
        self.wm = subprocess.Popen(["dbus-run-session", "--", *self.command], env=self.env,
                                   stdin=subprocess.DEVNULL, stdout=self.wm_log,
                                   stderr=self.wm_log, start_new_session=True)
        try:
            wait_until(f"{self.name} to manage the screen", self._managing, 30, 0.05,
                       seen=lambda: self.wm_messages()[-2000:])
        except BaseException:
            self.__exit__()
            raise
        return self

    def _managing(self):
        if self.wm.poll() is not None:
            raise unittest.SkipTest(f"{self.name} cannot run here, it ended with "
                                    f"{self.wm.returncode}:\n{self.wm_messages()[-2000:]}")
        # A window manager names its check window on the root once it has
        # taken the screen, its shortcuts with it.
        found = run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], self.env, check=False)
        return b"window id #" in found.stdout

    def wm_messages(self):
        with open(self.wm_log.name, errors="replace") as f:
            return f.read()

    def __exit__(self, *exc):
        if getattr(self, "wm", None) is not None:
            try:
                os.killpg(self.wm.pid, signal.SIGTERM)
                self.wm.wait(timeout=10)
            except ProcessLookupError:
                pass
            except subprocess.TimeoutExpired:
                os.killpg(self.wm.pid, signal.SIGKILL)
                self.wm.wait()
            try:
                os.killpg(self.wm.pid, signal.SIGKILL)  # the bus goes with it
            except ProcessLookupError:
                pass
            self.wm = None
            self.wm_log.close()
        super().__exit__(*exc)

    def describe(self):
        return f"{super().describe()}\n{self.name}'s messages:\n{self.wm_messages()[-3000:]}"


class XfceDesktop(X11Desktop):
    name = "xfwm4"
    command = ("xfwm4", "--replace")


class MateDesktop(X11Desktop):
    name = "marco"
    command = ("marco", "--replace")


class PlasmaOnX11(X11Desktop):
    name = "kwin_x11"
    command = ("kwin_x11", "--replace")


class GnomeOnXorg(X11Desktop):
    """GNOME's window manager as GNOME's Xorg session runs it, without the
    shell over it."""

    name = "mutter-x11"
    command = ("mutter", "--x11", "--replace")


def _reap_orphans(on):
    """Makes this process the one that orphaned descendants are given to
    (PR_SET_CHILD_SUBREAPER), so that it can wait for them."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(36, 1 if on else 0, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


class FromTheLauncher:
    """A program started from its desktop entry by GLib's launcher (gio
    launch), as a desktop's dash, menu or file manager starts it. The
    launcher leaves it behind as an orphan; this process takes it in, to
    learn how it ended. Its standard error is the launcher's, read here."""

    def __init__(self, session, desktop_file, env, cwd):
        self.session = session
        self.pid = None
        self.stderr = ""
        _reap_orphans(True)
        self.launcher = subprocess.Popen(["gio", "launch", desktop_file], env=env, cwd=cwd,
                                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.PIPE)
        if self.launcher.wait(timeout=30) != 0:
            raise AssertionError(f"gio launch {desktop_file} failed: "
                                 + self.launcher.stderr.read().decode(errors="replace"))

    def wait_for_window_of_class(self, window_class, timeout=30):
        """The launched program's 800 x 600 window, found by its class as a
        desktop shell finds it; learns the program's process from it."""
        def find():
            found = run(["xdotool", "search", "--onlyvisible", "--class",
                         f"^{re.escape(window_class)}$"], self.session.env, check=False)
            for window in map(int, found.stdout.split()):
                geometry = self.session.geometry(window)
                if geometry and geometry[2:] == (800, 600):
                    return window
            return None
        window = wait_until(f"a window of class {window_class}", find, timeout,
                            seen=lambda: f"{self.session.top_level_windows()}")
        self.pid = int(self.session.window_property(window, "_NET_WM_PID"))
        return window

    def wait_for_exit(self, timeout=10):
        """Waits for the program to end; returns its status and keeps its
        standard error (self.stderr), as Game does."""
        def ended():
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            return (os.waitstatus_to_exitcode(status),) if pid else None
        (status,) = wait_until("the launched game to end", ended, timeout)
        self.pid = None
        self.stderr = self.launcher.stderr.read().decode(errors="replace")
        return status

    def close(self):
        if self.pid is not None:
            try:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            except (ProcessLookupError, ChildProcessError):
                pass
        self.launcher.stderr.close()
        _reap_orphans(False)
