// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

#include "window_capture.h"

#include <allegro5/allegro_x.h>

#include <cstdio>
#include <string>

// Runs ImageMagick's import on the display's X window id and reads its raw 8-bit RGB output
// through a pipe into a buffer sized from the display.
std::vector<unsigned char> window_pixels(ALLEGRO_DISPLAY* display) {
    const std::string command =
        "import -window " + std::to_string(al_get_x_window_id(display)) + " -depth 8 rgb:-";
    std::vector<unsigned char> rgb(static_cast<std::size_t>(al_get_display_width(display) *
                                                            al_get_display_height(display) * 3));
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {};
    }
    const std::size_t got = std::fread(rgb.data(), 1, rgb.size(), pipe);
    pclose(pipe);
    // A short read, as when import fails, gives an empty vector, not a partly filled picture.
    return got == rgb.size() ? rgb : std::vector<unsigned char>{};
}
