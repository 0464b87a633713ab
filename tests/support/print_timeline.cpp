// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// Prints where the drops are drawn on each tick: "TICK Y1 ... Y10", the
// heights after that tick's fall and before its landings, as the frame shows
// them. The drops do not depend on the box, so this holds for every game; the
// pacing tests use it to tell from a screenshot which tick it shows.
//
// With --layout it prints each drop as the game starts instead, "X Y STEP
// DRIFTS": its column and height, how far it falls on the first tick, and
// 1 where it moves right on every landing. The tests read the game's facts
// from here rather than copy them.
#include "rules/tick_rules.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void print_layout() {
    const game_state start = init_game_state();
    game_state next = start;
    next.player_x = -100; // away from every drop
    apply_tick(next, {});
    for (std::size_t i = 0; i < start.drops.size(); ++i) {
        const rain_drop& d = start.drops[i];
        std::printf("%d %d %d %d\n", static_cast<int>(d.x), static_cast<int>(d.y),
                    static_cast<int>(next.drops[i].y - d.y), d.drifts ? 1 : 0);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--layout") == 0) {
        print_layout();
        return 0;
    }
    const long ticks = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (ticks <= 0) {
        std::fprintf(stderr, "usage: print_timeline TICKS | --layout\n");
        return 2;
    }
    game_state s = init_game_state();
    s.player_x = -100; // never hit, so the game runs on
    for (long tick = 1; tick <= ticks; ++tick) {
        apply_tick(s, {});
        std::printf("%ld", tick);
        for (const rain_drop& d : s.drops) {
            std::printf(" %d", static_cast<int>(d.y));
        }
        std::printf("\n");
        finish_frame(s);
    }
    return 0;
}
