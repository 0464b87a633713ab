# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""One load of the game's page in a browser (engines.py): real key events,
real clicks and real touches, and the canvas read back as a Picture,
stamped with the page's own clock.

Needs Debian's python3-selenium, python3-websockets and python3-pil (run
with Debian's own python3) and the engine's browser.
"""

import base64
import io
import time

from PIL import Image

# PIL finds its file formats the first time one is opened, by importing its
# plugins; two threads doing so at once trip over Python's import locks. So
# they are all loaded here, once, while the importing thread is the only one.
Image.init()

from .intro import Look
from .pictures import Picture, shows_play
# The intro flips its screens (the title card, then each countdown word) and
# rests on the last before play: the game's timer starts no sooner.
from .scene import GROUND_GREEN, INTRO_RESTS, INTRO_SCREENS, LAST_REST
from .waits import Timeout, wait_until


# Whether the canvas shows anything but black.
ANY_INK = """
    const probe = document.createElement('canvas').getContext('2d');
    probe.canvas.width = 800; probe.canvas.height = 600;
    probe.drawImage(document.getElementById('canvas'), 0, 0);
    const data = probe.getImageData(0, 0, 800, 600).data;
    for (let i = 0; i < data.length; i += 4) if (data[i] > 0) return true;
    return false;"""


# The box's left edge on the canvas, or null when it is off.
BOX_LEFT_EDGE = """
    const probe = window.dunmarrowRows || (window.dunmarrowRows =
        document.createElement('canvas').getContext('2d', {willReadFrequently: true}));
    probe.canvas.width = 800; probe.canvas.height = 50;
    probe.drawImage(document.getElementById('canvas'), 0, 505, 800, 50, 0, 0, 800, 50);
    const strip = probe.getImageData(0, 0, 800, 50).data;
    for (let x = 0; x < 800; x++) {
        for (const y of [2, 13, 24, 35, 46]) {
            const i = 4 * (y * 800 + x);
            if (strip[i] === 255 && strip[i + 1] === 0 && strip[i + 2] === 0) return x;
        }
    }
    return null;"""


RECORD_FLIPS = """
    if (window.dunmarrowFlips) {
      return;
    }
    window.dunmarrowFlips = [];
    window.dunmarrowFlipsAtEscape = [];
    let stamped = false;
    function stamp() {
      if (!stamped) {
        stamped = true;
        dunmarrowFlips.push(performance.now());
        queueMicrotask(function () { stamped = false; });
      }
    }
    const shown = document.getElementById("canvas");
    for (const [type, name] of [[CanvasRenderingContext2D, "putImageData"],
                                [CanvasRenderingContext2D, "drawImage"],
                                [ImageBitmapRenderingContext, "transferFromImageBitmap"]]) {
      const original = type.prototype[name];
      type.prototype[name] = function () {
        if (this.canvas === shown) {
          stamp();
        }
        return original.apply(this, arguments);
      };
    }
    window.addEventListener("keyup", function (event) {
      if (event.key === "Escape") {
        dunmarrowFlipsAtEscape.push(dunmarrowFlips.length);
      }
    }, true);"""



class Page:
    """One load of the game's page in a browser (engines.py). The game
    runs once, from the start gate: start() passes it with a click, as a
    player does."""

    def __init__(self, browser, url=None, query=""):
        """Opens the page at url (with the query, such as "?drawing=memory"),
        or takes the document the browser is in."""
        self.browser = browser
        if url is not None:
            browser.go(url + "index.html" + query)
            self.record_flips()

    def js(self, script, *args):
        return self.browser.js(script, *args)

    def state(self):
        # None while a reload has a document without its body yet.
        return self.js("return document.body && document.body.dataset.state;")

    def wait_for_state(self, state, timeout=20):
        wait_until(f"the page to be {state}", lambda: self.state() == state, timeout,
                   seen=self.state_seen)

    def start(self):
        """Waits for the start gate and passes it with a click on the canvas."""
        self.wait_for_state("waiting")
        self.browser.click("canvas")
        self.wait_for_start()

    def wait_for_start(self, timeout=5):
        """Waits for main to start (a game that cannot start ends at once)."""
        wait_until("the game to start", lambda: self.started_at() is not None, timeout,
                   seen=self.state_seen)

    def rect(self, element_id):
        """The element's (left, top, right, bottom) in CSS pixels of the viewport."""
        return tuple(self.js("""
            const r = document.getElementById(arguments[0]).getBoundingClientRect();
            return [r.left, r.top, r.right, r.bottom];""", element_id))

    def touch(self, kind, points):
        """Real touches: kind is touchStart, touchMove or touchEnd; points
        are the fingers on the screen after it, as (id, x, y) in CSS pixels.
        A finger left out of a touchMove is lifted; touchEnd lifts all of
        them."""
        self.browser.touch(kind, points)

    def centre(self, element_id):
        left, top, right, bottom = self.rect(element_id)
        return (left + right) / 2, (top + bottom) / 2

    def tap(self, element_id):
        x, y = self.centre(element_id)
        self.touch("touchStart", [(0, x, y)])
        self.touch("touchEnd", [])

    def errors(self):
        """What the browser's console holds at the level of an error."""
        return self.browser.errors()

    def started_at(self):
        """The page's time, in seconds, at which it started main (None before)."""
        started = self.js("return window.dunmarrowStartedAt;")
        return None if started is None else started / 1000.0

    def now(self):
        return self.js("return performance.now();") / 1000.0

    def canvas(self):
        """(page time in seconds, Picture) of what the canvas shows. A whole
        picture costs the browser some 80 ms on 2 cores: take them sparingly
        while the game's timing is watched."""
        stamp, url = self.js(
            "return [performance.now(), document.getElementById('canvas').toDataURL()];")
        png = base64.b64decode(url.split(",", 1)[1])
        rgb = Image.open(io.BytesIO(png)).convert("RGB").tobytes()
        return stamp / 1000.0, Picture(800, 600, rgb)

    def look_at_intro(self):
        """One look for watch_intro: the canvas, and whether it shows play."""
        stamp, picture = self.canvas()
        return Look(stamp, stamp, picture, None, shows_play(picture))

    def record_flips(self):
        """From now on the page stamps each frame the game hands to the shown
        canvas, whichever way it draws (one stamp per turn of the page,
        however many rectangles the frame is put in with), and the count of
        frames at each release of Escape. A push of a number a frame: the
        game's timing is not touched. Call before the gate opens; a page
        opened here does so already, and a second call changes nothing."""
        self.js(RECORD_FLIPS)

    def records_flips(self):
        return self.js("return Array.isArray(window.dunmarrowFlips);")

    def flips(self, first=0, last=None):
        """Page times (seconds) of the frames recorded, from first to last."""
        return [t / 1000 for t in self.js(
            "return dunmarrowFlips.slice(arguments[0], arguments[1] === null ? undefined : "
            "arguments[1]);", first, last)]

    def flip_count(self):
        return self.js("return dunmarrowFlips.length;")

    def frames_pass(self, count, timeout=10):
        """Returns once the game has handed the page count more frames: a
        wait on the game's own clock, not the test's."""
        until = self.flip_count() + count
        wait_until(f"{count} more frames", lambda: self.flip_count() >= until, timeout, 0,
                   seen=self.state_seen)

    def flips_at_escape(self):
        """The count of frames at each release of Escape the page got."""
        return self.js("return dunmarrowFlipsAtEscape;")

    def pixel(self, x, y):
        """(page time in seconds, (r, g, b)) of one pixel of the canvas: cheap."""
        stamp, *rgb = self.js("""
            const probe = window.dunmarrowProbe || (window.dunmarrowProbe =
                document.createElement('canvas').getContext('2d', {willReadFrequently: true}));
            probe.canvas.width = probe.canvas.height = 1;
            probe.drawImage(document.getElementById('canvas'), arguments[0], arguments[1], 1, 1,
                            0, 0, 1, 1);
            const data = probe.getImageData(0, 0, 1, 1).data;
            return [performance.now(), data[0], data[1], data[2]];""", x, y)
        return stamp / 1000.0, tuple(rgb)

    def box_x(self):
        """player_x from the box on the canvas (its block starts 5 px left of
        it), or None when it is off: five rows of pixels through it (a drop
        can cover at most two of them), cheap enough to follow the box tick
        by tick."""
        edge = self.js(BOX_LEFT_EDGE)
        return None if edge is None else edge + 5

    def lose_focus_once_the_box_reaches(self, x):
        """Has the page itself watch the canvas, frame by frame, and lose
        the focus (as lose_focus does) on the first frame that shows the
        box at x or past it: how fast the test is plays no part.
        focus_left_at() then says where the page saw it."""
        self.js(f"""
            const wanted = arguments[0];
            const boxEdge = () => {{ {BOX_LEFT_EDGE} }};
            const look = () => {{
                const edge = boxEdge();
                if (edge === null || edge + 5 < wanted) return requestAnimationFrame(look);
                window.dispatchEvent(new FocusEvent('blur'));
                window.dunmarrowFocusLeftAt = edge + 5;
            }};
            requestAnimationFrame(look);""", x)

    def focus_left_at(self):
        return self.js("return window.dunmarrowFocusLeftAt;")

    def lift_once_the_box_reaches(self, x, control):
        """Has the page watch the canvas, frame by frame, and lift the finger
        that is on the touch control (a pointerup with that finger's id, as
        the screen sends when it leaves) on the first frame that shows the
        box at x or left of it: how fast the test is plays no part. The
        finger must go down after this is called. lifted_at() then says
        where the page saw the box."""
        self.js(f"""
            const wanted = arguments[0], button = document.getElementById(arguments[1]);
            let finger = null;
            button.addEventListener('pointerdown', event => {{ finger = event.pointerId; }},
                                    {{capture: true, once: true}});
            const boxEdge = () => {{ {BOX_LEFT_EDGE} }};
            const look = () => {{
                const edge = boxEdge();
                if (finger === null || edge === null || edge + 5 > wanted) {{
                    return requestAnimationFrame(look);
                }}
                button.dispatchEvent(new PointerEvent('pointerup',
                                                      {{pointerId: finger, bubbles: true}}));
                window.dunmarrowLiftedAt = edge + 5;
            }};
            requestAnimationFrame(look);""", x, control)

    def lifted_at(self):
        return self.js("return window.dunmarrowLiftedAt;")

    def keys(self, action, *names):
        """action is 'key' (press and release), 'keydown' or 'keyup', as for Game.keys."""
        self.browser.keys(action, *names)

    def lose_focus(self):
        """What the page gets when the player turns to another window or tab.
        A headless browser, or one in an X server with no window manager,
        moves no real focus between its windows, so the page is sent the
        events a focus change brings."""
        self.js("window.dispatchEvent(new FocusEvent('blur'));")

    def regain_focus(self):
        self.js("window.dispatchEvent(new FocusEvent('focus'));")

    def console(self):
        return self.js("return document.getElementById('console').textContent;")

    def exit_status(self):
        return self.js("return document.body && document.body.dataset.exitStatus;")

    def wait_for_exit(self, timeout=10):
        """Waits for the game to end; returns its exit status."""
        return int(wait_until("the game to end", self.exit_status, timeout, seen=self.state_seen))

    def message_box(self):
        """The game-over box while it is open, by its element's id, else None
        (a desktop Game gives its window's id)."""
        return self.js("""
            const box = document.getElementById('message-box');
            return box.open ? box.id : null;""")

    def wait_for_message_box(self, timeout=10):
        """Waits for the game-over box; returns what message_box() does."""
        return wait_until("the game-over box", self.message_box, timeout, seen=self.state_seen)

    def message_box_words(self):
        """The open box's title, heading and text, as the player reads them
        (the page's own box; a desktop's is the system's, with no words to
        read), else None."""
        return self.js("""
            if (!document.getElementById('message-box').open) return null;
            return ['title', 'heading', 'text'].map(
                part => document.getElementById('message-box-' + part).textContent);""")

    def state_seen(self):
        """What a timeout says of the page: which document it is, its state,
        the box, the console. The box is looked for last, and apart: a
        canvas whose game has ended may not be read."""
        seen = (f"the page {self.state()!r} ({self.js('return document.URL;')}, "
                f"{self.js('return document.readyState;')}), "
                f"exit status {self.exit_status()!r}, the console {self.console()!r}")
        try:
            x = self.box_x()
        except Exception as error:  # whatever the engine raises, it is told
            return f"{seen}, the box not read ({error})"
        return f"{seen}, the box " + ("off the canvas" if x is None else f"at x {x}")

    def hold_the_intro(self):
        """Holds the intro's waits of a page not yet started (a quick intro): the
        title card shows and stays until let_the_intro_go, and the rest of the
        intro then passes at once."""
        self.js(HOLD_THE_INTRO, sorted({seconds * 1000 for seconds, _ in INTRO_RESTS}))

    def wait_for_title_card(self, timeout=30):
        """Waits for the intro's first screen: the game has its display, and
        keys reach it from now on. The title card is the first frame the
        game hands over, so on a page that stamps its frames the wait reads
        a count and costs the page nothing, where a whole picture of the
        canvas ten times a second is work the page shares a busy machine
        with. On a page taken as it was, it looks for ink."""
        shown = self.flip_count if self.records_flips() else lambda: self.js(ANY_INK)
        wait_until("the title card", shown, timeout, 0.1, seen=self.state_seen)

    def hold_from_before_play(self, press):
        """Holds a key (press() puts it or a finger down) from the title card
        on, so the game reads it held from its first tick: the box never
        stands where it starts, under the drop that falls there on tick 54,
        however slow the test itself is. Returns what wait_for_play does,
        once the box is seen to have moved."""
        self.wait_for_title_card()
        press()
        began = self.wait_for_play()  # lets a held intro go
        # The box starts at x 400 and moves 5 a tick.
        if (self.box_x() or 805) <= 400:
            raise AssertionError("the box did not answer the key held from before play")
        return began

    def let_the_intro_go(self):
        """With a quick intro, its rests end now (and any still to come at once)."""
        self.js(LET_THE_INTRO_GO)

    def wait_for_play(self, timeout=20):
        """Waits for the first frame of the game, watching one pixel of the
        ground band, and returns when it was seen, on the page's clock. A
        quick intro is let go first."""
        self.let_the_intro_go()

        def ground_band():
            stamp, colour = self.pixel(400, 590)
            return stamp if colour == GROUND_GREEN else None

        try:
            return wait_until("the first frame of the game", ground_band, timeout, 0.005)
        except Timeout as error:
            # A page that loaded itself again (a new build taking over) is
            # back at its gate, with a console of its own.
            how = self.js("return performance.getEntriesByType('navigation')[0].type;")
            raise Timeout(f"{error}; {self.state_seen()}, the document's load a {how!r}") from None

    def hold_right_from_start(self):
        return self.hold_from_before_play(lambda: self.keys("keydown", "Right"))


def sleep_until(page, page_time):
    """Sleeps until the page's clock reads page_time (seconds). The page is
    asked the time once, not polled: every script the test runs in the page
    runs on the game's own thread and holds it up."""
    left = page_time - page.now()
    if left > 0:
        time.sleep(left)


# The intro rests on the title card and on each word of the countdown
# (the scene's rests), each rest a timeout of the page of just that length.
# This holds every timeout of those lengths from now on until the test lets
# them go, and then runs them, and any after them, at once. The game's own
# waits in play are a tick long at most, and the driver's own timeouts are
# longer, so nothing else changes: the timer, and with it play, starts after
# the intro as ever.
HOLD_THE_INTRO = """
    const lengths = arguments[0];
    if (!window.dunmarrowIntroWaits) {
        const setTimeoutAsEver = window.setTimeout.bind(window);
        const waits = {held: [], letGo: false, setTimeoutAsEver};
        window.dunmarrowIntroWaits = waits;
        window.setTimeout = function (handler, ms, ...rest) {
            if (!lengths.includes(ms)) {
                return setTimeoutAsEver(handler, ms, ...rest);
            }
            if (waits.letGo) {
                return setTimeoutAsEver(handler, 0, ...rest);
            }
            waits.held.push(() => handler(...rest));
            return 0;
        };
    }"""
LET_THE_INTRO_GO = """
    const waits = window.dunmarrowIntroWaits;
    if (waits && !waits.letGo) {
        waits.letGo = true;
        for (const run of waits.held.splice(0)) {
            waits.setTimeoutAsEver(run, 0);
        }
    }"""
