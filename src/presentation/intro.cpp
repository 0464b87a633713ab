// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

#include "presentation/intro.h"

#include "presentation/colours.h"
#include "presentation/scene.h"

namespace {

void draw_text(ALLEGRO_FONT* font, const placed_text& t) {
    al_draw_text(font, to_colour(title_red), t.x, t.y, ALLEGRO_ALIGN_RIGHT, t.text);
}

void clear_screen() {
    al_clear_to_color(to_colour(background_black));
}

} // namespace

// Each screen is shown for its rest with a plain sleep: nothing is polled
// and no event is looked at meanwhile. The flips and rests stay here, in
// the one function start_up calls, rather than in a helper: on the web
// every function on a wait's path is named to ASYNCIFY (CMakeLists.txt),
// and this one is folded into main.
void run_intro(ALLEGRO_FONT* font) {
    // The title card goes onto the new display's buffer as it is, uncleared.
    for (const placed_text& line : title_card) {
        draw_text(font, line);
    }
    al_flip_display();
    al_rest(title_card_rest);

    for (const placed_text& word : countdown) {
        clear_screen();
        draw_text(font, word);
        al_flip_display();
        al_rest(countdown_word_rest);
    }

    clear_screen();
}
