// SPDX-FileCopyrightText: 2027 the Dunmarrow developers
// SPDX-License-Identifier: MIT

#include "shell/font_check.h"

#include <allegro5/allegro.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>

namespace {

// The TTF addon's smallest cache page, as its configuration may set it.
int smallest_cache_page() {
    const char* set = al_get_config_value(al_get_system_config(), "ttf", "min_page_size");
    const int size = set != nullptr ? std::atoi(set) : 0;
    return size > 0 ? size : 256;
}

// The addon keeps a 2-pixel border around each glyph and rounds its place
// up to 4 pixels.
bool fits(unsigned int pixels, int page) {
    return ((pixels + 4 + 3) & ~3u) <= static_cast<unsigned int>(page);
}

bool glyph_fits(FT_Face face, FT_UInt index, int page) {
    // The addon goes on with whatever the slot holds when a glyph fails to
    // load, so the slot is measured either way.
    FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP);
    return fits(face->glyph->bitmap.width, page) && fits(face->glyph->bitmap.rows, page);
}

} // namespace

bool glyphs_fit_the_glyph_cache(const char* path, int size) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        return false;
    }
    FT_Face face = nullptr;
    bool fit = FT_New_Face(library, path, 0, &face) == 0;
    if (fit) {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
        const int page = smallest_cache_page();
        fit = glyph_fits(face, 0, page);
        for (FT_ULong c = ' '; fit && c <= '~'; ++c) {
            fit = glyph_fits(face, FT_Get_Char_Index(face, c), page);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return fit;
}
