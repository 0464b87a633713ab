# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

"""The web build as a player meets it: the page served on 127.0.0.1 and
played in a browser (the engine DUNMARROW_WEB_ENGINE names) with real key
events, the canvas read back and judged with the same pixel helpers as the
desktop's window; both ways the page has the game draw; and a browser that
gives the page no WebGL. None of these depends on how fast the machine is
(the game's timing is test_web_timing.py's), so they run beside others.

The drops' heights are a pure function of the tick, so a picture of the
canvas tells which tick it shows (print_timeline, DUNMARROW_TIMELINE, gives
the table).
"""

import os
import random
import time
import unittest

from drive.pictures import box_x, is_text_red, tick_shown
from drive.scene import GAME_OVER_BOX
from drive.timeline import box_step
from drive.waits import wait_until
from drive.web_case import WebTestCase
from drive.web_page import BOX_LEFT_EDGE, Page

FONT_LINE = "failed to load font Advert-Regular.ttf!"


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


# Each frame the game flips into the shown canvas (drawn in memory), with
# the box's x in it (its block starts 5 px left of x), and
# each arrow key's press as the page handles it, all on the page's clock.
# A frame is looked at once the game yields after its flip, so frames and
# presses are in the order the page ran them. Once a press has moved the
# box, the page loses the focus, so the game forgets the key.
RECORD_PRESSES_AND_FRAMES = """
    window.dunmarrowFrames = [];
    window.dunmarrowPresses = [];
    const shown = document.getElementById("canvas");
    const boxEdge = () => {""" + BOX_LEFT_EDGE + """};
    let looking = false, lastX = null, pressedAt = null;
    function look() {
        looking = false;
        const edge = boxEdge(), x = edge === null ? null : edge + 5;
        dunmarrowFrames.push([performance.now(), x]);
        // Once the box has moved for the key held, the page loses the
        // focus (as Page.lose_focus), and the game forgets the key: the box
        // moves a step or two however long the test's own release takes.
        if (pressedAt !== null && x !== pressedAt) {
            window.dispatchEvent(new FocusEvent("blur"));
            pressedAt = null;
        }
        lastX = x;
    }
    for (const name of ["putImageData", "drawImage"]) {
        const original = CanvasRenderingContext2D.prototype[name];
        CanvasRenderingContext2D.prototype[name] = function () {
            const done = original.apply(this, arguments);
            if (this.canvas === shown && !looking) {
                looking = true;
                queueMicrotask(look);
            }
            return done;
        };
    }
    window.addEventListener("keydown", function (event) {
        if (event.key.startsWith("Arrow") && !event.repeat) {
            dunmarrowPresses.push(performance.now());
            pressedAt = lastX;
        }
    }, true);"""


class WebGame(WebTestCase):
    quick_intro = True  # none of these looks at the intro (test_web_page's do)

    def test_escape_brings_the_box_and_return_ends_the_game_with_status_0(self):
        page = self.open_page()
        page.hold_right_from_start()
        page.keys("keydown", "Escape")
        page.frames_pass(20)
        self.assertIsNone(page.message_box(), "Escape acts when it is released")
        self.assertIsNone(page.exit_status())
        page.keys("keyup", "Escape")
        page.wait_for_message_box()
        self.assertEqual(page.message_box_words(), GAME_OVER_BOX)
        self.assertIsNone(page.exit_status(), "the game ended before the box was dismissed")
        page.keys("key", "Return")
        self.assertEqual(page.wait_for_exit(), 0)
        self.assertIsNone(page.message_box())
        self.assertEqual(page.console(), "")
        ended = page.js("return document.getElementById('state').textContent;")
        self.assertRegex(ended, r"^The game has ended\.")
        self.assertTrue(page.js("return !document.getElementById('play-again').hidden;"),
                        "no way to play again")

    def test_a_press_at_any_moment_of_a_tick_moves_the_box_on_the_next_frame(self):
        # The game reads the keys as each tick begins, and draws and flips
        # that tick's frame before the page runs anything else: so the
        # first frame after a press, whenever in the tick it came, shows
        # the box moved. The presses come at random moments; the box is
        # kept between 438 and 462, where no drop falls meanwhile.
        page = self.open_page(query="?drawing=memory")
        page.js(RECORD_PRESSES_AND_FRAMES)
        page.hold_right_from_start()
        wait_until("the box past 440", lambda: (page.box_x() or 0) >= 440, 10, 0)
        page.keys("keyup", "Right")
        frames = "return dunmarrowFrames.slice(arguments[0]);"
        for press in range(40):
            seen, presses = page.js("return [dunmarrowFrames.length, dunmarrowPresses.length];")
            page.frames_pass(3)
            x = page.js(frames, seen)[-1][1]
            key = "Left" if x > 450 else "Right"
            page.regain_focus()
            time.sleep(random.uniform(0, 1 / 60))
            page.keys("keydown", key)
            pressed = wait_until("the press", lambda: page.js(
                "return dunmarrowPresses[arguments[0]];", presses), 5, 0)
            after = wait_until("a frame after the press", lambda: [
                frame for frame in page.js(frames, seen) if frame[0] > pressed], 5, 0,
                seen=page.state_seen)
            page.keys("keyup", key)
            with self.subTest(press=press, key=key, standing_at=x):
                # A step a tick, and more than one where the page worked off
                # owed ticks in one turn and showed only the last frame.
                step = box_step()
                steps = (after[0][1] - x) / (step if key == "Right" else -step)
                self.assertTrue(steps >= 1 and steps == int(steps),
                                f"the frames after the press: {after[:3]}")
        self.assertIsNone(page.message_box())

    def test_standing_still_slot_6_hits_on_tick_54_and_the_box_comes_up(self):
        page = self.open_page()
        page.wait_for_play()
        page.wait_for_message_box()
        self.assertEqual(page.message_box_words()[1], GAME_OVER_BOX[1])
        # The last frame is the hit's: slot 6 just inside the box.
        _, picture = page.canvas()
        self.assertEqual(tick_shown(self, picture), 54)
        self.assertIsNone(page.exit_status())
        page.keys("key", "Escape")  # Escape dismisses the box too
        self.assertEqual(page.wait_for_exit(), 0)

    def test_without_a_usable_font_one_line_and_status_255(self):
        font = os.path.join(self.folder, "Advert-Regular.ttf.gz")
        cases = [("missing", lambda: os.remove(font)),
                 ("an HTML page under its name", lambda: write(
                     font, "<!DOCTYPE html><html><body>Not here</body></html>\n"))]
        for what, spoil in cases:
            with self.subTest(what):
                spoil()
                page = self.open_page()
                self.assertEqual(page.wait_for_exit(timeout=20), 255)
                self.assertEqual(page.console(), FONT_LINE + "\n")
                self.assertIsNone(page.message_box())

    def test_keys_held_when_the_page_loses_the_focus_are_forgotten_not_released(self):
        page = self.open_page()
        # The focus leaves once the box is past the last drop's column (730)
        # and still on the canvas: standing there, nothing can hit it. The
        # page sees that moment itself, within a frame.
        page.lose_focus_once_the_box_reaches(745)
        page.hold_right_from_start()
        wait_until("the focus to leave", page.focus_left_at, 10, seen=page.state_seen)
        # The game hears the blur on its next tick: a few frames on, the box
        # stands, and half a second of the game's frames later it still does.
        page.frames_pass(5)
        stopped_at = page.box_x()
        self.assertIsNotNone(stopped_at, "the box left the canvas before the focus did")
        page.frames_pass(30)
        self.assertEqual(page.box_x(), stopped_at, "the box ran on by itself")
        page.regain_focus()
        page.keys("keyup", "Right")  # let go after the focus came back: nothing to release

        page.keys("keydown", "Right")
        wait_until("a new press to move the box on",
                   lambda: (page.box_x() or 805) > stopped_at, 10, 0, seen=page.state_seen)
        page.keys("keyup", "Right")

        # Escape held through a focus loss is forgotten: letting it go after
        # the focus is back does nothing, and the game plays on.
        page.keys("keydown", "Escape")
        page.lose_focus()
        page.frames_pass(5)
        page.regain_focus()
        page.keys("keyup", "Escape")
        page.frames_pass(30)
        self.assertIsNone(page.message_box(), "Escape held through a focus loss ended the game")
        before = tick_shown(self, page.canvas()[1])
        page.frames_pass(10)
        self.assertGreater(tick_shown(self, page.canvas()[1]), before, "the game stopped")
        self.quit_with_escape(page)


def hit_frame(test, page):
    """The canvas while the game-over box is up, standing still: the hit's
    frame, tick 54, with the score line of tick 53."""
    page.wait_for_play()
    page.wait_for_message_box()
    test.assertEqual(page.message_box_words()[1], GAME_OVER_BOX[1])
    picture = page.canvas()[1]
    test.assertEqual(tick_shown(test, picture), 54)
    return picture



class BothWaysOfDrawing(WebTestCase):
    """The page has the game draw with WebGL where the browser draws it on a
    GPU and hands its frames over, and in memory elsewhere; either way the
    player sees the same."""

    quick_intro = True

    def test_the_hit_frame_is_the_same_pixel_for_pixel_drawn_either_way(self):
        frames = {}
        for drawing in ("webgl", "memory"):
            page = self.open_page(query="?drawing=" + drawing)
            self.assertEqual(page.js("return Module.drawing;"), drawing)
            if drawing == "webgl":
                handed_over = page.js("return Module.canvas instanceof OffscreenCanvas;")
            frames[drawing] = hit_frame(self, page)
            self.assert_no_console_errors(page)
        webgl, memory = frames["webgl"], frames["memory"]
        # The frame holds all the game draws: the box, and text.
        self.assertIsNotNone(box_x(memory), "the box is not shown")
        self.assertIsNotNone(memory.bounds(is_text_red, (0, 0, 799, 100)), "no score line")
        differing = [] if webgl.data == memory.data else [
            (x, y) for y in range(600) for x in range(800) if webgl.at(x, y) != memory.at(x, y)]
        if not handed_over:
            # Where WebGL frames are copied (WebKit, which has no WebGL off
            # the page), the copy puts some of the text's softened edge one
            # step of red lower; nothing else may differ.
            differing = [(x, y) for x, y in differing
                         if not (y < 100 and abs(webgl.at(x, y)[0] - memory.at(x, y)[0]) == 1
                                 and webgl.at(x, y)[1:] == memory.at(x, y)[1:] == (0, 0))]
        self.assertEqual(differing[:5], [], f"{len(differing)} pixels differ: " + ", ".join(
            f"{webgl.at(x, y)} and {memory.at(x, y)} at {x, y}" for x, y in differing[:5]))


class LostDisplay(WebTestCase):
    """A phone drops a page's WebGL context when the browser goes to the
    background, and a browser drops it when its GPU resets. The game's
    textures go with it, so the game ends at once, as the desktop's does
    when its display is lost, and the page offers a new one; a context the
    browser would give back changes nothing."""

    quick_intro = True

    LOSE = """
        const lose = Module.ctx.getExtension('WEBGL_lose_context');
        window.dunmarrowLose = lose;
        lose.loseContext();"""

    def test_a_lost_context_ends_the_game_at_once_with_status_1(self):
        def in_play(page):
            page.hold_from_before_play(lambda: page.keys("keydown", "Right"))

        def box_up(page):
            page.wait_for_play()
            page.wait_for_message_box()

        for when, reach in (("mid-play", in_play), ("with the game-over box up", box_up)):
            for restored in (False, True):
                with self.subTest(when, restored=restored):
                    page = self.open_page(query="?drawing=webgl")
                    reach(page)
                    page.js(self.LOSE)
                    self.assertEqual(page.wait_for_exit(), 1)
                    if restored:
                        page.js("window.dunmarrowLose.restoreContext();")
                    page.wait_for_state("ended")
                    self.assertEqual(page.console(), "lost the connection to the display!\n")
                    self.assertIsNone(page.message_box())
                    self.assertEqual(
                        page.js("return document.getElementById('state').textContent;"),
                        "The game has ended (status 1). Play again for a new one.")
                    self.assert_no_console_errors(page)
                    page.keys("keyup", "Right")  # for the next game's press
                    self.browser.click("play-again")
                    Page(self.browser).wait_for_state("waiting")

    def test_a_lost_2d_canvas_gets_its_whole_frame_back(self):
        # Drawn in memory, each frame goes into the shown canvas's 2D context,
        # which a browser under memory pressure may lose and give back empty;
        # only the rectangles that changed would come in again. No engine
        # can be told to lose a 2D context, so the test does what the browser
        # does: empties the canvas and says it is back, on the title card,
        # which stays still while the intro's waits are held.
        page = self.open_page(query="?drawing=memory")
        page.wait_for_title_card()
        _, before = page.canvas()
        page.js("""
            const canvas = document.getElementById('canvas');
            canvas.getContext('2d').clearRect(0, 0, canvas.width, canvas.height);
            canvas.dispatchEvent(new Event('contextrestored'));""")
        _, after = page.canvas()
        self.assertIsNotNone(after.ink_bounds(), "the canvas stayed empty")
        self.assertEqual(after.data, before.data)


class WithoutWebGL(WebTestCase):
    """A browser that gives the page no WebGL (turned off, or the graphics
    card on its block list): the game draws in memory and plays."""

    quick_intro = True

    webgl = False

    def test_the_game_draws_in_memory_and_plays_to_its_end(self):
        page = self.open_page()
        self.assertEqual(page.js("return Module.drawing;"), "memory")
        hit_frame(self, page)
        page.keys("key", "Return")
        self.assertEqual(page.wait_for_exit(), 0)
        self.assertEqual(page.console(), "")
        self.assert_no_console_errors(page)


if __name__ == "__main__":
    unittest.main()
