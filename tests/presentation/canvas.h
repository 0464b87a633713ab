// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// Off-screen drawing for the picture tests: a memory bitmap the size of the
// display, and its pixels read back as plain components.
#pragma once

#include "presentation/colours.h"
#include "rules/game_state.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>

#include <functional>
#include <vector>

struct pixel {
    unsigned char r, g, b;
    bool operator==(const pixel&) const = default;
};

inline bool same(pixel p, rgb c) {
    return p.r == c.r && p.g == c.g && p.b == c.b;
}

struct picture {
    int width = 0;
    int height = 0;
    std::vector<pixel> pixels;

    pixel at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y * width + x)];
    }
};

// Draws with `draw` onto a fresh black memory bitmap and reads it back.
inline picture draw_off_screen(const std::function<void()>& draw) {
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    ALLEGRO_BITMAP* bitmap = al_create_bitmap(display_width, display_height);
    ALLEGRO_BITMAP* previous = al_get_target_bitmap();
    al_set_target_bitmap(bitmap);
    al_clear_to_color(al_map_rgb(0, 0, 0));
    draw();

    picture p{display_width, display_height, {}};
    p.pixels.reserve(static_cast<std::size_t>(p.width * p.height));
    al_lock_bitmap(bitmap, ALLEGRO_PIXEL_FORMAT_ANY, ALLEGRO_LOCK_READONLY);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            pixel px{};
            al_unmap_rgb(al_get_pixel(bitmap, x, y), &px.r, &px.g, &px.b);
            p.pixels.push_back(px);
        }
    }
    al_unlock_bitmap(bitmap);
    al_set_target_bitmap(previous);
    al_destroy_bitmap(bitmap);
    return p;
}

struct box {
    int left, top, right, bottom; // inclusive pixel bounds; left > right when empty
};

// The smallest box holding every pixel that `wanted` accepts within `area`.
inline box bounds_of(const picture& p, const std::function<bool(pixel)>& wanted, box area) {
    box found{area.right + 1, area.bottom + 1, area.left - 1, area.top - 1};
    for (int y = area.top; y <= area.bottom; ++y) {
        for (int x = area.left; x <= area.right; ++x) {
            if (wanted(p.at(x, y))) {
                found.left = std::min(found.left, x);
                found.right = std::max(found.right, x);
                found.top = std::min(found.top, y);
                found.bottom = std::max(found.bottom, y);
            }
        }
    }
    return found;
}

inline box whole(const picture& p) {
    return {0, 0, p.width - 1, p.height - 1};
}
