// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// The title card and the READY? / SET / GO! countdown.
#pragma once

#include <allegro5/allegro_font.h>

// Called by start-up once, right after the font is loaded and before the
// keyboard, the timer and the event queue exist. Runs blind for about 11
// seconds (plain sleeps, nothing polled) and leaves the back buffer cleared
// but not flipped: the first game frame is drawn onto it.
void run_intro(ALLEGRO_FONT* font);
