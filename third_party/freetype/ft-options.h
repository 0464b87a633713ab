// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

/* FreeType's options for the Windows and web builds: its own (the
 * ftoption.h its CMake build writes, with Debian's patches), less what the
 * game's one TrueType file never needs. The bytecode interpreter stays, so
 * glyphs render as they do with the whole library.
 */
#ifndef DUNMARROW_FREETYPE_OPTIONS_H
#define DUNMARROW_FREETYPE_OPTIONS_H

#include <freetype/config/ftoption.h>

/* No compressed fonts. */
#undef FT_CONFIG_OPTION_USE_LZW
#undef FT_CONFIG_OPTION_USE_ZLIB

/* No PostScript glyph names, nor the list that maps them to Unicode. */
#undef FT_CONFIG_OPTION_POSTSCRIPT_NAMES
#undef FT_CONFIG_OPTION_ADOBE_GLYPH_LIST
#undef TT_CONFIG_OPTION_POSTSCRIPT_NAMES

/* No Mac resource forks (the second follows from the first). */
#undef FT_CONFIG_OPTION_MAC_FONTS
#undef FT_CONFIG_OPTION_GUESSING_EMBEDDED_RFORK

/* Outlines only: no embedded bitmaps, colour layers or SVG glyphs
 * (TT_SUPPORT_COLRV1 follows from the colour layers).
 */
#undef FT_CONFIG_OPTION_SVG
#undef TT_CONFIG_OPTION_EMBEDDED_BITMAPS
#undef TT_CONFIG_OPTION_COLOR_LAYERS
#undef TT_SUPPORT_COLRV1

/* No variable fonts, no BDF properties. */
#undef TT_CONFIG_OPTION_GX_VAR_SUPPORT
#undef TT_CONFIG_OPTION_BDF

#endif
