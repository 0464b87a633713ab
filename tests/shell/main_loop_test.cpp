// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// The real main loop, fed through a real event queue. The events come from a
// user event source, so the test decides exactly which ticks and key events
// the loop sees; the keyboard snapshot, the drawing and the rules are real.
// Needs an X server (the loop draws on a real display).
#include "presentation/font.h"
#include "shell/main_loop.h"

#include "rules/tick_rules.h"
#include "window_capture.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

class main_loop : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(al_install_system(ALLEGRO_VERSION_INT, atexit));
        ASSERT_TRUE(al_init_font_addon());
        ASSERT_TRUE(al_init_ttf_addon());
        ASSERT_TRUE(al_init_primitives_addon());
        ASSERT_TRUE(al_install_keyboard());
        display = al_create_display(display_width, display_height);
        ASSERT_NE(display, nullptr) << "needs an X server";
        font = load_game_font(DUNMARROW_TEST_FONT);
        ASSERT_NE(font, nullptr);
    }

    static void TearDownTestSuite() {
        al_destroy_display(display);
    }

    void SetUp() override {
        queue = al_create_event_queue();
        al_init_user_event_source(&source);
        al_register_event_source(queue, &source);
        // A marker colour on the back buffer shows whether a frame was drawn.
        al_set_target_backbuffer(display);
        al_clear_to_color(al_map_rgb(255, 255, 255));
    }

    void TearDown() override {
        al_destroy_event_queue(queue);
        al_destroy_user_event_source(&source);
    }

    void post(ALLEGRO_EVENT_TYPE type, int keycode = 0) {
        ALLEGRO_EVENT event{};
        event.type = type;
        if (type == ALLEGRO_EVENT_KEY_DOWN || type == ALLEGRO_EVENT_KEY_UP) {
            event.keyboard.keycode = keycode;
        }
        ASSERT_TRUE(al_emit_user_event(&source, &event, nullptr));
    }

    void post_ticks(int count) {
        for (int i = 0; i < count; ++i) {
            post(ALLEGRO_EVENT_TIMER);
        }
    }

    void release_escape() {
        post(ALLEGRO_EVENT_KEY_UP, ALLEGRO_KEY_ESCAPE);
    }

    int events_left() {
        int left = 0;
        ALLEGRO_EVENT event;
        while (al_get_next_event(queue, &event)) {
            ++left;
        }
        return left;
    }

    bool frame_was_drawn() {
        ALLEGRO_BITMAP* back = al_get_backbuffer(display);
        unsigned char r, g, b;
        al_unmap_rgb(al_get_pixel(back, 790, 590), &r, &g, &b);
        return !(r == 255 && g == 255 && b == 255);
    }

    // What the rules alone make of `ticks` ticks with no key held.
    static game_state after_ticks(int ticks) {
        game_state s = init_game_state();
        for (int t = 0; t < ticks; ++t) {
            apply_tick(s, {});
            finish_frame(s);
        }
        return s;
    }

    static bool shown_at(const std::vector<unsigned char>& rgb, int x, int y, unsigned char r,
                         unsigned char g, unsigned char b) {
        const std::size_t i = static_cast<std::size_t>((y * display_width + x) * 3);
        return rgb[i] == r && rgb[i + 1] == g && rgb[i + 2] == b;
    }

    // Any antialiased text-red pixel in the band where the score line sits.
    static bool score_line_shown(const std::vector<unsigned char>& rgb) {
        for (int y = 20; y < 90; ++y) {
            for (int x = 0; x < display_width; ++x) {
                const std::size_t i = static_cast<std::size_t>((y * display_width + x) * 3);
                if (rgb[i] > 0 && rgb[i + 1] == 0 && rgb[i + 2] == 0) {
                    return true;
                }
            }
        }
        return false;
    }

    static inline ALLEGRO_DISPLAY* display = nullptr;
    static inline ALLEGRO_FONT* font = nullptr;
    ALLEGRO_EVENT_QUEUE* queue = nullptr;
    ALLEGRO_EVENT_SOURCE source{};
    game_state state = init_game_state();
};

// The box stays out of the drops' way in these tests unless a hit is wanted.
constexpr std::int32_t out_of_the_way = -100;

TEST_F(main_loop, EscapeActsOnReleaseNotOnPress) {
    state.player_x = out_of_the_way;
    post(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_ESCAPE);
    post_ticks(3);
    post(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_ESCAPE);
    post_ticks(2);
    release_escape();
    post_ticks(4);

    run_main_loop(queue, font, nullptr, state);

    game_state expected = after_ticks(5);
    expected.player_x = out_of_the_way;
    EXPECT_EQ(state, expected) << "the ticks around the press were played";
    EXPECT_EQ(events_left(), 4) << "nothing after the release was handled";
}

TEST_F(main_loop, OtherKeysDoNothing) {
    state.player_x = out_of_the_way;
    post_ticks(2);
    for (int key : {ALLEGRO_KEY_LEFT, ALLEGRO_KEY_RIGHT, ALLEGRO_KEY_SPACE, ALLEGRO_KEY_Q}) {
        post(ALLEGRO_EVENT_KEY_DOWN, key);
        post(ALLEGRO_EVENT_KEY_UP, key);
    }
    post_ticks(1);
    release_escape();

    run_main_loop(queue, font, nullptr, state);

    game_state expected = after_ticks(3);
    expected.player_x = out_of_the_way; // key events never move the box
    EXPECT_EQ(state, expected);
}

TEST_F(main_loop, EachTickDrawsAndFinishesExactlyOneFrame) {
    state.player_x = out_of_the_way;
    // After tick 1263's frame the score has just reached 150; the level rises
    // at the next frame end. A frame end run for anything but a tick would
    // raise it early, and a tick without one would leave drops unlanded.
    post_ticks(1263);
    post(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_SPACE);
    post(ALLEGRO_EVENT_KEY_UP, ALLEGRO_KEY_SPACE);
    release_escape();

    run_main_loop(queue, font, nullptr, state);

    game_state expected = after_ticks(1263);
    expected.player_x = out_of_the_way;
    EXPECT_EQ(state, expected);
    EXPECT_EQ(state.score, 150);
    EXPECT_EQ(state.level, 1);
}

TEST_F(main_loop, FirstEventThatIsNoTickStillDrawsAFrameOfTheStartingState) {
    const std::pair<ALLEGRO_EVENT_TYPE, const char*> firsts[] = {
        {ALLEGRO_EVENT_KEY_DOWN, "a key pressed first"},
        {ALLEGRO_EVENT_KEY_UP, "Escape released first"},
        {ALLEGRO_EVENT_DISPLAY_SWITCH_OUT, "the focus lost first"},
        {ALLEGRO_EVENT_DISPLAY_CLOSE, "the close button first"},
    };
    for (const auto& [first, what] : firsts) {
        SCOPED_TRACE(what);
        al_clear_to_color(al_map_rgb(255, 255, 255));
        state = init_game_state();
        post(first, ALLEGRO_KEY_ESCAPE);
        if (first != ALLEGRO_EVENT_KEY_UP) {
            release_escape();
        }

        run_main_loop(queue, font, nullptr, state);

        EXPECT_TRUE(frame_was_drawn());
        EXPECT_EQ(state, init_game_state()) << "the frame end changes nothing on the start";
    }
}

TEST_F(main_loop, DisplayEventsNeitherEndPlayNorFinishAFrame) {
    state.player_x = out_of_the_way;
    // As above: a frame end run for a display event would raise the level here.
    post_ticks(1263);
    for (const ALLEGRO_EVENT_TYPE type :
         {ALLEGRO_EVENT_DISPLAY_SWITCH_OUT, ALLEGRO_EVENT_DISPLAY_SWITCH_IN,
          ALLEGRO_EVENT_DISPLAY_CLOSE}) {
        post(type);
    }
    release_escape();

    run_main_loop(queue, font, nullptr, state);

    EXPECT_EQ(events_left(), 0) << "play ended before Escape was released";
    EXPECT_EQ(state.score, 150);
    EXPECT_EQ(state.level, 1);
}

TEST_F(main_loop, ScoreLineShowsOneFrameLateSoTheFirstFrameHasNone) {
    al_clear_to_color(al_map_rgb(0, 0, 0)); // the intro leaves the buffer cleared
    post_ticks(1);
    release_escape();
    run_main_loop(queue, font, nullptr, state);

    const std::vector<unsigned char> first = window_pixels(display);
    ASSERT_FALSE(first.empty()) << "could not read the window";
    EXPECT_TRUE(shown_at(first, 30, 12, 0, 0, 255)) << "slot 1 one tick down";
    EXPECT_TRUE(shown_at(first, 400, 530, 255, 0, 0)) << "the box";
    EXPECT_TRUE(shown_at(first, 100, 580, 0, 255, 0)) << "the ground";
    EXPECT_FALSE(score_line_shown(first));

    post_ticks(1);
    release_escape();
    run_main_loop(queue, font, nullptr, state);

    const std::vector<unsigned char> second = window_pixels(display);
    ASSERT_FALSE(second.empty());
    EXPECT_TRUE(shown_at(second, 30, 19, 0, 0, 255)) << "slot 1 two ticks down";
    EXPECT_TRUE(score_line_shown(second));
}

TEST_F(main_loop, HitEndsTheLoopAfterItsFrame) {
    post_ticks(60); // no key held: slot 6 meets the box on tick 54

    run_main_loop(queue, font, nullptr, state);

    EXPECT_EQ(state, after_ticks(54));
    EXPECT_EQ(state.drops[5].y, 511);
    EXPECT_EQ(events_left(), 6);
}

} // namespace
