// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// The two operations that move the game on. The main loop calls them once per
// timer tick, in the order apply_tick, draw the frame, finish_frame.
#pragma once

#include "rules/game_state.h"

// The player's side of one tick, read from a keyboard snapshot by the shell.
// Key events play no part: a key pressed and released between ticks is not seen.
struct tick_input {
    bool right_held;
    bool left_held;
};

struct tick_result {
    bool hit; // a drop met the box on this tick
};

// Called by the main loop on every timer tick, before the frame is drawn.
// Moves the box (Right wins over Left, no clamping), lets every drop fall by
// its class's speed and tests the drops against the box in slot order.
tick_result apply_tick(game_state& state, tick_input input);

// Called by the main loop after every drawn frame. Raises the level when the
// score equals next_level_score exactly, then lands the drops past the
// landing line (a point each, drifting slots move right) and wraps drifted
// drops back to the left edge.
void finish_frame(game_state& state);
