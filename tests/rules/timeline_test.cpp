// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// Whole games played through the rules, checked against the ticks on which
// things must happen. Nothing about the drops depends on the box, so one
// recorded game with the box out of the way fixes the score and level
// timeline of every game.
#include "playthrough.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Long enough to take in the latest event checked here, slot 4 wrapping on tick 16040.
constexpr int long_game_ticks = 16100;

struct recorded_game {
    std::vector<game_state> after_tick; // [t] is the state after tick t's frame end; [0] the start
};

// Plays with no keys, so the box stays at x throughout. The start is pushed first, which makes the
// index equal the tick number; a game without a hit leaves long_game_ticks + 1 states.
recorded_game record_game_with_box_at(std::int32_t x) {
    recorded_game g;
    game_state s = init_game_state();
    s.player_x = x;
    g.after_tick.push_back(s);
    const std::optional<hit_report> hit =
        play(s, long_game_ticks, no_keys,
             [&](int, const game_state& now) { g.after_tick.push_back(now); });
    // The message is built only when the check fails, which is just when hit holds a value to
    // read.
    EXPECT_FALSE(hit.has_value()) << "box at " << x << " was hit on tick " << hit->tick;
    return g;
}

// The game is played once, on first use, and then shared by the tests that read it. It is const
// because a change made by one test would reach the others.
const recorded_game& box_out_of_the_way() {
    static const recorded_game g = record_game_with_box_at(-100);
    return g;
}

// A drop gains height value on every fall, so a y of 0 after a frame end means it has just landed.
// Returns -1 if the slot never lands in the recording.
int first_landing_tick(const recorded_game& g, std::size_t slot_index) {
    for (std::size_t t = 1; t < g.after_tick.size(); ++t) {
        if (g.after_tick[t].drops[slot_index].y == 0) {
            return static_cast<int>(t);
        }
    }
    return -1;
}

// Slot 6 shares the box's column 400 and falls by 9: after 53 ticks it is at 25 + 9 * 53 = 502,
// after 54 at 511, the first height below the box top of 510.
TEST(Timeline, NobodyMovesAndSlotSixHitsOnTick54) {
    game_state s = init_game_state();
    int last_tick_seen = 0;
    const std::optional<hit_report> hit =
        play(s, 1000, no_keys, [&](int tick, const game_state&) { last_tick_seen = tick; });
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->tick, 54);
    EXPECT_EQ(hit->slot, 6);
    EXPECT_EQ(s.drops[5].y, 511);
    EXPECT_EQ(s.score, 0);
    EXPECT_EQ(last_tick_seen, 54) << "the hit frame is finished and nothing after it";
}

// Each tick follows from start height and speed. Slot 2 is at 10 + 5 * 112 = 570 after tick 112,
// which is not yet past the line, so it lands on tick 113.
TEST(Timeline, FirstLandingsInTheirOrder) {
    const int by_slot[] = {81, 113, 79, 80, 109, 61, 61, 107, 79, 60};
    for (std::size_t i = 0; i < std::size(by_slot); ++i) {
        EXPECT_EQ(first_landing_tick(box_out_of_the_way(), i), by_slot[i]) << "slot " << i + 1;
    }
}

// Slot 10 lands alone on tick 60. Slots 6 and 7 reach 574 and 579 on tick 61 and land together,
// taking the score from 1 to 3.
TEST(Timeline, TwoDropsCanLandOnOneFrame) {
    const auto& g = box_out_of_the_way().after_tick;
    // On tick 60 slot 7 stands at exactly 570: not landed yet.
    EXPECT_EQ(g[60].drops[6].y, 570);
    EXPECT_EQ(g[60].score, 1);
    EXPECT_EQ(g[61].score, 3);
    // Slots 3 and 9, and from tick 61 on slots 6 and 7, stay level for good.
    for (std::size_t t = 61; t < g.size(); ++t) {
        // Slots 3 and 9 start level at 20 with the same speed class. Slots 6 and 7 start 5 apart,
        // but their shared landing puts both at 0, and equal speeds keep them level.
        ASSERT_EQ(g[t].drops[2].y, g[t].drops[8].y) << "tick " << t;
        ASSERT_EQ(g[t].drops[5].y, g[t].drops[6].y) << "tick " << t;
    }
}

// The pairs of neighbouring ticks show the one-frame delay: the score is 150 after tick 1263, the
// level follows on 1264. From tick 14756 to 14757 the score jumps from 4349 to 4353 and skips
// 4350, the mark for level 30.
TEST(Timeline, ScoreAndLevelCheckpoints) {
    struct row {
        int tick;
        std::int32_t score;
        std::int32_t level;
    };
    const row rows[] = {
        {60, 1, 1},        {600, 70, 1},      {1263, 150, 1},    {1264, 150, 2}, {2320, 300, 2},
        {2321, 300, 3},    {3303, 450, 3},    {3304, 450, 4},    {6000, 973, 7}, {14501, 4200, 28},
        {14502, 4200, 29}, {14756, 4349, 29}, {14757, 4353, 29},
    };
    for (const row& r : rows) {
        const game_state& s = box_out_of_the_way().after_tick[static_cast<std::size_t>(r.tick)];
        EXPECT_EQ(s.score, r.score) << "tick " << r.tick;
        EXPECT_EQ(s.level, r.level) << "tick " << r.tick;
    }
}

TEST(Timeline, TwentyEightLevelRisesEachAtAnExactMultipleThenFrozen) {
    const auto& g = box_out_of_the_way().after_tick;
    int rises = 0;
    for (std::size_t t = 1; t < g.size(); ++t) {
        const game_state& before = g[t - 1];
        const game_state& after = g[t];
        if (after.level != before.level) {
            ++rises;
            EXPECT_EQ(after.level, before.level + 1) << "tick " << t;
            // The score is taken from the state before the rise, because landings in the same
            // frame end may already have moved the later score past the mark.
            EXPECT_EQ(before.score, level_step * before.level) << "tick " << t;
        }
        ASSERT_EQ(after.slow_speed, 5 + after.level - 1);
        ASSERT_EQ(after.medium_speed, 7 + after.level - 1);
        ASSERT_EQ(after.fast_speed, 9 + after.level - 1);
        ASSERT_EQ(after.next_level_score, level_step * after.level);
    }
    EXPECT_EQ(rises, 28);
    const game_state& last = g.back();
    EXPECT_EQ(last.level, 29);
    EXPECT_EQ(last.slow_speed, 33);
    EXPECT_EQ(last.medium_speed, 35);
    EXPECT_EQ(last.fast_speed, 37);
}

// A drifting drop wraps on the landing that takes it to 781. Slot 7 starts at 500 and needs 281
// landings, slot 4 starts at 270 and needs 511, so slot 7 wraps far sooner.
TEST(Timeline, OnlyTheDriftingDropsWrapAndOnTheirTicks) {
    const auto& g = box_out_of_the_way().after_tick;
    // Drift only ever adds to x, so the first decrease marks the wrap. Gives -1 if the slot does
    // not wrap.
    auto wrap_tick = [&](std::size_t slot_index) {
        for (std::size_t t = 1; t < g.size(); ++t) {
            if (g[t].drops[slot_index].x < g[t - 1].drops[slot_index].x) {
                return static_cast<int>(t);
            }
        }
        return -1;
    };
    EXPECT_EQ(wrap_tick(6), 10842);
    EXPECT_EQ(g[10842].drops[6].x, 0);
    EXPECT_EQ(wrap_tick(3), 16040);
    EXPECT_EQ(g[16040].drops[3].x, 0);
    for (std::size_t i : {0u, 1u, 2u, 4u, 5u, 7u, 8u, 9u}) {
        EXPECT_EQ(g.back().drops[i].x, g.front().drops[i].x) << "slot " << i + 1;
    }
}

// One step on tick 1 takes the box to 405, out of slot 6's column. Slot 4 drifts there from 270
// after 135 landings.
TEST(Timeline, BoxMovedOnceRightIsMetBySlotFourOnTick7544) {
    game_state s = init_game_state();
    const std::optional<hit_report> hit = play(s, long_game_ticks, [](int tick) {
        return tick_input{.right_held = tick == 1, .left_held = false};
    });
    EXPECT_EQ(s.player_x, 405);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->tick, 7544);
    EXPECT_EQ(hit->slot, 4);
}

// The columns of the eight drops that do not drift are met during the first fall. Slot 2 is the
// slowest to get there: 10 + 5 * 100 = 510 is level with the box top, so it hits on tick 101.
// Columns 395 and 775 stay empty until slot 4 has landed 125 times and slot 7 275 times.
TEST(Timeline, AStandingBoxIsMetSoonerOrLater) {
    struct row {
        std::int32_t x;
        int slot;
        int tick; // 0: any tick up to 101
    };
    const row rows[] = {
        {30, 1, 0},  {110, 2, 0}, {190, 3, 0},   {350, 5, 0},    {400, 6, 54},
        {580, 8, 0}, {650, 9, 0}, {730, 10, 53}, {395, 4, 7156}, {775, 7, 10723},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "box at " << r.x);
        game_state s = init_game_state();
        s.player_x = r.x;
        const std::optional<hit_report> hit = play(s, long_game_ticks, no_keys);
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->slot, r.slot);
        if (r.tick == 0) {
            EXPECT_LE(hit->tick, 101);
        } else {
            EXPECT_EQ(hit->tick, r.tick);
        }
    }
}

// Drops keep to columns 0 to 780. The values -1 and 781 lie just outside: a drop that drifts to
// 781 is back at 0 before the next hit test.
TEST(Timeline, BoxOutsideTheDropColumnsIsNeverHit) {
    for (std::int32_t x : {-100, -1, 781, 5000}) {
        game_state s = init_game_state();
        s.player_x = x;
        EXPECT_FALSE(play(s, long_game_ticks, no_keys).has_value()) << "box at " << x;
    }
}

} // namespace
