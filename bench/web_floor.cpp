// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// The least a 60 Hz game can cost in the web page, to compare the real game
// against: the same libraries, built and linked the same way, in the same
// page, drawing the way the page chose (with WebGL or in memory) and
// showing each flipped frame the same way. Each tick it clears, draws one
// rectangle and one line of text and flips; no intro, no rules. It runs
// until the page is closed.
#include "presentation/font.h"
#include "presentation/scene.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>

#include <cstdio>

// Whether the page has the game draw in memory (the page's drawing.js).
extern "C" int dunmarrow_draws_in_memory();

namespace {

ALLEGRO_COLOR colour(rgb c) {
    return al_map_rgb(c.r, c.g, c.b);
}

} // namespace

int main() {
    if (!al_install_system(ALLEGRO_VERSION_INT, atexit)) {
        return 1;
    }
    if (dunmarrow_draws_in_memory() != 0) {
        al_set_new_display_option(ALLEGRO_RENDER_METHOD, 0, ALLEGRO_REQUIRE);
    }
    ALLEGRO_DISPLAY* display = al_create_display(800, 600);
    if (display == nullptr) {
        std::fprintf(stderr, "web_floor: no display\n");
        return 1;
    }
    al_init_font_addon();
    al_init_ttf_addon();
    al_init_primitives_addon();
    ALLEGRO_FONT* font = load_game_font(font_file);
    if (font == nullptr) {
        std::fprintf(stderr, "web_floor: no font\n");
        return 1;
    }
    al_install_keyboard();
    ALLEGRO_TIMER* timer = al_create_timer(1.0 / 60.0);
    ALLEGRO_EVENT_QUEUE* queue = al_create_event_queue();
    al_register_event_source(queue, al_get_keyboard_event_source());
    al_register_event_source(queue, al_get_timer_event_source(timer));
    al_start_timer(timer);

    for (;;) {
        ALLEGRO_EVENT event;
        al_wait_for_event(queue, &event);
        if (event.type == ALLEGRO_EVENT_TIMER) {
            ALLEGRO_KEYBOARD_STATE keys;
            al_get_keyboard_state(&keys);
            al_clear_to_color(colour(background_black));
            al_draw_filled_rectangle(395, 505, 415, 555, colour(player_red));
            al_draw_textf(font, colour(title_red), score_label.x, score_label.y,
                          ALLEGRO_ALIGN_RIGHT, "%s0", score_label.text);
            al_flip_display();
        }
    }
}
