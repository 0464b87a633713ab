// SPDX-FileCopyrightText: 2027 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// How the game's font is loaded, written once: by start_up, and the same
// way by the tests, the font fuzzer and the benchmarks.
#pragma once

#include "presentation/scene.h"

#include <allegro5/allegro_font.h>
#include <allegro5/allegro_ttf.h>

// Kerning off: each glyph lands where its advance puts it.
inline constexpr int font_flags = ALLEGRO_TTF_NO_KERNING;

inline ALLEGRO_FONT* load_game_font(const char* path) {
    return al_load_font(path, font_size, font_flags);
}
