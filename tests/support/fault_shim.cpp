// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// Preloaded into the game to make one library call fail, so the start-up
// failure paths run in the real binary. DUNMARROW_FAIL names the call;
// every other call goes through to the library unchanged.
#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {

// The variable is read anew on each call and must match the whole name, case included; when it is
// unset, no call fails.
bool should_fail(const char* call) {
    const char* chosen = std::getenv("DUNMARROW_FAIL");
    return chosen != nullptr && std::strcmp(chosen, call) == 0;
}

// RTLD_NEXT searches the objects loaded after this one, so a wrapper reaches Allegro's function
// instead of calling itself. dlsym returns an untyped pointer, so each wrapper passes its own type
// through decltype.
template <typename function> function real(const char* call) {
    return reinterpret_cast<function>(dlsym(RTLD_NEXT, call));
}

} // namespace

extern "C" {

// Allegro's al_init() is a macro that calls this function, so this is the symbol to wrap. C
// linkage keeps the name unmangled, as the dynamic linker must find it.
bool al_install_system(int version, int (*atexit_ptr)(void (*)(void))) {
    if (should_fail("al_install_system")) {
        return false;
    }
    return real<decltype(&al_install_system)>("al_install_system")(version, atexit_ptr);
}

ALLEGRO_DISPLAY* al_create_display(int w, int h) {
    if (should_fail("al_create_display")) {
        // Null is how Allegro itself reports a failure here; the library is never entered, so no
        // window is opened.
        return nullptr;
    }
    return real<decltype(&al_create_display)>("al_create_display")(w, h);
}

bool al_init_ttf_addon(void) {
    if (should_fail("al_init_ttf_addon")) {
        return false;
    }
    return real<decltype(&al_init_ttf_addon)>("al_init_ttf_addon")();
}

ALLEGRO_FONT* al_load_font(const char* filename, int size, int flags) {
    if (should_fail("al_load_font")) {
        return nullptr;
    }
    return real<decltype(&al_load_font)>("al_load_font")(filename, size, flags);
}

bool al_init_primitives_addon(void) {
    if (should_fail("al_init_primitives_addon")) {
        return false;
    }
    return real<decltype(&al_init_primitives_addon)>("al_init_primitives_addon")();
}

bool al_install_keyboard(void) {
    if (should_fail("al_install_keyboard")) {
        return false;
    }
    return real<decltype(&al_install_keyboard)>("al_install_keyboard")();
}

ALLEGRO_TIMER* al_create_timer(double speed_secs) {
    if (should_fail("al_create_timer")) {
        return nullptr;
    }
    return real<decltype(&al_create_timer)>("al_create_timer")(speed_secs);
}

// As in the other wrappers, the name given to real() must be this function's own, since the cast
// hides a mismatch from the compiler.
ALLEGRO_EVENT_QUEUE* al_create_event_queue(void) {
    if (should_fail("al_create_event_queue")) {
        return nullptr;
    }
    return real<decltype(&al_create_event_queue)>("al_create_event_queue")();
}
}
