// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// The game in a web page (emscripten, with the library on SDL): the C++
// half of the web's platform code. The page around it is web/ (game-page.js
// first); the functions declared below are in platform_web.js.
#include "shell/platform.h"

#include <SDL2/SDL.h>
#include <emscripten.h>

#include <cmath>

namespace {

// Whether the page is handling its loss of the focus right now
// (platform_web.js).
extern "C" int dunmarrow_focus_is_leaving();

// Whether the page has the game draw in memory (drawing.js chose).
extern "C" int dunmarrow_draws_in_memory();

// Has the game end at once when the canvas's WebGL context is lost
// (platform_web.js).
extern "C" void dunmarrow_end_at_once_if_the_context_is_lost();

// From now on the game's waits for its next tick last until the browser's
// next animation frame (platform_web.js).
extern "C" void dunmarrow_wake_for_ticks_in_animation_frames(double tick_ms);

// SDL releases every held key when the page loses the focus, just before
// it reports the focus loss. Its own key state, which the library reads
// for the arrows, is cleared all the same: the keys are forgotten.
int drop_made_up_releases(void*, SDL_Event* event) {
    return event->type == SDL_KEYUP && dunmarrow_focus_is_leaving() ? 0 : 1;
}

// clang-format off
EM_ASYNC_JS(void, show_page_message_box,
            (const char* title, const char* heading, const char* text), {
    await Module.showMessageBox(UTF8ToString(title), UTF8ToString(heading), UTF8ToString(text));
});
// clang-format on

} // namespace

// The page gives every program its standard streams.
void guard_standard_streams() {}

// The box is the page's own.
void let_the_box_reach_the_display() {}

// The canvas is part of the page and cannot go away, but the GPU behind it
// can: a phone drops a page's WebGL context when the browser goes to the
// background, and so does a browser whose GPU resets.
void end_at_once_if_the_display_is_lost() {
    dunmarrow_end_at_once_if_the_context_is_lost();
}

// Where the page has no WebGL, or its WebGL is drawn in software, the
// library draws in memory and its flip puts the frame into the shown canvas.
void choose_how_to_draw() {
    if (dunmarrow_draws_in_memory() != 0) {
        al_set_new_display_option(ALLEGRO_RENDER_METHOD, 0, ALLEGRO_REQUIRE);
    }
}

void prepare_keyboard() {
    // SDL has kept the key events of the intro; the game must not see them
    // (an Escape let go then would end it at once).
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    SDL_SetEventFilter(drop_made_up_releases, nullptr);
}

void start_game_timer(ALLEGRO_TIMER* timer, ALLEGRO_EVENT_QUEUE* queue) {
    // Here the library's timers are driven by its event pump, and a timer
    // just started counts from the pump before: after the intro's rests its
    // first pump would post seconds of ticks at once. A pump now makes the
    // first tick come one period after the start.
    al_is_event_queue_empty(queue);
    al_start_timer(timer);
    // A frame the game flips is then shown in the frame it is drawn in.
    dunmarrow_wake_for_ticks_in_animation_frames(std::ceil(al_get_timer_speed(timer) * 1000.0));
}

// The box is the page's own dialog; the game waits (the page goes on)
// until it is dismissed.
void show_game_over_box(ALLEGRO_DISPLAY*, const char* title, const char* heading,
                        const char* text) {
    show_page_message_box(title, heading, text);
}

// The console area keeps every line for as long as the page is open.
void keep_start_up_error_readable() {}

// Note: al_set_window_position, which start_up calls after the intro, does
// nothing in a page: the canvas stays where the page puts it.

// The library reports the page's every loss of the focus: nothing to add.
focus_watch* watch_focus(ALLEGRO_DISPLAY*) {
    return nullptr;
}

bool focus_left(focus_watch*) {
    return false;
}

void stop_watching_focus(focus_watch*) {}
