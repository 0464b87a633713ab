// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// What the X11 and Windows builds do alike.
#include "shell/platform.h"

#include <allegro5/allegro_native_dialog.h>

// The desktops draw through their GL drivers.
void choose_how_to_draw() {}

// On both desktops the keyboard sees nothing from before it was installed,
// and no key releases are made up when the focus leaves (the main loop
// forgets the held keys then).
void prepare_keyboard() {}

void start_game_timer(ALLEGRO_TIMER* timer, ALLEGRO_EVENT_QUEUE*) {
    al_start_timer(timer);
}

void show_game_over_box(ALLEGRO_DISPLAY* display, const char* title, const char* heading,
                        const char* text) {
    // Started only now, so that nothing before the box changes. On Linux it
    // holds GTK to its X11 backend: the box is made transient for the
    // game's window through X11 calls, and GTK left to itself picks Wayland
    // in a Wayland session (GNOME's, KDE's), where that crashes. The box is
    // shown all the same if it fails.
    al_init_native_dialog_addon();
    // A plain box with one button; which way it was dismissed does not matter.
    al_show_native_message_box(display, title, heading, text, nullptr, 0);
}
