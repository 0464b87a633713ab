// SPDX-FileCopyrightText: 2027 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// The font is the one file the game reads, and a damaged one must be refused
// rather than crash the game.
#pragma once

// Called by start_up once the library is installed, before it loads the
// font; the font fuzzer calls it the same way. True when every glyph the
// game could draw (each printable ASCII character, and the one that stands
// in for a missing character), rendered at the given size as the TTF addon
// renders it, fits the smallest page of the addon's glyph cache. The addon
// places a glyph wider or taller than the page it is filling on that page
// all the same and writes past its edge (Allegro 5.2.8 does), so a font
// with such a glyph, which only damage makes, is refused as one that does
// not load.
bool glyphs_fit_the_glyph_cache(const char* path, int size);
