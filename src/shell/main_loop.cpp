// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

#include "shell/main_loop.h"

#include "presentation/frame_renderer.h"
#include "rules/tick_rules.h"
#include "shell/keyboard_input.h"

namespace {

bool is_escape_release(const ALLEGRO_EVENT& event) {
    return event.type == ALLEGRO_EVENT_KEY_UP && event.keyboard.keycode == ALLEGRO_KEY_ESCAPE;
}

} // namespace

void run_main_loop(ALLEGRO_EVENT_QUEUE* queue, ALLEGRO_FONT* font, focus_watch* focus,
                   game_state& state) {
    bool done = false;
    // Set from the start, so the very first event draws a frame whatever it is.
    bool redraw = true;

    while (!done) {
        ALLEGRO_EVENT event;
        al_wait_for_event(queue, &event);

        if (is_escape_release(event)) {
            done = true;
        }
        if (event.type == ALLEGRO_EVENT_TIMER) {
            // Some losses of the focus reach the game only this way.
            if (focus_left(focus)) {
                forget_held_keys();
            }
            if (apply_tick(state, read_tick_input()).hit) {
                done = true; // the hit frame is still drawn and finished below
            }
            redraw = true;
        }
        // A key let go in another window is never seen here, so what was held
        // is forgotten when the focus leaves; otherwise the box would run on
        // by itself. Display events do nothing else: the close button still
        // does nothing, and no frame is drawn for them.
        if (event.type == ALLEGRO_EVENT_DISPLAY_SWITCH_OUT) {
            forget_held_keys();
        }
        if (redraw) {
            redraw = false;
            draw_frame(state, font);
            finish_frame(state);
        }
    }
}
