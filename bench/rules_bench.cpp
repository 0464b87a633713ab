// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// How long the rules take: one tick (apply_tick + finish_frame) and a whole
// game's timeline, with the box out of the drops' way. Also counts heap
// allocations, which should be none.
#include "rules/tick_rules.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
} // namespace

// GCC takes the replaced global operators below for a mismatched pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

game_state out_of_the_way() {
    game_state s = init_game_state();
    s.player_x = -100;
    return s;
}

void one_tick(benchmark::State& bench) {
    game_state s = out_of_the_way();
    const long before = allocations.load();
    for (auto _ : bench) {
        benchmark::DoNotOptimize(apply_tick(s, {.right_held = false, .left_held = false}));
        finish_frame(s);
        benchmark::ClobberMemory();
    }
    bench.counters["allocations"] = static_cast<double>(allocations.load() - before);
}
BENCHMARK(one_tick);

void whole_timeline(benchmark::State& bench) {
    constexpr int ticks = 16040; // up to the second drop's wrap
    const long before = allocations.load();
    for (auto _ : bench) {
        game_state s = out_of_the_way();
        for (int t = 0; t < ticks; ++t) {
            benchmark::DoNotOptimize(apply_tick(s, {.right_held = false, .left_held = false}));
            finish_frame(s);
        }
        benchmark::DoNotOptimize(s.score);
    }
    bench.counters["allocations"] = static_cast<double>(allocations.load() - before);
    bench.counters["per_tick"] =
        benchmark::Counter(static_cast<double>(ticks) * static_cast<double>(bench.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(whole_timeline)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
