// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// Plays the rules the way the main loop does, one tick at a time:
// apply_tick, (the frame would be drawn here), finish_frame.
#pragma once

#include "rules/tick_rules.h"

#include <functional>
#include <optional>

struct hit_report {
    int tick; // counted from 1, like the timer's ticks
    int slot; // 1 to 10
};

// Which slot meets the box right now, if any, by the same test the rules use.
inline std::optional<int> slot_meeting_box(const game_state& state) {
    for (std::size_t i = 0; i < state.drops.size(); ++i) {
        const rain_drop& d = state.drops[i];
        if (d.x == state.player_x && d.y > state.player_y) {
            return static_cast<int>(i) + 1;
        }
    }
    return std::nullopt;
}

// Plays up to max_ticks ticks, asking input_for(tick) for each; stops after
// the frame of a hit. after_frame(tick, state) sees the state after each frame end.
inline std::optional<hit_report>
play(game_state& state, int max_ticks, const std::function<tick_input(int)>& input_for,
     const std::function<void(int, const game_state&)>& after_frame = {}) {
    for (int tick = 1; tick <= max_ticks; ++tick) {
        const tick_result result = apply_tick(state, input_for(tick));
        const std::optional<int> slot = slot_meeting_box(state);
        finish_frame(state);
        if (after_frame) {
            after_frame(tick, state);
        }
        if (result.hit) {
            return hit_report{tick, slot.value_or(0)};
        }
    }
    return std::nullopt;
}

inline tick_input no_keys(int) {
    return {.right_held = false, .left_held = false};
}
