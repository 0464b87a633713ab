// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// The scene's colours, each turned into an ALLEGRO_COLOR right where it is
// drawn.
#pragma once

#include "presentation/scene.h"

#include <allegro5/allegro.h>

inline ALLEGRO_COLOR to_colour(rgb c) {
    return al_map_rgb(c.r, c.g, c.b);
}
