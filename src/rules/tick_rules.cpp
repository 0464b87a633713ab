// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

#include "rules/tick_rules.h"

#include <algorithm>
#include <iterator>

namespace {

// Only the column and a height past the box's top count: the widths of the
// box and the drop play no part, and a drop below the landing line still hits
// until finish_frame lands it.
bool meets_box(const rain_drop& drop, std::int32_t player_x, std::int32_t player_y) {
    return drop.x == player_x && drop.y > player_y;
}

} // namespace

tick_result apply_tick(game_state& state, tick_input input) {
    if (input.right_held) {
        state.player_x += state.slow_speed;
    } else if (input.left_held) {
        state.player_x -= state.slow_speed;
    }

    // The class values are read now, so a level rise speeds up every drop at once.
    const std::int32_t speed_by_class[] = {state.slow_speed, state.medium_speed, state.fast_speed};
    for (rain_drop& drop : state.drops) {
        drop.y += speed_by_class[static_cast<std::size_t>(drop.speed_class)];
    }

    // Slot order, stopping at the first drop that meets the box.
    // The iterator form: the web's standard library has no range algorithms yet.
    return {.hit = std::any_of(std::begin(state.drops), std::end(state.drops),
                               [&](const rain_drop& drop) {
                                   return meets_box(drop, state.player_x, state.player_y);
                               })};
}

void finish_frame(game_state& state) {
    // Equal, not at least: several drops can land on one frame, so the score
    // may step over the mark and the level then stays where it is for good.
    // The check comes before this frame's landings, which count at the next.
    if (state.score == state.next_level_score) {
        state.next_level_score += level_step;
        state.level += 1;
        state.slow_speed += 1;
        state.medium_speed += 1;
        state.fast_speed += 1;
    }

    // Each drop's wrap depends on its own x alone, so landing and wrapping
    // one drop at a time gives the same result as two passes.
    std::int32_t landed = 0;
    for (rain_drop& drop : state.drops) {
        if (drop.y > landing_limit) {
            drop.y = 0; // back to the very top, not to its starting height
            landed += 1;
            if (drop.drifts) {
                drop.x += 1;
            }
        }
        if (drop.x > wrap_limit_x) {
            drop.x = 0;
        }
    }
    state.score += landed;
}
