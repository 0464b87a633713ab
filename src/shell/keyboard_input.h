#pragma once

#include "rules/tick_rules.h"

// Called by the main loop on every timer tick. Takes a snapshot of the
// keyboard: Right is asked first and Left only when Right is not held.
tick_input read_tick_input();
