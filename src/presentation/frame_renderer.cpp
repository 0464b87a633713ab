// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

#include "presentation/frame_renderer.h"

#include "presentation/colours.h"

#include <allegro5/allegro_primitives.h>

#include <array>

namespace {

constexpr std::size_t blocks_per_frame = 2 + drop_count; // ground, box, drops
constexpr std::size_t vertices_per_block = 6;            // two triangles

struct block_list {
    std::array<ALLEGRO_VERTEX, blocks_per_frame * vertices_per_block> vertices;
    std::size_t used = 0;
};

// Every shape of the game is a thick outline around a small or empty
// rectangle, which leaves no hole: it shows as a solid block reaching half the
// thickness beyond each edge. Filling those blocks, all in one call, gives the
// same pixels for far less rasterising work (a test compares both ways pixel
// for pixel), so the outlines are described here and drawn as filled blocks.
void add_solid_outline(block_list& list, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                       std::int32_t y2, rgb colour, std::int32_t thickness) {
    const float half = static_cast<float>(thickness) / 2.0f;
    const float left = static_cast<float>(x1) - half;
    const float top = static_cast<float>(y1) - half;
    const float right = static_cast<float>(x2) + half;
    const float bottom = static_cast<float>(y2) + half;
    const ALLEGRO_COLOR c = to_colour(colour);
    const ALLEGRO_VERTEX corners[vertices_per_block] = {
        {left, top, 0, 0, 0, c}, {right, top, 0, 0, 0, c},    {right, bottom, 0, 0, 0, c},
        {left, top, 0, 0, 0, c}, {right, bottom, 0, 0, 0, c}, {left, bottom, 0, 0, 0, c},
    };
    for (const ALLEGRO_VERTEX& v : corners) {
        list.vertices[list.used++] = v;
    }
}

} // namespace

void draw_shapes(const game_state& state) {
    block_list list;

    // A zero-height rectangle along the bottom edge: its 90-pixel outline is
    // a band from y 555 down past the bottom of the display.
    add_solid_outline(list, -5, display_height, display_width + 10, display_height, ground_green,
                      90);

    // The box stands on the ground band: 505 to 555 for player_y 510.
    add_solid_outline(list, state.player_x, state.player_y, state.player_x + 10,
                      state.player_y + 40, player_red, 10);

    // Drops last, so they cover the box and the ground.
    for (const rain_drop& drop : state.drops) {
        add_solid_outline(list, drop.x, drop.y, drop.x, drop.y, drop_blue, 10);
    }

    al_draw_prim(list.vertices.data(), nullptr, nullptr, 0, static_cast<int>(list.used),
                 ALLEGRO_PRIM_TRIANGLE_LIST);
}

void draw_score_line(const game_state& state, ALLEGRO_FONT* font) {
    al_draw_textf(font, to_colour(title_red), score_label.x, score_label.y, ALLEGRO_ALIGN_RIGHT,
                  "%s%d", score_label.text, static_cast<int>(state.score));
    al_draw_textf(font, to_colour(title_red), level_label.x, level_label.y, ALLEGRO_ALIGN_RIGHT,
                  "%s%d", level_label.text, static_cast<int>(state.level));
}

void draw_frame(const game_state& state, ALLEGRO_FONT* font) {
    draw_shapes(state);
    al_flip_display();
    // The score line goes onto the cleared buffer after the flip, so it is
    // shown with the next frame, under that frame's shapes.
    al_clear_to_color(to_colour(background_black));
    draw_score_line(state, font);
}
