// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

#include "shell/platform.h"

#include <X11/Xlib.h>
#include <allegro5/allegro_native_dialog.h>
#include <allegro5/allegro_x.h>
#include <fcntl.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <string_view>

namespace {

// Xlib calls this on the thread that found the connection broken, which is
// often the library's own event thread. Xlib's default handler calls exit(),
// whose atexit work then waits for that very thread; _exit skips it. With
// the box up, the box's thread finds its own connection broken too: the
// first thread says it and ends the game, and any other waits for that.
[[noreturn]] int on_display_lost(Display*) {
    static std::atomic_flag said; // clear until set
    if (!said.test_and_set()) {
        static constexpr char line[] = "lost the connection to the display!\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
        _exit(1);
    }
    for (;;) {
        pause();
    }
}

// The library makes its window on one connection and draws into it on
// another. Taken from the game (its client killed), the window goes with
// the first connection, and the drawing one's next request about it can
// fail before the broken connection is noticed: for the game that is its
// display lost, said as such. Any other error is Xlib's to report, as it
// would be without this handler. (GTK puts its own in place only while it
// traps errors of its own.)
int on_request_failed(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        on_display_lost(display);
    }
    // Xlib's own handler is put back for a moment, to learn where it is.
    const XErrorHandler game = XSetErrorHandler(nullptr);
    const XErrorHandler xlib = XSetErrorHandler(game);
    return xlib(display, error);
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

// Runs on the dialog addon's GTK thread as a widget is about to show. The
// box is made modal for the game's window, so that every window manager
// hands the focus on to it whenever it gives the game's window the focus:
// Alt+Tab back to the game, or a click on its window, reaches the box, as
// for any program's modal box. Left as it is, the box is only transient
// for the game's window, and some (xfwm4) give that window the focus
// instead, where Return does nothing.
gboolean modal_when_shown(GSignalInvocationHint*, guint, const GValue* params, gpointer) {
    gpointer widget = g_value_get_object(&params[0]);
    if (GTK_IS_WINDOW(widget)) {
        gtk_window_set_modal(GTK_WINDOW(widget), TRUE);
    }
    return TRUE; // and for every window after it
}

} // namespace

// A connection of the game's own, on which it hears the game window's focus
// events as the X server sends them, whatever their mode. The library
// drops every one that comes while a client holds the keyboard, and
// those are the ones a window manager's switcher makes.
struct focus_watch {
    Display* connection;
};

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
    XSetErrorHandler(on_request_failed);
    XSetIOErrorHandler(on_display_lost);
}

focus_watch* watch_focus(ALLEGRO_DISPLAY* display) {
    // The same server the library opened, as it does, from DISPLAY.
    Display* connection = XOpenDisplay(nullptr);
    if (connection == nullptr) {
        return nullptr;
    }
    auto* watch = new (std::nothrow) focus_watch{connection};
    if (watch == nullptr) {
        XCloseDisplay(connection);
        return nullptr;
    }
    // Any client may hear a window's focus changes; the library's own
    // selection of events on its window is left as it is.
    XSelectInput(connection, al_get_x_window_id(display), FocusChangeMask);
    XFlush(connection);
    return watch;
}

bool focus_left(focus_watch* watch) {
    if (watch == nullptr) {
        return false;
    }
    bool left = false;
    // XPending reads what has arrived without waiting for more.
    while (XPending(watch->connection) > 0) {
        XEvent event;
        XNextEvent(watch->connection, &event);
        // The focus going to a window inside the game's own is not a loss;
        // every other FocusOut is, grab or no grab.
        if (event.type == FocusOut && event.xfocus.detail != NotifyInferior) {
            left = true;
        }
    }
    return left;
}

void stop_watching_focus(focus_watch* watch) {
    if (watch != nullptr) {
        XCloseDisplay(watch->connection);
        delete watch;
    }
}

// A terminal stays open after the game ends, so the line stays readable.
void keep_start_up_error_readable() {}

void show_game_over_box(ALLEGRO_DISPLAY* display, const char* title, const char* heading,
                        const char* text) {
    // Started only now, so that nothing before the box changes. It holds
    // GTK to its X11 backend: the box is made transient for the game's
    // window through X11 calls, and GTK left to itself picks Wayland in a
    // Wayland session (GNOME's, KDE's), where that crashes.
    if (al_init_native_dialog_addon()) {
        // GTK is ready and its thread not yet started: the one time the
        // hook can be added from here.
        g_signal_add_emission_hook(g_signal_lookup("show", GTK_TYPE_WIDGET), 0, modal_when_shown,
                                   nullptr, nullptr);
        // GTK's start put its own handler in place of the game's, and
        // it ends the process without a word.
        XSetIOErrorHandler(on_display_lost);
    }
    // A plain box with one button; which way it was dismissed does not matter.
    al_show_native_message_box(display, title, heading, text, nullptr, 0);
}
