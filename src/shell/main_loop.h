// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// The game proper: timer ticks in, rules ticks and frames out.
#pragma once

#include "rules/game_state.h"
#include "shell/platform.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>

// Called by main once, after start_up. Blocks on the queue; every timer tick
// becomes one rules tick, one drawn frame and one frame-end update, none
// merged or skipped. Returns after the frame of a hit, or when Escape is
// released (pressing it does nothing). focus may be nullptr.
void run_main_loop(ALLEGRO_EVENT_QUEUE* queue, ALLEGRO_FONT* font, focus_watch* focus,
                   game_state& state);
