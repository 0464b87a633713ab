// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

#include "shell/platform.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace {

// Xlib calls this on the thread that found the connection broken, which is
// often the library's own event thread. Xlib's default handler calls exit(),
// whose atexit work then waits for that very thread; _exit skips it.
[[noreturn]] int on_display_lost(Display*) {
    static constexpr char line[] = "lost the connection to the display!\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
    _exit(1);
}

// Whether a GDK_BACKEND list lets GDK take X11: it names x11, or any
// backend ("*"). The box's GTK is held to X11 (it is made transient for
// the game's window through X11), and GTK skips every backend of the list
// that is not allowed, so a list without either leaves it no display at
// all and the box never shows.
bool allows_x11(std::string_view backends) {
    while (!backends.empty()) {
        const std::size_t comma = backends.find(',');
        const std::string_view backend = backends.substr(0, comma);
        if (backend == "x11" || backend == "*") {
            return true;
        }
        backends.remove_prefix(comma == std::string_view::npos ? backends.size() : comma + 1);
    }
    return false;
}

} // namespace

void guard_standard_streams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // The lowest free descriptor is the one just found closed.
            [[maybe_unused]] const int opened =
                open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        }
    }
}

// Some Wayland set-ups (sway's, Hyprland's) export GDK_BACKEND=wayland
// for every program. setenv is safe only while no other thread reads the
// environment, which is why main does this before the library starts.
void let_the_box_reach_the_display() {
    const char* backends = std::getenv("GDK_BACKEND");
    if (backends != nullptr && !allows_x11(backends)) {
        setenv("GDK_BACKEND", "x11", 1);
    }
}

void end_at_once_if_the_display_is_lost() {
    XSetIOErrorHandler(on_display_lost);
}

// A terminal stays open after the game ends, so the line stays readable.
void keep_start_up_error_readable() {}
