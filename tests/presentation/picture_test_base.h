// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// Brings up the parts of the library the picture tests draw with. Memory
// bitmaps need no display, so these tests run without an X server.
#pragma once

#include "presentation/font.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>

#include <gtest/gtest.h>

class picture_test : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (font != nullptr) {
            return;
        }
        ASSERT_TRUE(al_install_system(ALLEGRO_VERSION_INT, atexit));
        ASSERT_TRUE(al_init_font_addon());
        ASSERT_TRUE(al_init_ttf_addon());
        ASSERT_TRUE(al_init_primitives_addon());
        font = load_game_font(DUNMARROW_TEST_FONT);
        ASSERT_NE(font, nullptr) << "cannot load " << DUNMARROW_TEST_FONT;
    }
    static inline ALLEGRO_FONT* font = nullptr;
};
