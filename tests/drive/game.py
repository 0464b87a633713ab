# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The desktop game: the real binary in a fresh working directory, under an
X server or a desktop session, driven by real keys; its window, its frames,
its game-over box and how it ends. Every process started here is stopped
again when the test ends.

Paths come from the environment set by CTest:
  DUNMARROW_BIN          the game executable
  DUNMARROW_FONT         the TrueType font to install as Advert-Regular.ttf
  DUNMARROW_FAULT_SHIM   a preload library that makes one library call fail
  DUNMARROW_INTRO_SHIM   a preload library that holds the intro's rests until let go
                         (where it is not set, every game has the real intro)
  DUNMARROW_FRAME_LOG_SHIM  a preload library that logs the arrow presses and
                         ticks the game takes and the box's place in each frame
"""

import os
import shutil
import struct
import subprocess
import tempfile
import time

from .intro import Look
from .pictures import BOX_ROWS, GROUND_BAND, box_x, drop_heights, is_ground_green, shows_play
from .scene import BOX_TITLE, FONT_NAME, INTRO_SECONDS, PLAY_POSITION
from .timeline import play_timeline
from .waits import Timeout, deadline, run, wait_until

GAME_BIN = os.environ.get("DUNMARROW_BIN", "")
GAME_FONT = os.environ.get("DUNMARROW_FONT", "")
FAULT_SHIM = os.environ.get("DUNMARROW_FAULT_SHIM", "")
INTRO_SHIM = os.environ.get("DUNMARROW_INTRO_SHIM", "")
FRAME_LOG_SHIM = os.environ.get("DUNMARROW_FRAME_LOG_SHIM", "")

REPEAT_BEGUN = 2.0  # seconds: a key held this long auto-repeats on every X server here
FAILED_EXIT = 255  # main returns -1 when start-up fails


# Runs a command as the unprivileged user nobody (from root only).
NOBODY = 65534  # its user and group ids
AS_NOBODY = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]


def preload(env, library):
    """Has a game started with env load library first, before any other
    preload env already names."""
    env["LD_PRELOAD"] = " ".join(filter(None, [library, env.get("LD_PRELOAD")]))


def nobody_can_run(path):
    """Whether the user nobody can reach and execute path."""
    return subprocess.run(AS_NOBODY + ["test", "-x", path]).returncode == 0


class Game:
    """One run of the real game under an XServer."""

    def __init__(self, xserver, font="good", extra_env=None, binary=None, as_nobody=False,
                 closed_fds=(), command=None, workdir=None, play_position=PLAY_POSITION,
                 quick_intro=False, frame_log=False):
        """closed_fds: standard descriptors (0, 1, 2) the game starts with closed.
        command and workdir: another way to start it (Wine), from a folder
        that already holds what it needs. play_position: where the window
        stands once play begins, or a test of its (x, y) (Wine places the
        window's frame there, so its inside lands a little further in), or
        None where the window manager keeps the window where it put it
        (sway's): play is then known by its first frame.
        quick_intro: for a test that does not look at the intro, the
        intro's rests (intro_shim.cpp) last until wait_for_play lets them
        go; the title card shows, and play starts after the intro as ever.
        frame_log: the game logs what frame_log() reads (frame_log_shim.cpp)."""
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
            shim = INTRO_SHIM
            if as_nobody:
                # The build may sit where nobody cannot read (a private
                # temporary folder): the game's own folder is nobody's to read.
                shim = shutil.copy(INTRO_SHIM, self.workdir)
            preload(env, shim)
            env["DUNMARROW_INTRO_LET_GO"] = self.intro_let_go
        self.frame_log_path = None
        if frame_log:
            if not FRAME_LOG_SHIM:
                raise AssertionError("DUNMARROW_FRAME_LOG_SHIM is not set")
            self.frame_log_path = os.path.join(self.workdir, "frame-log")
            preload(env, FRAME_LOG_SHIM)
            env["DUNMARROW_FRAME_LOG"] = self.frame_log_path
            env["DUNMARROW_FRAME_LOG_ROW"] = str(sum(BOX_ROWS) // 2)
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

    def started_at(self):
        return self.started

    def look_at_intro(self):
        """One look for watch_intro: the window's position, and a picture of
        it until it stands where play puts it or the picture is one of play.
        (A window manager may move the window a while after the game asked,
        when play is already drawn.)"""
        now = time.monotonic()
        position = self.x.geometry(self.window)[:2]
        if self.play_position is not None and self.in_play_position(position):
            return Look(now, time.monotonic(), None, position, True)
        picture = self.screenshot()
        return Look(now, time.monotonic(), picture, position, shows_play(picture))

    def in_play_position(self, position):
        if callable(self.play_position):
            return self.play_position(position)
        return position == self.play_position

    def let_the_intro_go(self):
        """With a quick intro, its rests end now (and any still to come at
        once). The keyboard sees a key held before play by the X server's
        auto-repeat (hold_right_from_start), so a key held in the intro is let
        go with it only once the repeat has begun: every server here starts
        it well within REPEAT_BEGUN, and the real intro gives it
        INTRO_SECONDS."""
        if self.intro_let_go and not os.path.exists(self.intro_let_go):
            if self.held_in_the_intro is not None:
                time.sleep(max(0.0, self.held_in_the_intro + REPEAT_BEGUN - time.monotonic()))
            open(self.intro_let_go, "w").close()

    def wait_for_play(self, timeout=INTRO_SECONDS + 10):
        """Waits until the window has moved to its play position (where it
        stays put, until it shows a frame of play); returns the time it did.
        A quick intro is let go first."""
        if self.window is None:
            self.wait_for_window()
        self.let_the_intro_go()
        if self.play_position is None:
            wait_until("the first frame of play", lambda: shows_play(self.screenshot()), timeout,
                       0.01)
        else:
            wait_until("the window to move to its play position",
                       lambda: self.in_play_position(self.x.geometry(self.window)[:2]), timeout,
                       0.01)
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

    def hold_right_from_start(self):
        """Holds Right from the intro on, so that the box moves from the first
        ticks of play and never stands where it starts, under the drop that
        falls there on tick 54, however slow the test itself is. The keyboard is
        installed only as play begins and sees no key pressed before it; the X
        server's auto-repeat presses a held key again and again, so the game
        sees Right held within one repeat of its install."""
        if self.window is None:
            self.wait_for_window()
        self.keys("keydown", "Right")
        self.wait_for_play()

        def box_moved():
            picture = self.screenshot()
            if not shows_play(picture):
                return False  # the window has moved, but shows no frame of play yet
            x = box_x(picture)
            return x is None or x > 400
        wait_until("the box to answer the Right key held from the intro", box_moved, 10,
                   seen=self.state_seen)

    def ticks_pass(self, count, timeout=10):
        """Returns the last frame of play, (picture, tick), once the game has
        shown count more ticks of it: a wait on the game's own clock, not the
        test's."""
        _, start = self.frame_of_play(timeout)
        frames = []

        def on():
            frames.append(self.frame_of_play(timeout))
            return frames[-1][1] >= start + count
        wait_until(f"{count} more ticks", on, timeout, 0, seen=self.state_seen)
        return frames[-1]

    def frame_log(self):
        """What the game has logged so far, a line a list: ["left"], ["right"],
        ["tick"], ["frame", player_x or None], ["forgot"]; see frame_log_shim.cpp."""
        try:
            with open(self.frame_log_path) as f:
                lines = f.read().split("\n")[:-1]  # the last line may be half written
        except FileNotFoundError:
            return []
        return [["frame", None if line[6:] == "-" else int(line[6:]) + 5]
                if line.startswith("frame ") else [line] for line in lines]

    def keys(self, action, *keys):
        self.x.key(self.window, action, *keys)
        if action == "keydown" and self.intro_let_go and self.held_in_the_intro is None:
            self.held_in_the_intro = time.monotonic()

    # --- the game-over box -------------------------------------------------
    def message_box(self):
        """The game-over box while it is up, by its window's id, else None
        (a web Page gives its element's id)."""
        found = self.x.windows_named(BOX_TITLE)
        return found[0] if found else None

    def wait_for_message_box(self, timeout=10):
        """Waits for the game-over box; returns what message_box() does."""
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
        return box_x(self.x.rows(self.window, 500, 61), first_row=500)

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
            _, err = self.proc.communicate(timeout=deadline(timeout))
        except subprocess.TimeoutExpired:
            raise Timeout(f"the game did not exit within {deadline(timeout)} s")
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


def with_a_bar_for(font, character, width, height):
    """A TrueType font's bytes with the outline of one character's glyph
    replaced, in the glyph's own room, by a bar WIDTH by HEIGHT font units,
    as damage could leave it: found through the (3, 1) cmap and loca."""
    data = bytearray(font)
    tables = {}
    for i in range(struct.unpack_from(">H", data, 4)[0]):
        tag, _, offset, length = struct.unpack_from(">4sIII", data, 12 + 16 * i)
        tables[tag] = offset
    cmap = tables[b"cmap"]
    for i in range(struct.unpack_from(">H", data, cmap + 2)[0]):
        platform, encoding, offset = struct.unpack_from(">HHI", data, cmap + 4 + 8 * i)
        if (platform, encoding) == (3, 1):
            sub = cmap + offset
    segments = struct.unpack_from(">H", data, sub + 6)[0] // 2
    ends, code = sub + 14, ord(character)
    starts, deltas = ends + 2 * segments + 2, ends + 4 * segments + 2
    ranges = deltas + 2 * segments
    for s in range(segments):
        end, start = (struct.unpack_from(">H", data, at + 2 * s)[0] for at in (ends, starts))
        if start <= code <= end:
            delta, indirect = struct.unpack_from(">h", data, deltas + 2 * s)[0], \
                struct.unpack_from(">H", data, ranges + 2 * s)[0]
            glyph = code if indirect == 0 else struct.unpack_from(
                ">H", data, ranges + 2 * s + indirect + 2 * (code - start))[0]
            glyph = (glyph + delta) & 0xFFFF
            break
    if struct.unpack_from(">h", data, tables[b"head"] + 50)[0] == 1:
        at, after = struct.unpack_from(">II", data, tables[b"loca"] + 4 * glyph)
    else:
        at, after = (2 * n for n in struct.unpack_from(">HH", data, tables[b"loca"] + 2 * glyph))
    # One contour of four on-curve points, each coordinate a 16-bit step.
    bar = struct.pack(">hhhhhHH4B4h4h", 1, 0, 0, width, height, 3, 0, 1, 1, 1, 1,
                      0, width, 0, -width, 0, 0, height, 0)
    if len(bar) > after - at:
        raise ValueError(f"the glyph of {character!r} has no room for a bar")
    start = tables[b"glyf"] + at
    data[start:start + after - at] = bar + bytes(after - at - len(bar))
    return bytes(data)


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
    elif kind == "a drawn glyph too wide for the glyph cache":
        with open(GAME_FONT, "rb") as src, open(path, "wb") as f:
            f.write(with_a_bar_for(src.read(), "2", 30000, 20))  # 1200 x 1 pixels at size 40
    elif kind == "directory":
        os.mkdir(path)
    elif kind == "unreadable":
        shutil.copyfile(GAME_FONT, path)
        os.chmod(path, 0)
    elif kind == "fifo":
        os.mkfifo(path)
    else:
        raise ValueError(kind)
