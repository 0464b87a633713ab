// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

#include "shell/platform.h"

#include <allegro5/allegro_native_dialog.h>
#include <windows.h>

#include <cstdio>

namespace {

// Whether the game is alone on its console (the console was made for it, as
// when Explorer starts it) and reads its input from that console.
bool owns_an_interactive_console(HANDLE input) {
    DWORD processes[2];
    DWORD mode;
    return GetConsoleProcessList(processes, 2) == 1 && input != nullptr &&
           input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode);
}

} // namespace

// A Windows console program is started with its console's standard handles,
// and there is no X server whose loss could hang it: nothing to do here.
void guard_standard_streams() {}

// The box is the system's own, with nothing in the environment to choose.
void let_the_box_reach_the_display() {}

void end_at_once_if_the_display_is_lost() {}

void keep_start_up_error_readable() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (!owns_an_interactive_console(input)) {
        return;
    }
    std::fputs("press any key to close this window\n", stderr);
    // Only a key pressed from now on counts, not one typed while loading.
    FlushConsoleInputBuffer(input);
    INPUT_RECORD record;
    DWORD read = 0;
    while (ReadConsoleInputW(input, &record, 1, &read) && read == 1) {
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
            return;
        }
    }
}

// The box is the system's message box, owned by the game's window: Windows
// keeps it over that window and gives it the focus whenever the window is
// given it.
void show_game_over_box(ALLEGRO_DISPLAY* display, const char* title, const char* heading,
                        const char* text) {
    // Started only now, so that nothing before the box changes.
    al_init_native_dialog_addon();
    // A plain box with one button; which way it was dismissed does not matter.
    al_show_native_message_box(display, title, heading, text, nullptr, 0);
}

// The library reports every loss of the focus here: nothing to add.
focus_watch* watch_focus(ALLEGRO_DISPLAY*) {
    return nullptr;
}

bool focus_left(focus_watch*) {
    return false;
}

void stop_watching_focus(focus_watch*) {}
