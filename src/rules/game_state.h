// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// The game world: one record of plain values, built once per run.
//
// Nothing here knows about Allegro, so a whole game can be played in a test
// without a display. Only the tick rules (tick_rules.h) change a game_state;
// the renderer only reads it.
#pragma once

#include <array>
#include <cstdint>

// Sizes and limits shared by the rules and the drawing.
inline constexpr std::int32_t display_width = 800;
inline constexpr std::int32_t display_height = 600;
inline constexpr std::int32_t landing_limit = 570; // a drop below this has landed
inline constexpr std::int32_t wrap_limit_x = 780;  // a drop right of this returns to x 0
inline constexpr std::int32_t level_step = 150;    // points from one level to the next
inline constexpr double tick_period = 1.0 / 60.0;  // seconds between two game ticks
inline constexpr std::size_t drop_count = 10;

// A drop names its class instead of storing a speed, so raising the three
// speed values speeds up every drop (and the box) at the same moment.
// The values index the speeds when the drops fall.
enum class speed_class : std::uint8_t { slow = 0, medium = 1, fast = 2 };

struct rain_drop {
    std::int32_t x; // column: centre of its square, compared for equality with player_x
    std::int32_t y; // height: centre of its square, 0 at the top
    ::speed_class speed_class;
    bool drifts; // moves one pixel right on every landing

    bool operator==(const rain_drop&) const = default;
};

struct game_state {
    std::int32_t player_x;   // unbounded: may run off either side and keeps counting
    std::int32_t player_y;   // never changes during a game
    std::int32_t slow_speed; // also the box's step per tick
    std::int32_t medium_speed;
    std::int32_t fast_speed;
    std::int32_t score;
    std::int32_t next_level_score;
    std::int32_t level;
    std::array<rain_drop, drop_count> drops; // slot order is fall, test, draw and landing order

    bool operator==(const game_state&) const = default;
};

// Called by start-up once per run, just before the game timer starts.
// Every run starts from the same state: there is no randomness anywhere.
game_state init_game_state();
