// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

#include "shell/platform.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Xlib calls this on the thread that found the connection broken, which is
// often the library's own event thread. Xlib's default handler calls exit(),
// whose atexit work then waits for that very thread; _exit skips it.
[[noreturn]] int on_display_lost(Display*) {
    static constexpr char line[] = "lost the connection to the display!\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
    _exit(1);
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

void end_at_once_if_the_display_is_lost() {
    XSetIOErrorHandler(on_display_lost);
}

// A terminal stays open after the game ends, so the line stays readable.
void keep_start_up_error_readable() {}
