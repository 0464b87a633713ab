// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// What the X11 and Windows builds do alike.
#include "shell/platform.h"

// The desktops draw through their GL drivers.
void choose_how_to_draw() {}

// On both desktops the keyboard sees nothing from before it was installed,
// and no key releases are made up when the focus leaves (the main loop
// forgets the held keys then).
void prepare_keyboard() {}

void start_game_timer(ALLEGRO_TIMER* timer, ALLEGRO_EVENT_QUEUE*) {
    al_start_timer(timer);
}
