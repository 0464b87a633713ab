// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// al_clear_keyboard_state is declared only for the library's unstable API.
// Ask for it here alone: the file that installs the library must not, since
// with the unstable bit in its version value the library accepts only the
// exact release it was built against.
#define ALLEGRO_UNSTABLE

#include "shell/keyboard_input.h"

#include <allegro5/allegro.h>

tick_input read_tick_input() {
    ALLEGRO_KEYBOARD_STATE keys;
    al_get_keyboard_state(&keys);
    tick_input input{.right_held = al_key_down(&keys, ALLEGRO_KEY_RIGHT), .left_held = false};
    if (!input.right_held) {
        input.left_held = al_key_down(&keys, ALLEGRO_KEY_LEFT);
    }
    return input;
}

void forget_held_keys() {
    // With no display given, no key-up events are made for the keys that
    // were held: a made-up release of a held Escape would end the game.
    al_clear_keyboard_state(nullptr);
}
