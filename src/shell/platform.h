// The few things the game needs from the operating system beyond the
// library. Each system has its own file behind this header (platform_x11.cpp
// on Linux, platform_windows.cpp on Windows); nothing else in the game knows
// which one it runs on.
#pragma once

// Called by main first, before the library is touched. Any of standard
// input, output and error that was closed is opened again onto the null
// device, so the library never gets those descriptors for its own files or
// sockets and an error line can never land in one of them.
void guard_standard_streams();

// Called by start_up right after the library is installed. If the
// connection to the window system breaks (the X server goes away, or the
// game's client is killed from outside), the game writes one line to
// standard error and ends at once with status 1, instead of hanging in the
// library's exit handlers.
void end_at_once_if_the_display_is_lost();

// Called by main when start-up has failed, after the error line is written.
// On Windows a double-clicked console program's console closes the moment
// it ends, taking the line with it; when the console is the game's own and
// its input is that console, this says so on one more line and waits for a
// key. Started from a prompt, a script or with its input redirected, it
// returns at once, as it does everywhere else.
void keep_start_up_error_readable();
