// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// A long game under random input, checking after every tick what must
// always hold. A hit does not change the state, so play simply goes on past
// one and the checks keep running.
#include "playthrough.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(Soak, InvariantsHoldEveryTickOfALongRandomGame) {
    constexpr int ticks = 120000;
    std::mt19937 random(20261218); // fixed seed: a failure can be replayed
    std::bernoulli_distribution pressed(0.5);
    std::uniform_int_distribution<int> hold_for(1, 90);

    game_state s = init_game_state();
    tick_input input{};
    int ticks_left_held = 0;
    int hits = 0;
    for (int tick = 1; tick <= ticks; ++tick) {
        if (ticks_left_held-- <= 0) { // keys change every so often, as a player's would
            input = {.right_held = pressed(random), .left_held = pressed(random)};
            ticks_left_held = hold_for(random);
        }
        if (s.player_x < 0 || s.player_x > display_width) { // a player steers back into view
            input = {.right_held = s.player_x<0, .left_held = s.player_x> display_width};
        }
        const std::int32_t expected_x = s.player_x + (input.right_held  ? s.slow_speed
                                                      : input.left_held ? -s.slow_speed
                                                                        : 0);
        hits += apply_tick(s, input).hit ? 1 : 0;
        SCOPED_TRACE(testing::Message() << "tick " << tick);
        ASSERT_EQ(s.player_x, expected_x);
        finish_frame(s);

        ASSERT_EQ(s.slow_speed, 5 + s.level - 1);
        ASSERT_EQ(s.medium_speed, 7 + s.level - 1);
        ASSERT_EQ(s.fast_speed, 9 + s.level - 1);
        ASSERT_EQ(s.next_level_score, level_step * s.level);
        ASSERT_EQ(s.player_y, 510);
        for (const rain_drop& d : s.drops) {
            ASSERT_GE(d.x, 0);
            ASSERT_LE(d.x, wrap_limit_x);
            ASSERT_GE(d.y, 0);
            ASSERT_LE(d.y, landing_limit);
        }
    }
    EXPECT_EQ(s.level, 29) << "the level freezes at 29 on every timeline";
    EXPECT_GT(hits, 0) << "random play should meet a drop at some point";
}

} // namespace
