// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// Preloaded into the game by the tests that do not look at the intro. Each
// of the intro's rests (the scene's, on the title card and on each countdown
// word) lasts only until the file DUNMARROW_INTRO_LET_GO names exists: the test
// makes it once whatever must be set up before the first tick is. Every
// other call, and every rest of another length, goes to the library as it
// is, so play and its timer start after the intro as ever.
#include "presentation/scene.h"

#include <allegro5/allegro.h>

#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

extern "C" void al_rest(double seconds) {
    static const auto library_rest =
        reinterpret_cast<void (*)(double)>(dlsym(RTLD_NEXT, "al_rest"));
    const char* let_go = std::getenv("DUNMARROW_INTRO_LET_GO");
    if (let_go != nullptr && (seconds == title_card_rest || seconds == countdown_word_rest)) {
        while (access(let_go, F_OK) != 0) {
            library_rest(0.005);
        }
        return;
    }
    library_rest(seconds);
}
