// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

#pragma once

#include "rules/tick_rules.h"

// Called by the main loop on every timer tick. Takes a snapshot of the
// keyboard: Right is asked first and Left only when Right is not held.
tick_input read_tick_input();

// Called by the main loop when the game window loses the focus. A key let go
// in another window never reaches us, so the library would go on seeing it
// held; this makes every key count as up until it is pressed again here.
void forget_held_keys();
