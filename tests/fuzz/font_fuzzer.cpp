// SPDX-FileCopyrightText: 2027 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// A libFuzzer target for the one file the game reads: its font. Each input
// is written to a file and taken as the game takes Advert-Regular.ttf: its
// glyphs checked against the glyph cache, then loaded as the game loads it
// (presentation/font.h); then every printable ASCII character is drawn and
// measured, which covers every text and digit the game draws. A damaged
// font must either be refused or draw; a crash, a hang or a sanitizer
// report is a fault. Built and run by scripts/fuzz-font.

#include "presentation/font.h"
#include "shell/font_check.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_ttf.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

// The library and a memory bitmap to draw on, made once for the process;
// returns the file each input is written to.
std::string set_up() {
    if (!al_init() || !al_init_font_addon() || !al_init_ttf_addon()) {
        std::abort();
    }
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    ALLEGRO_BITMAP* target = al_create_bitmap(800, 600);
    if (target == nullptr) {
        std::abort();
    }
    al_set_target_bitmap(target);
    // A file of this process's own: FreeType maps the file it opens, and one
    // rewritten by another fuzzer meanwhile would fault the mapping.
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr ? folder : "/tmp") + "/font-fuzzer-" +
           std::to_string(getpid()) + ".ttf";
}

bool write_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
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
    static const std::string path = set_up();
    static const std::string text = every_printable_character();

    if (!write_file(path, data, size)) {
        std::abort();
    }
    if (!glyphs_fit_the_glyph_cache(path.c_str(), font_size)) {
        return 0;
    }
    ALLEGRO_FONT* font = load_game_font(path.c_str());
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
