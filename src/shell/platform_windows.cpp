#include "shell/platform.h"

// A Windows console program is started with its console's standard handles,
// and there is no X server whose loss could hang it: nothing to do here.
void guard_standard_streams() {}

void end_at_once_if_the_display_is_lost() {}
