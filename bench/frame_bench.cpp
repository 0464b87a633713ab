// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// The cost of one frame on the real display: shapes, flip, clear and score
// line, exactly as the main loop draws it. Prints the median and quartiles
// over a few thousand frames. Needs an X server.
#include "presentation/font.h"
#include "presentation/frame_renderer.h"
#include "rules/tick_rules.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: frame_bench FONT.ttf\n");
        return 2;
    }
    if (!al_install_system(ALLEGRO_VERSION_INT, atexit) || !al_init_font_addon() ||
        !al_init_ttf_addon() || !al_init_primitives_addon()) {
        std::fprintf(stderr, "frame_bench: cannot start the library\n");
        return 1;
    }
    ALLEGRO_DISPLAY* display = al_create_display(display_width, display_height);
    ALLEGRO_FONT* font = load_game_font(argv[1]);
    if (display == nullptr || font == nullptr) {
        std::fprintf(stderr, "frame_bench: no display or no font\n");
        return 1;
    }

    constexpr int frames = 3000;
    game_state state = init_game_state();
    state.player_x = 405;
    std::vector<double> micros;
    micros.reserve(frames);
    for (int i = 0; i < frames; ++i) {
        apply_tick(state, {});
        const auto start = std::chrono::steady_clock::now();
        draw_frame(state, font);
        const auto end = std::chrono::steady_clock::now();
        finish_frame(state);
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(micros.begin(), micros.end());
    std::printf("frame: median %.1f us, quartiles %.1f / %.1f us over %d frames\n",
                micros[frames / 2], micros[frames / 4], micros[3 * frames / 4], frames);
    al_destroy_display(display);
    return 0;
}
