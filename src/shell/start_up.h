// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// Bringing the library up and down. These own every library handle of the
// program: each is made once here and released once in shut_down.
#pragma once

#include "rules/game_state.h"
#include "shell/platform.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>

#include <optional>

struct game_handles {
    ALLEGRO_DISPLAY* display;
    ALLEGRO_FONT* font; // never destroyed by hand: it goes when the process exits
    ALLEGRO_TIMER* timer;
    ALLEGRO_EVENT_QUEUE* queue;
    focus_watch* focus; // nullptr where there is nothing to watch
};

struct started_game {
    game_handles handles;
    game_state state;
};

// Called by main once, first. Installs the library, opens the 800 x 600
// window, loads the font, runs the intro, moves the window to its play
// position, prepares keyboard, focus watch, timer and queue, builds the initial
// game_state and starts the timer. On any failure it writes one line to standard error,
// releases what it had made and returns nothing.
std::optional<started_game> start_up();

// Called by main once, after the main loop has ended (hit or Escape alike).
// Stops the timer, shows the game-over box, waits for the player to dismiss
// it, then stops the focus watch and destroys the display, the timer and
// the queue, in that order.
void shut_down(const game_handles& handles);
