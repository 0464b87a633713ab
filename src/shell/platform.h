// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// The few things the game needs from the system beyond what the library
// hides. Each system has its own file behind this header: platform_x11.cpp
// on Linux and platform_windows.cpp on Windows, with what the two desktops
// do alike in platform_desktop.cpp, and platform_web.cpp in the browser.
// Nothing else in the game knows which one it runs on.
#pragma once

#include <allegro5/allegro.h>

// Called by main first, before the library is touched. Any of standard
// input, output and error that was closed is opened again onto the null
// device, so the library never gets those descriptors for its own files or
// sockets and an error line can never land in one of them.
void guard_standard_streams();

// Called by main next, while the game is still one thread. The game-over
// box is drawn by a toolkit that reads its environment when the box is
// first shown; where a setting there would keep the box from the window
// system the game itself is on, this changes it for the game alone.
void let_the_box_reach_the_display();

// Called by start_up right after the library is installed. If the
// connection to the window system breaks (the X server goes away, or the
// game's client is killed from outside), the game writes one line to
// standard error and ends at once with status 1, instead of hanging in the
// library's exit handlers.
void end_at_once_if_the_display_is_lost();

// Called by start_up just before it makes the display. Where the system's
// GL would be drawn in software anyway, or where there is none, this asks
// the library for a display that draws in memory: the same picture, drawn
// by the library's own routines, for far less.
void choose_how_to_draw();

// Called by start_up right after the keyboard is installed, before its
// events reach the queue. Makes the keyboard behave as it does on the
// desktop where the library would not: keys pressed and let go during the
// intro are not seen, and when the game loses the focus held keys are
// forgotten, never released (a made-up release of a held Escape would end
// the game).
void prepare_keyboard();

// The window system's word on the game window's focus, where the library
// passes on only some of it. On X11 it reports a plain change of focus
// alone: a window manager that moves the focus while it holds the
// keyboard (the Alt+Tab switchers of marco and mutter) takes it from the
// game unreported, and a key let go meanwhile would stay held.
struct focus_watch;

// Called by start_up once the keyboard is prepared. Returns nullptr where
// the library reports every loss of focus itself (Windows, the web), or
// where the watch cannot be had: the game then plays as the library has it.
focus_watch* watch_focus(ALLEGRO_DISPLAY* display);

// Called by the main loop on every tick, before the keyboard is read:
// whether the game window has lost the focus since the last call, however
// it lost it. It never waits on the window system. False for nullptr.
bool focus_left(focus_watch* watch);

// Called by shut_down, and by start_up when it fails, before the display
// is destroyed. Accepts nullptr.
void stop_watching_focus(focus_watch* watch);

// Called by start_up last, with the queue the timer posts into. Starts the
// game timer so that its first tick comes one period from now.
void start_game_timer(ALLEGRO_TIMER* timer, ALLEGRO_EVENT_QUEUE* queue);

// Called by shut_down once the timer is stopped. Shows the game-over box,
// owned by the game window and modal for it (the focus given to that window
// goes on to the box), and returns when the player has dismissed it.
void show_game_over_box(ALLEGRO_DISPLAY* display, const char* title, const char* heading,
                        const char* text);

// Called by main when start-up has failed, after the error line is written.
// On Windows a double-clicked console program's console closes the moment
// it ends, taking the line with it; when the console is the game's own and
// its input is that console, this says so on one more line and waits for a
// key. Started from a prompt, a script or with its input redirected, it
// returns at once, as it does everywhere else.
void keep_start_up_error_readable();
