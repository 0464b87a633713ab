// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// The game's colours as plain components; each is turned into an
// ALLEGRO_COLOR right where it is drawn.
#pragma once

#include <allegro5/allegro.h>

struct rgb {
    unsigned char r;
    unsigned char g;
    unsigned char b;
};

inline constexpr rgb title_red{225, 0, 0}; // every piece of text
inline constexpr rgb ground_green{0, 255, 0};
inline constexpr rgb player_red{255, 0, 0};
inline constexpr rgb drop_blue{0, 0, 255};
inline constexpr rgb background_black{0, 0, 0};

inline ALLEGRO_COLOR to_colour(rgb c) {
    return al_map_rgb(c.r, c.g, c.b);
}
