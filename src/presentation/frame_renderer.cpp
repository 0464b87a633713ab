#include "presentation/frame_renderer.h"

#include "presentation/colours.h"

#include <allegro5/allegro_primitives.h>

namespace {

// Every shape of the game is a thick outline around a small or empty
// rectangle, which leaves no hole: it shows as a solid block reaching half the
// thickness beyond each edge. Filling that block gives the same pixels for
// far less rasterising work (a test compares both ways pixel for pixel), so
// the outline is described here and drawn filled.
void draw_solid_outline(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                        rgb colour, std::int32_t thickness) {
    const float half = static_cast<float>(thickness) / 2.0f;
    al_draw_filled_rectangle(static_cast<float>(x1) - half, static_cast<float>(y1) - half,
                             static_cast<float>(x2) + half, static_cast<float>(y2) + half,
                             to_colour(colour));
}

} // namespace

void draw_shapes(const game_state& state) {
    // A zero-height rectangle along the bottom edge: its 90-pixel outline is
    // a band from y 555 down past the bottom of the display.
    draw_solid_outline(-5, display_height, display_width + 10, display_height, ground_green, 90);

    // The box stands on the ground band: 505 to 555 for player_y 510.
    draw_solid_outline(state.player_x, state.player_y, state.player_x + 10, state.player_y + 40,
                       player_red, 10);

    // Drops last, so they cover the box and the ground.
    for (const rain_drop& drop : state.drops) {
        draw_solid_outline(drop.x, drop.y, drop.x, drop.y, drop_blue, 10);
    }
}

void draw_score_line(const game_state& state, ALLEGRO_FONT* font) {
    al_draw_textf(font, to_colour(title_red), 215, 30, ALLEGRO_ALIGN_RIGHT, "Score : %d",
                  static_cast<int>(state.score));
    al_draw_textf(font, to_colour(title_red), 700, 30, ALLEGRO_ALIGN_RIGHT, "Level : %d",
                  static_cast<int>(state.level));
}

void draw_frame(const game_state& state, ALLEGRO_FONT* font) {
    draw_shapes(state);
    al_flip_display();
    // The score line goes onto the cleared buffer after the flip, so it is
    // shown with the next frame, under that frame's shapes.
    al_clear_to_color(to_colour(background_black));
    draw_score_line(state, font);
}
