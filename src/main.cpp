// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// Dunmarrow: steer the red box, dodge the blue drops.
#include "shell/main_loop.h"
#include "shell/platform.h"
#include "shell/start_up.h"

int main() {
    guard_standard_streams();
    let_the_box_reach_the_display();
    std::optional<started_game> game = start_up();
    if (!game) {
        keep_start_up_error_readable();
        return -1;
    }
    run_main_loop(game->handles.queue, game->handles.font, game->handles.focus, game->state);
    shut_down(game->handles);
    return 0;
}
