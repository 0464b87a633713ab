# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""From key to screen on the web: for the game's page (drawing in memory)
and for the floor, a hand-written page that moves the box in the key
handler's next animation frame (bench/pages/latency.js), in each engine,
the time from a real key press to the first animation frame whose picture
shows the box moved.

The press is a WebDriver key; its moment is the keydown event's own
timeStamp, the time the browser made the event. Each picture put into the
canvas, and each animation frame in which a page drew shapes into it, has
the measurement read the canvas's rows through the box; the effect is the
first animation frame whose picture shows the box moved, at that frame's
time, the moment the browser composes it: a picture drawn in an animation
frame's callback is shown in that frame, one drawn between frames in the
next. For the game it also says how long each picture put into the canvas
waits to be shown (none, where the put is made in an animation frame).
The presses come at random moments within a tick, the key let go and the
box left to stand between them, the box kept between x 438 and 462, where
no drop falls meanwhile.

Everything runs on two cores (the machine's last two unless told), quiet,
or with --busy beside `stress-ng --cpu 2` on the same two. With
--frame-rate HZ, Firefox alone, its animation frames at that rate
(layout.frame_rate), as on a screen of that refresh rate.

Run with Debian's python3 (selenium).

usage: measure_web_latency.py TIMELINE WEB_DIR [--presses N] [--engines E,...] [--busy]
                              [--cores A,B] [--frame-rate HZ]
"""

import argparse
import os
import random
import shutil
import statistics
import tempfile
import time

arguments = argparse.ArgumentParser()
arguments.add_argument("timeline")
arguments.add_argument("web_dir")
arguments.add_argument("--presses", type=int, default=300)
arguments.add_argument("--engines", default="chromium,firefox,webkit")
arguments.add_argument("--busy", action="store_true")
arguments.add_argument("--cores")
arguments.add_argument("--frame-rate", type=int)
ARGS = arguments.parse_args()
if ARGS.frame_rate is not None:
    ARGS.engines = "firefox"
os.environ["DUNMARROW_TIMELINE"] = os.path.abspath(ARGS.timeline)

from drive import engine_firefox, engines, web_page, web_server  # noqa: E402
from drive.web_page import BOX_LEFT_EDGE  # noqa: E402
from drive.waits import wait_until  # noqa: E402
from latency_runs import on_two_cores, summary  # noqa: E402

TICK = 1 / 60

# Each arrow key's press by its event's time, and each change of the box's
# place on the canvas as [the time of the animation frame that
# shows it, x]. A picture drawn inside an animation frame's callback is
# shown in that frame; one drawn between frames, in the next. And, for a
# page that puts whole pictures into its canvas (the game, drawing in
# memory), how long each put waits to be shown.
RECORD = """
    window.latencyPresses = [];
    window.latencyFrames = [];
    window.latencyPutWaits = [];
    const canvas = document.getElementById("canvas");
    let inFrame = null, last = undefined, waiting = [], shapesDrawn = false, pressed = false;
    const nextFrame = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = function (callback) {
        return nextFrame(function (now) {
            for (const [put, change] of waiting) {
                if (put !== null) latencyPutWaits.push(now - put);
                if (change !== null) latencyFrames.push([now, change]);
            }
            waiting = [];
            const outer = inFrame;
            inFrame = now;
            try {
                callback(now);
            } finally {
                inFrame = outer;
            }
            // A page that draws shapes (the floor) is read once a frame,
            // after its own callback: a read after each shape would make
            // the browser finish each one first.
            if (shapesDrawn) {
                shapesDrawn = false;
                inFrame = now;
                drawn(false);
                inFrame = outer;
            }
        });
    };
    const boxEdge = () => {""" + BOX_LEFT_EDGE + """};
    function drawn(isPut) {
        const edge = boxEdge(), x = edge === null ? null : edge + 5;
        const change = x !== last ? x : null;
        last = x;
        // The press has moved the box: the page loses the focus, so the
        // game forgets the key, however late the driver's release comes on
        // a busy machine (a box run on would meet a drop).
        if (change !== null && pressed) {
            pressed = false;
            window.dispatchEvent(new FocusEvent("blur"));
        }
        if (inFrame !== null) {
            if (isPut) latencyPutWaits.push(0);
            if (change !== null) latencyFrames.push([inFrame, change]);
        } else {
            waiting.push([isPut ? performance.now() : null, change]);
        }
    }
    for (const name of ["putImageData", "drawImage", "fillRect"]) {
        const original = CanvasRenderingContext2D.prototype[name];
        CanvasRenderingContext2D.prototype[name] = function () {
            const result = original.apply(this, arguments);
            if (this.canvas !== canvas) {
                return result;
            }
            if (name === "fillRect") {
                shapesDrawn = true;
            } else {
                drawn(true);
            }
            return result;
        };
    }
    // Every frame, so that what was drawn between frames is given its frame.
    (function everyFrame() { requestAnimationFrame(everyFrame); })();
    drawn(false);
    window.addEventListener("keydown", function (event) {
        if (event.key.startsWith("Arrow") && !event.repeat) {
            latencyPresses.push(event.timeStamp);
            pressed = true;
        }
    }, true);"""


def presses(page, count):
    """The latency of count presses, in ms (None for one never seen)."""
    latencies = []
    standing = "return latencyFrames[latencyFrames.length - 1];"
    for _ in range(count):
        time.sleep(4 * TICK)  # the box stands
        since, x = page.js(standing)
        key = "Left" if x > 450 else "Right"
        pressed_before = page.js("return latencyPresses.length;")
        page.regain_focus()
        time.sleep(random.uniform(0, TICK))
        page.keys("keydown", key)
        try:
            pressed = wait_until("the press", lambda: page.js(
                "return latencyPresses[arguments[0]];", pressed_before), 2, 0)
            moved = wait_until("the box to move", lambda: [
                t for t, at in page.js("return latencyFrames;") if t > since and at != x], 2, 0)
            latencies.append(moved[0] - pressed)
        except AssertionError:
            latencies.append(None)
        page.keys("keyup", key)
    return latencies


def the_game(browser, server):
    page = web_page.Page(browser, server.url, "?drawing=memory")
    page.hold_the_intro()
    page.start()
    page.hold_right_from_start()
    page.js(RECORD)
    wait_until("the box past 440", lambda: (page.box_x() or 0) >= 440, 10, 0)
    page.keys("keyup", "Right")
    latencies = presses(page, ARGS.presses)
    if page.message_box() is not None:
        raise AssertionError("the game ended during the presses")
    waits = page.js("return latencyPutWaits;")
    print(f"{browser.name}: a frame put waits {statistics.mean(waits):.1f} ms (median "
          f"{statistics.median(waits):.1f}) for the next animation frame, over {len(waits)} "
          "puts", flush=True)
    return latencies


def the_floor(browser, server):
    browser.go(server.url + "latency.html")
    page = web_page.Page(browser)
    wait_until("the floor page", lambda: page.js("return window.pageReady === true;"), 10)
    page.js(RECORD)
    page.keys("keydown", "Right")
    wait_until("the box past 440", lambda: (page.js(
        "return latencyFrames[latencyFrames.length - 1];") or [0, 0])[1] >= 440, 10, 0)
    page.keys("keyup", "Right")
    return presses(page, ARGS.presses)


def main():
    with on_two_cores(ARGS.cores, ARGS.busy) as cores:
        measure_all(cores)


def measure_all(cores):
    pages = tempfile.mkdtemp(prefix="dunmarrow-latency-pages-")
    shutil.copytree(os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages"), pages,
                    dirs_exist_ok=True)
    game_server, floor_server = web_server.Server(ARGS.web_dir), web_server.Server(pages)
    load = "2 busy cores" if ARGS.busy else "2 quiet cores"
    rate = "" if ARGS.frame_rate is None else f", animation frames at {ARGS.frame_rate} Hz"
    print(f"the web, {load} ({','.join(map(str, cores))}){rate}, {ARGS.presses} presses each, "
          "ms:")
    print("| engine | page | mean | median | p99 | worst | lost |")
    print("|---|---|---|---|---|---|---|")
    try:
        for name in ARGS.engines.split(","):
            results = {}
            for page, measure, server in (("floor", the_floor, floor_server),
                                          ("the game", the_game, game_server)):
                browser = (engines.launch(name) if ARGS.frame_rate is None
                           else engine_firefox.launch(frame_rate=ARGS.frame_rate))
                try:
                    results[page] = summary(measure(browser, server))
                finally:
                    browser.quit()
                r = results[page]
                print(f"| {name} | {page} | {r['mean']:.1f} | {r['median']:.1f} | "
                      f"{r['p99']:.1f} | {r['worst']:.1f} | {r['lost']} of {r['count']} |",
                      flush=True)
            floor, game = results["floor"], results["the game"]
            print(f"| {name} | the game against the floor | {game['mean'] / floor['mean']:.2f}x "
                  f"| | {game['p99'] - floor['p99']:+.1f} | | |", flush=True)
    finally:
        game_server.close()
        floor_server.close()
        shutil.rmtree(pages, True)


if __name__ == "__main__":
    main()
