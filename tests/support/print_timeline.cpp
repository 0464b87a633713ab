// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// Prints where the drops are drawn on each tick: "TICK Y1 ... Y10", the
// heights after that tick's fall and before its landings, as the frame shows
// them. The drops do not depend on the box, so this holds for every game; the
// pacing tests use it to tell from a screenshot which tick it shows.
#include "rules/tick_rules.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const long ticks = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (ticks <= 0) {
        std::fprintf(stderr, "usage: print_timeline TICKS\n");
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
