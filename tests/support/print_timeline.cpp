// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// Prints where the drops are drawn on each tick: "TICK Y1 ... Y10", the
// heights after that tick's fall and before its landings, as the frame shows
// them. The drops do not depend on the box, so this holds for every game; the
// pacing tests use it to tell from a screenshot which tick it shows.
//
// With --layout it prints each drop as the game starts instead, "X Y STEP
// DRIFTS": its column and height, how far it falls on the first tick, and
// 1 where it moves right on every landing. With --box it prints how far a
// held arrow moves the box on the first tick. With --scene it prints what
// the game shows (src/presentation/scene.h) as one JSON object. The tests
// read the game's facts from here rather than copy them.
#include "presentation/scene.h"
#include "rules/tick_rules.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string quoted(const char* text) {
    std::string out = "\"";
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '"' || *c == '\\') {
            out += '\\';
        }
        out += *c;
    }
    return out + "\"";
}

std::string placed(const placed_text& t) {
    return "{\"x\": " + std::to_string(static_cast<int>(t.x)) +
           ", \"y\": " + std::to_string(static_cast<int>(t.y)) + ", \"text\": " + quoted(t.text) +
           "}";
}

template <typename Texts> std::string all_placed(const Texts& texts) {
    std::string out = "[";
    for (const placed_text& t : texts) {
        out += (out.size() > 1 ? ", " : "") + placed(t);
    }
    return out + "]";
}

std::string colour(rgb c) {
    return "[" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           "]";
}

void print_scene() {
    std::printf("{\"title_card\": %s, \"title_card_rest\": %g,\n", all_placed(title_card).c_str(),
                title_card_rest);
    std::printf(" \"countdown\": %s, \"countdown_word_rest\": %g,\n", all_placed(countdown).c_str(),
                countdown_word_rest);
    std::printf(" \"score_label\": %s, \"level_label\": %s, \"digits\": %s,\n",
                placed(score_label).c_str(), placed(level_label).c_str(), quoted(digits).c_str());
    std::printf(" \"font\": {\"file\": %s, \"size\": %d},\n", quoted(font_file).c_str(), font_size);
    std::printf(" \"play_position\": [%d, %d],\n", play_x, play_y);
    std::printf(" \"game_over_box\": {\"title\": %s, \"heading\": %s, \"text\": %s},\n",
                quoted(game_over_box.title).c_str(), quoted(game_over_box.heading).c_str(),
                quoted(game_over_box.text).c_str());
    std::printf(" \"colours\": {\"title_red\": %s, \"ground_green\": %s, \"player_red\": %s, "
                "\"drop_blue\": %s, \"background_black\": %s}}\n",
                colour(title_red).c_str(), colour(ground_green).c_str(), colour(player_red).c_str(),
                colour(drop_blue).c_str(), colour(background_black).c_str());
}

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

void print_box() {
    const game_state start = init_game_state();
    game_state next = start;
    apply_tick(next, {.right_held = true, .left_held = false}); // no drop lands on tick 1
    std::printf("%d\n", static_cast<int>(next.player_x - start.player_x));
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--layout") == 0) {
        print_layout();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--box") == 0) {
        print_box();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--scene") == 0) {
        print_scene();
        return 0;
    }
    const long ticks = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (ticks <= 0) {
        std::fprintf(stderr, "usage: print_timeline TICKS | --layout | --box | --scene\n");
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
