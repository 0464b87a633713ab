// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

#include "rules/game_state.h"

#include <gtest/gtest.h>

namespace {

// One expected row of the starting table. Slots count from 1, so the matching drop sits at index
// slot - 1.
struct slot_row {
    int slot;
    std::int32_t x;
    std::int32_t y;
    speed_class speed;
    bool drifts;
};

using enum speed_class;
// Slot 6 starts in column 400, where the box also starts, so a box nobody moves lies in its path.
// Only slots 4 and 7 drift.
constexpr slot_row starting_slots[] = {
    {1, 30, 5, medium, false},  {2, 110, 10, slow, false}, {3, 190, 20, medium, false},
    {4, 270, 15, medium, true}, {5, 350, 30, slow, false}, {6, 400, 25, fast, false},
    {7, 500, 30, fast, true},   {8, 580, 40, slow, false}, {9, 650, 20, medium, false},
    {10, 730, 35, fast, false},
};

TEST(InitialState, PlayerScoreLevelAndSpeeds) {
    const game_state s = init_game_state();
    EXPECT_EQ(s.player_x, 400);
    EXPECT_EQ(s.player_y, 510);
    EXPECT_EQ(s.score, 0);
    EXPECT_EQ(s.level, 1);
    EXPECT_EQ(s.next_level_score, 150);
    EXPECT_EQ(s.slow_speed, 5);
    EXPECT_EQ(s.medium_speed, 7);
    EXPECT_EQ(s.fast_speed, 9);
}

TEST(InitialState, TenSlotsInTheirFixedOrder) {
    const game_state s = init_game_state();
    // This has to be an ASSERT: the loop below indexes s.drops by slot number, and with fewer
    // drops than rows it would read past the end.
    ASSERT_EQ(s.drops.size(), std::size(starting_slots));
    for (const slot_row& row : starting_slots) {
        SCOPED_TRACE(testing::Message() << "slot " << row.slot);
        const rain_drop& d = s.drops[static_cast<std::size_t>(row.slot - 1)];
        EXPECT_EQ(d.x, row.x);
        EXPECT_EQ(d.y, row.y);
        EXPECT_EQ(d.speed_class, row.speed);
        EXPECT_EQ(d.drifts, row.drifts);
    }
}

} // namespace
