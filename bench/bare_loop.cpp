// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// The least a 60 Hz Allegro game can do, to compare the real game against:
// the same display, timer, queue and keyboard, and the same addons linked;
// each tick it reads the keyboard, clears and flips. Escape's release ends it.
//
// With --box it is the floor of the game's latency from key to screen: each
// tick it also moves a box under the arrow keys as the game moves its own at
// level 1 and draws it as the game draws its own (a block from 5 px left of
// its x to 15 px right, on the ground band's rows).
#include "presentation/scene.h"
#include "rules/game_state.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_native_dialog.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool box = argc == 2 && std::strcmp(argv[1], "--box") == 0;
    if (!al_install_system(ALLEGRO_VERSION_INT, atexit)) {
        return 1;
    }
    ALLEGRO_DISPLAY* display = al_create_display(800, 600);
    if (display == nullptr) {
        std::fprintf(stderr, "bare_loop: no display\n");
        return 1;
    }
    // Out of the game's way when both run in one X server.
    al_set_window_position(display, 1100, 0);
    // Brought up like the game's, so the comparison is of the loops alone.
    al_init_font_addon();
    al_init_ttf_addon();
    al_init_primitives_addon();
    al_install_keyboard();
    // Keeps the dialog addon linked, as it is in the game.
    volatile bool never = false;
    if (never) {
        al_show_native_message_box(display, "", "", "", nullptr, 0);
    }
    ALLEGRO_TIMER* timer = al_create_timer(tick_period);
    ALLEGRO_EVENT_QUEUE* queue = al_create_event_queue();
    al_register_event_source(queue, al_get_keyboard_event_source());
    al_register_event_source(queue, al_get_timer_event_source(timer));
    al_start_timer(timer);

    const rgb red = player_red;
    int x = 400;
    bool done = false;
    while (!done) {
        ALLEGRO_EVENT event;
        al_wait_for_event(queue, &event);
        if (event.type == ALLEGRO_EVENT_KEY_UP && event.keyboard.keycode == ALLEGRO_KEY_ESCAPE) {
            done = true;
        }
        if (event.type == ALLEGRO_EVENT_TIMER) {
            ALLEGRO_KEYBOARD_STATE keys;
            al_get_keyboard_state(&keys);
            al_clear_to_color(al_map_rgb(0, 0, 0));
            if (box) {
                if (al_key_down(&keys, ALLEGRO_KEY_RIGHT)) {
                    x += 5;
                } else if (al_key_down(&keys, ALLEGRO_KEY_LEFT)) {
                    x -= 5;
                }
                al_draw_filled_rectangle(static_cast<float>(x - 5), 505.0f,
                                         static_cast<float>(x + 15), 555.0f,
                                         al_map_rgb(red.r, red.g, red.b));
            }
            al_flip_display();
        }
    }
    al_destroy_timer(timer);
    al_destroy_event_queue(queue);
    al_destroy_display(display);
    return 0;
}
