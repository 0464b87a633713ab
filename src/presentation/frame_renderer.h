// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// One picture of the game per tick.
#pragma once

#include "rules/game_state.h"

#include <allegro5/allegro_font.h>

// Called by the main loop once per tick, after apply_tick and before
// finish_frame. Draws ground, box and drops onto the back buffer (which
// already carries the score line of the previous frame), flips, clears to
// black and writes the score line for the next flip, so the score line
// always shows one frame late and the first frame of a game has none.
void draw_frame(const game_state& state, ALLEGRO_FONT* font);

// The two halves of a frame, onto whatever bitmap is the current target:
// draw_frame uses them on the display, the tests on memory bitmaps.
void draw_shapes(const game_state& state);
void draw_score_line(const game_state& state, ALLEGRO_FONT* font);
