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
