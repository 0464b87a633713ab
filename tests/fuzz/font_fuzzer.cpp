// SPDX-FileCopyrightText: 2027 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// A libFuzzer target for the one file the game reads: its font. Each input
// is loaded as the game loads Advert-Regular.ttf (same size and flags),
// then every printable ASCII character is drawn and measured, which covers
// every text and digit the game draws. A damaged font must either fail to
// load or draw; a crash, a hang or a sanitizer report is a fault.
// Built and run by scripts/fuzz-font.

#include "shell/start_up.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_memfile.h>
#include <allegro5/allegro_ttf.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The library and a memory bitmap to draw on, made once for the process.
ALLEGRO_BITMAP* set_up() {
    if (!al_init() || !al_init_font_addon() || !al_init_ttf_addon()) {
        std::abort();
    }
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    ALLEGRO_BITMAP* target = al_create_bitmap(800, 600);
    if (target == nullptr) {
        std::abort();
    }
    al_set_target_bitmap(target);
    return target;
}

std::string every_printable_character() {
    std::string text;
    for (char c = ' '; c <= '~'; ++c) {
        text += c;
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // libFuzzer's entry point carries no state of its own.
    static ALLEGRO_BITMAP* const target = set_up();
    static const std::string text = every_printable_character();
    (void)target;

    // A memory file cannot be empty; the game's empty file fails at
    // FreeType's first read, as any too-short one does.
    if (size == 0) {
        return 0;
    }
    ALLEGRO_FILE* file =
        al_open_memfile(const_cast<std::uint8_t*>(data), static_cast<std::int64_t>(size), "r");
    if (file == nullptr) {
        return 0;
    }
    // The font owns the file from here on: FreeType closes it when the face
    // cannot be opened, and the font when it is destroyed.
    ALLEGRO_FONT* font = al_load_ttf_font_f(file, font_file, font_size, font_flags);
    if (font == nullptr) {
        return 0;
    }
    al_draw_text(font, al_map_rgb(255, 0, 0), 0, 0, 0, text.c_str());
    int x, y, w, h;
    al_get_text_dimensions(font, text.c_str(), &x, &y, &w, &h);
    al_get_font_line_height(font);
    al_destroy_font(font);
    return 0;
}
