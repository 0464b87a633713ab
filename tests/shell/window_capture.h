// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

#pragma once

#include <allegro5/allegro.h>

#include <vector>

// What the X server shows in the display's window right now, as packed RGB
// rows; empty if it could not be read. Kept apart from the tests because the
// X11 headers define macros (None, Bool) that clash with GoogleTest.
std::vector<unsigned char> window_pixels(ALLEGRO_DISPLAY* display);
