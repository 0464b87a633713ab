// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

#include "rules/game_state.h"

// Box and drops start on multiples of 5, so the box's opening step of 5 can match a drop's column
// exactly, as a hit requires.
game_state init_game_state() {
    using enum speed_class;
    // The sixth drop shares the box's column, 400: falling 9 a tick from 25, it reaches 511 on
    // tick 54 and hits an unmoved box.
    return game_state{
        .player_x = 400,
        .player_y = 510,
        .slow_speed = 5,
        .medium_speed = 7,
        .fast_speed = 9,
        .score = 0,
        .next_level_score = level_step,
        .level = 1,
        .drops = {{
            {30, 5, medium, false},
            {110, 10, slow, false},
            {190, 20, medium, false},
            {270, 15, medium, true},
            {350, 30, slow, false},
            {400, 25, fast, false},
            {500, 30, fast, true},
            {580, 40, slow, false},
            {650, 20, medium, false},
            {730, 35, fast, false},
        }},
    };
}
