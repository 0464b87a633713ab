// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// Small cases at the edges of one tick and one frame end.
#include "playthrough.h"

#include <gtest/gtest.h>

namespace {

// The four key combinations one tick can see. They are kept apart from the state, so a test can
// apply any of them to any position.
constexpr tick_input right{.right_held = true, .left_held = false};
constexpr tick_input left{.right_held = false, .left_held = true};
constexpr tick_input both{.right_held = true, .left_held = true};
constexpr tick_input none{.right_held = false, .left_held = false};

// A state with every drop parked high up in columns the box is not in, so a
// test can place the one drop it is about.
game_state quiet_state() {
    // Starting from init_game_state keeps each slot's speed class, drift flag and the level 1
    // speeds; only the positions change. Tests rely on this: index 4 is still slow, and indexes 3
    // and 6 still drift.
    game_state s = init_game_state();
    for (rain_drop& d : s.drops) {
        d.x = 0;
        d.y = 0;
    }
    s.player_x = 300;
    return s;
}

// The box starts at 400 and the slow speed is 5, so one tick gives 405 or 395. With both keys held
// the result is 405, not 400: the two steps do not cancel out.
TEST(MoveBox, ArrowsMoveByTheSlowSpeedWithRightWinning) {
    struct row {
        const char* name;
        tick_input input;
        std::int32_t expected_x;
    };
    for (const row& r : {row{"none", none, 400}, row{"right", right, 405}, row{"left", left, 395},
                         row{"both", both, 405}}) {
        SCOPED_TRACE(r.name);
        game_state s = init_game_state();
        apply_tick(s, r.input);
        EXPECT_EQ(s.player_x, r.expected_x);
    }
}

// A slow speed of 12 differs from the starting 5, so a fixed step would show. From 2 the box goes
// left to -10, and from 795 right to 807, past both sides of the display.
TEST(MoveBox, StepFollowsTheSlowSpeedAndIsNeverClamped) {
    game_state s = quiet_state();
    s.slow_speed = 12;
    s.player_x = 2;
    apply_tick(s, left);
    EXPECT_EQ(s.player_x, -10);
    s.player_x = 795;
    apply_tick(s, right);
    EXPECT_EQ(s.player_x, 807);
}

// The three speeds are changed before the tick to values no class starts with, so the distances
// can only match if the fall reads them from the state. Columns must stay put, since drifting
// belongs to the frame end.
TEST(Fall, EachDropFallsByItsClassSpeedReadThisTick) {
    game_state s = init_game_state();
    s.slow_speed = 20;
    s.medium_speed = 30;
    s.fast_speed = 40;
    const game_state before = s;
    apply_tick(s, none);
    const std::int32_t by_slot[] = {30, 20, 30, 30, 20, 40, 40, 20, 30, 40};
    for (std::size_t i = 0; i < s.drops.size(); ++i) {
        EXPECT_EQ(s.drops[i].y - before.drops[i].y, by_slot[i]) << "slot " << i + 1;
        EXPECT_EQ(s.drops[i].x, before.drops[i].x) << "slot " << i + 1;
    }
}

// The comparison with the box top is strict: a drop that reaches 510 misses, one at 511 hits.
// There is no lower bound, so 600 still hits, because landing is left to finish_frame, which has
// not run yet.
TEST(Hit, OnlyTheBoxColumnBelowItsTopCounts) {
    struct row {
        const char* name;
        std::int32_t drop_x;
        std::int32_t drop_y_after_fall;
        bool hit;
    };
    const row rows[] = {
        {"level with the box top", 300, 510, false},    {"one below the box top", 300, 511, true},
        {"far below the landing line", 300, 600, true}, {"one column right", 301, 540, false},
        {"one column left", 299, 540, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        game_state s = quiet_state();
        s.drops[4].x = r.drop_x; // a slow drop: falls by 5
        s.drops[4].y = r.drop_y_after_fall - 5;
        EXPECT_EQ(apply_tick(s, none).hit, r.hit);
    }
}

// The box starts in column 300 and the drop in 305, so they share a column only once the box has
// stepped right by 5. A test made before the move would miss.
TEST(Hit, TestedAfterTheBoxMoves) {
    game_state s = quiet_state();
    s.drops[4] = {305, 530, speed_class::slow, false};
    EXPECT_TRUE(apply_tick(s, right).hit);
}

// Slot 10 is the last slot and the only one in the box's column, falling from 530 to 539. A search
// that stopped early would overlook it.
TEST(Hit, AnyHittingSlotEndsTheTickAndLeavesTheStateAlone) {
    game_state s = quiet_state();
    s.drops[9] = {300, 530, speed_class::fast, false};
    const tick_result result = apply_tick(s, none);
    EXPECT_TRUE(result.hit);
    // Every drop has still fallen: the hit test comes after the whole fall.
    EXPECT_EQ(s.drops[0].y, s.medium_speed);
    EXPECT_EQ(s.score, 0);
}

// No tick is applied, so the heights are judged exactly as set: 570 is still falling, while 571
// goes back to 0 and scores one point.
TEST(FinishFrame, LandsOnlyPastTheLandingLine) {
    game_state s = quiet_state();
    s.drops[0].y = 570;
    s.drops[1].y = 571;
    finish_frame(s);
    EXPECT_EQ(s.drops[0].y, 570);
    EXPECT_EQ(s.drops[1].y, 0);
    EXPECT_EQ(s.score, 1);
}

// At 600 all ten drops land in a single frame end, which gives 10 points. The drift is one column
// per landing, so slot 4 goes from 270 to 271 and slot 7 from 500 to 501.
TEST(FinishFrame, OnlySlotsFourAndSevenDrift) {
    game_state s = init_game_state();
    for (rain_drop& d : s.drops) {
        d.y = 600;
    }
    const game_state before = s;
    finish_frame(s);
    EXPECT_EQ(s.score, 10);
    for (std::size_t i = 0; i < s.drops.size(); ++i) {
        const std::int32_t expected_drift = (i == 3 || i == 6) ? 1 : 0;
        EXPECT_EQ(s.drops[i].x - before.drops[i].x, expected_drift) << "slot " << i + 1;
        EXPECT_EQ(s.drops[i].y, 0) << "slot " << i + 1;
    }
}

TEST(FinishFrame, WrapsOnlyPastTheWrapLimit) {
    game_state s = quiet_state();
    s.drops[3].x = 780;
    s.drops[3].y = 571; // lands and drifts to 781: wraps on the same frame
    s.drops[6].x = 779;
    s.drops[6].y = 571; // drifts to 780: stays
    finish_frame(s);
    EXPECT_EQ(s.drops[3].x, 0);
    EXPECT_EQ(s.drops[6].x, 780);
}

// The level test wants equality and looks at the score as it stood before this frame's landings.
// So 149 plus one landing ends at 150 still on level 1, and a score of 151 has missed the mark.
TEST(FinishFrame, LevelRisesOnExactScoreBeforeThisFramesLandings) {
    struct row {
        const char* name;
        std::int32_t score;
        std::int32_t landing_now; // drops past the line on this frame
        std::int32_t expected_level;
        std::int32_t expected_score;
    };
    const row rows[] = {
        {"one short, the landing counts next frame", 149, 1, 1, 150},
        {"exactly at the mark", 150, 0, 2, 150},
        {"at the mark and landing too", 150, 2, 2, 152},
        {"stepped over the mark", 151, 0, 1, 151},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        game_state s = quiet_state();
        s.score = r.score;
        for (int i = 0; i < r.landing_now; ++i) {
            s.drops[static_cast<std::size_t>(i)].y = 571;
        }
        finish_frame(s);
        EXPECT_EQ(s.level, r.expected_level);
        EXPECT_EQ(s.score, r.expected_score);
        // Each level gained adds 1 to every speed and 150 to the next mark. For the rows that
        // reach level 2 that means speeds 6, 8 and 10 and a next mark of 300.
        const std::int32_t gained = r.expected_level - 1;
        EXPECT_EQ(s.next_level_score, 150 + 150 * gained);
        EXPECT_EQ(s.slow_speed, 5 + gained);
        EXPECT_EQ(s.medium_speed, 7 + gained);
        EXPECT_EQ(s.fast_speed, 9 + gained);
    }
}

} // namespace
