// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

#include "presentation/intro.h"

#include "presentation/colours.h"

#include <array>

namespace {

struct placed_text {
    float x; // where the text ends: every text is right-aligned
    float y;
    const char* text;
};

// Each title line begins with two spaces.
constexpr std::array title_card{
    placed_text{700, 200, "  Brellic : Dunmarrow"},
    placed_text{560, 300, "  By Harrowleaf"},
    placed_text{450, 400, "  2013"},
};

constexpr std::array countdown{
    placed_text{480, 200, "READY?"},
    placed_text{465, 200, "SET"},
    placed_text{464, 200, "GO!"},
};

void draw_text(ALLEGRO_FONT* font, const placed_text& t) {
    al_draw_text(font, to_colour(title_red), t.x, t.y, ALLEGRO_ALIGN_RIGHT, t.text);
}

void clear_screen() {
    al_clear_to_color(to_colour(background_black));
}

// A plain sleep: nothing is polled and no event is looked at meanwhile.
void show_for(double seconds) {
    al_flip_display();
    al_rest(seconds);
}

} // namespace

void run_intro(ALLEGRO_FONT* font) {
    // The title card goes onto the new display's buffer as it is, uncleared.
    for (const placed_text& line : title_card) {
        draw_text(font, line);
    }
    show_for(5.0);

    for (const placed_text& word : countdown) {
        clear_screen();
        draw_text(font, word);
        show_for(2.0);
    }

    clear_screen();
}
