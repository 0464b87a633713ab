// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

#include "shell/start_up.h"

#include "presentation/font.h"
#include "presentation/intro.h"
#include "presentation/scene.h"
#include "shell/font_check.h"
#include "shell/platform.h"

#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Only a regular file is handed to the loader: opening a FIFO would block
// for ever, and a device never ends.
bool is_regular_file(const char* path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error); // follows symlinks
}

void report(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Destroys whatever has been made so far, in the fixed order.
void release(const game_handles& handles) {
    stop_watching_focus(handles.focus);
    if (handles.display != nullptr) {
        al_destroy_display(handles.display);
    }
    if (handles.timer != nullptr) {
        al_destroy_timer(handles.timer);
    }
    if (handles.queue != nullptr) {
        al_destroy_event_queue(handles.queue);
    }
}

std::nullopt_t fail(const std::string& line, const game_handles& made) {
    report(line);
    release(made);
    return std::nullopt;
}

} // namespace

std::optional<started_game> start_up() {
    // The library shuts itself and its addons down through atexit, so
    // nothing is uninstalled by hand.
    if (!al_install_system(ALLEGRO_VERSION_INT, atexit)) {
        report("failed to initialize allegro!");
        return std::nullopt;
    }
    end_at_once_if_the_display_is_lost();

    choose_how_to_draw();
    game_handles made{};
    made.display = al_create_display(display_width, display_height);
    if (made.display == nullptr) {
        report("failed to create display!");
        return std::nullopt;
    }

    if (!al_init_font_addon() || !al_init_ttf_addon()) {
        return fail("failed to initialize the font addons!", made);
    }
    if (is_regular_file(font_file) && glyphs_fit_the_glyph_cache(font_file, font_size)) {
        made.font = load_game_font(font_file);
    }
    if (made.font == nullptr) {
        return fail(std::string("failed to load font ") + font_file + "!", made);
    }

    run_intro(made.font);
    al_set_window_position(made.display, play_x, play_y);

    if (!al_init_primitives_addon()) {
        return fail("failed to initialize the primitives addon!", made);
    }
    if (!al_install_keyboard()) {
        return fail("failed to install the keyboard!", made);
    }
    prepare_keyboard();
    made.focus = watch_focus(made.display);
    made.timer = al_create_timer(tick_period);
    if (made.timer == nullptr) {
        return fail("failed to create the timer!", made);
    }
    made.queue = al_create_event_queue();
    if (made.queue == nullptr) {
        return fail("failed to create the event queue!", made);
    }
    // The display's events are heard only so that keys held when the focus
    // leaves can be forgotten; its close button still does nothing.
    al_register_event_source(made.queue, al_get_keyboard_event_source());
    al_register_event_source(made.queue, al_get_timer_event_source(made.timer));
    al_register_event_source(made.queue, al_get_display_event_source(made.display));

    started_game game{made, init_game_state()};
    start_game_timer(made.timer, made.queue);
    return game;
}

void shut_down(const game_handles& handles) {
    // Nobody reads the ticks while the box waits, so the timer stops first;
    // left running it would fill the queue for as long as the box is up.
    al_stop_timer(handles.timer);
    show_game_over_box(handles.display, game_over_box.title, game_over_box.heading,
                       game_over_box.text);
    release(handles);
}
