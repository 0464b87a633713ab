// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// Preloaded into the game by measure_process.py: writes the monotonic clock
// reading at which the first al_flip_display returns (the title card is then
// on screen) to the file named by DUNMARROW_FIRST_FLIP_LOG. Every flip goes
// through to the library unchanged.
#include <allegro5/allegro.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>

extern "C" void al_flip_display(void) {
    static bool logged = false;
    reinterpret_cast<decltype(&al_flip_display)>(dlsym(RTLD_NEXT, "al_flip_display"))();
    if (logged) {
        return;
    }
    logged = true;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (const char* path = std::getenv("DUNMARROW_FIRST_FLIP_LOG")) {
        if (FILE* log = std::fopen(path, "w")) {
            std::fprintf(log, "%lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
            std::fclose(log);
        }
    }
}
