// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// What one frame shows, read pixel by pixel from a memory bitmap.
#include "canvas.h"
#include "picture_test_base.h"

#include "presentation/frame_renderer.h"
#include "rules/tick_rules.h"

#include <allegro5/allegro_primitives.h>

namespace {

using frame_picture = picture_test;

// The frame's shapes exactly as the game describes them: thick outlines
// around small or empty rectangles. The renderer fills the blocks these
// outlines cover instead; this is what it must match.
void draw_shapes_as_outlines(const game_state& s) {
    al_draw_rectangle(-5, 600, 810, 600, to_colour(ground_green), 90);
    al_draw_rectangle(static_cast<float>(s.player_x), static_cast<float>(s.player_y),
                      static_cast<float>(s.player_x + 10), static_cast<float>(s.player_y + 40),
                      to_colour(player_red), 10);
    for (const rain_drop& d : s.drops) {
        al_draw_rectangle(static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.x),
                          static_cast<float>(d.y), to_colour(drop_blue), 10);
    }
}

game_state after_ticks(int ticks, std::int32_t player_x) {
    game_state s = init_game_state();
    s.player_x = player_x;
    for (int t = 0; t < ticks; ++t) {
        apply_tick(s, {});
        finish_frame(s);
    }
    return s;
}

game_state first_frame() {
    game_state s = init_game_state();
    apply_tick(s, {});
    return s;
}

// Drop 1 over the box, drop 2 over the ground and half below the display,
// drop 3 on the box's edge, drop 4 at the very left edge.
game_state drops_over_box_and_ground() {
    game_state s = init_game_state();
    s.drops[0] = {400, 520, speed_class::medium, false};
    s.drops[1] = {200, 598, speed_class::slow, false};
    s.drops[2] = {415, 505, speed_class::medium, false};
    s.drops[3] = {0, 300, speed_class::medium, true};
    return s;
}

TEST_F(frame_picture, FilledBlocksMatchTheOutlinesPixelForPixel) {
    struct row {
        const char* name;
        game_state state;
    };
    game_state box_far_right = init_game_state();
    box_far_right.player_x = 795;
    game_state box_off_left = init_game_state();
    box_off_left.player_x = -100;
    const row rows[] = {
        {"first frame", first_frame()},
        {"a late frame", after_ticks(2000, 405)},
        {"drops over box and ground", drops_over_box_and_ground()},
        {"box half off the right edge", box_far_right},
        {"box off the left edge", box_off_left},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const picture filled = draw_off_screen([&] { draw_shapes(r.state); });
        const picture outlined = draw_off_screen([&] { draw_shapes_as_outlines(r.state); });
        int differing = 0;
        for (std::size_t i = 0; i < filled.pixels.size(); ++i) {
            differing += filled.pixels[i] == outlined.pixels[i] ? 0 : 1;
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(frame_picture, FirstFrameShowsBandBlockAndDrops) {
    const picture p = draw_off_screen([] { draw_shapes(first_frame()); });
    auto is = [](rgb c) { return [c](pixel px) { return same(px, c); }; };

    const box band = bounds_of(p, is(ground_green), whole(p));
    EXPECT_EQ(band.left, 0);
    EXPECT_EQ(band.right, 799);
    EXPECT_EQ(band.top, 555);
    EXPECT_EQ(band.bottom, 599);

    const box block = bounds_of(p, is(player_red), whole(p));
    EXPECT_EQ(block.left, 395);
    EXPECT_EQ(block.right, 414); // the block's right edge is x 415, its last pixel 414
    EXPECT_EQ(block.top, 505);
    EXPECT_EQ(block.bottom, 554);
    for (int y = 505; y <= 554; ++y) {
        for (int x = 395; x <= 414; ++x) {
            ASSERT_TRUE(same(p.at(x, y), player_red)) << x << "," << y;
        }
    }

    // Slot 1 one medium step down: (30, 12); slot 6 (400, 34); slot 10 (730, 44).
    struct centre {
        int x, y;
    };
    for (const centre c : {centre{30, 12}, centre{400, 34}, centre{730, 44}}) {
        SCOPED_TRACE(testing::Message() << "drop at " << c.x << "," << c.y);
        const box square = bounds_of(p, is(drop_blue), {c.x - 8, c.y - 8, c.x + 8, c.y + 8});
        EXPECT_EQ(square.left, c.x - 5);
        EXPECT_EQ(square.right, c.x + 4);
        EXPECT_EQ(square.top, c.y - 5);
        EXPECT_EQ(square.bottom, c.y + 4);
        for (int y = c.y - 5; y < c.y + 5; ++y) {
            for (int x = c.x - 5; x < c.x + 5; ++x) {
                ASSERT_TRUE(same(p.at(x, y), drop_blue)) << x << "," << y;
            }
        }
    }

    // Everything else is background.
    int black = 0;
    for (const pixel px : p.pixels) {
        black += same(px, background_black) ? 1 : 0;
    }
    EXPECT_EQ(black, 800 * 600 - 800 * 45 - 20 * 50 - 10 * 10 * 10);
}

TEST_F(frame_picture, DropsCoverTheBoxAndTheBoxCoversTheGround) {
    game_state s = drops_over_box_and_ground();
    s.player_y = 540; // lowered into the band, a place the rules never put it, to see the order
    const picture p = draw_off_screen([&] { draw_shapes(s); });
    EXPECT_TRUE(same(p.at(400, 520), drop_blue)) << "drop over the box";
    EXPECT_TRUE(same(p.at(200, 595), drop_blue)) << "drop over the ground";
    EXPECT_TRUE(same(p.at(405, 570), player_red)) << "box over the ground";
    EXPECT_TRUE(same(p.at(405, 590), ground_green)) << "ground below the box";
}

TEST_F(frame_picture, BoxOffTheDisplayLeavesNoRed) {
    game_state s = init_game_state();
    s.player_x = -100;
    const picture p = draw_off_screen([&] { draw_shapes(s); });
    const box red = bounds_of(
        p, [](pixel px) { return same(px, player_red); }, whole(p));
    EXPECT_GT(red.left, red.right) << "red found at x " << red.left;
    EXPECT_TRUE(same(p.at(0, 580), ground_green));
}

// Text is antialiased, so any pixel with red and nothing else counts as ink.
bool is_text_ink(pixel px) {
    return px.r > 0 && px.g == 0 && px.b == 0;
}

TEST_F(frame_picture, ScoreLineEndsAt215And700WithItsTopAt30) {
    struct row {
        std::int32_t score;
        std::int32_t level;
    };
    for (const row r : {row{0, 1}, row{973, 7}, row{4353, 29}}) {
        SCOPED_TRACE(testing::Message() << "score " << r.score << " level " << r.level);
        game_state s = init_game_state();
        s.score = r.score;
        s.level = r.level;
        const picture p = draw_off_screen([&] { draw_score_line(s, font); });

        struct part {
            const char* text_format;
            std::int32_t value;
            int end_x;
            box area;
        };
        for (const part& t : {part{"Score : %d", r.score, 215, {0, 0, 399, 199}},
                              part{"Level : %d", r.level, 700, {400, 0, 799, 199}}}) {
            SCOPED_TRACE(t.text_format);
            char text[32];
            std::snprintf(text, sizeof text, t.text_format, static_cast<int>(t.value));
            // The ink of a glyph does not reach its advance box: the last glyph's
            // side bearing leaves a gap before the end x, and the font's ascent
            // leaves one above the top y. The font tells both.
            int ink_x, ink_y, ink_w, ink_h;
            al_get_text_dimensions(font, text, &ink_x, &ink_y, &ink_w, &ink_h);
            const int start_x = t.end_x - al_get_text_width(font, text);
            const box ink = bounds_of(p, is_text_ink, t.area);
            EXPECT_NEAR(ink.right, start_x + ink_x + ink_w - 1, 1);
            // A long score runs off the left edge of the display.
            EXPECT_NEAR(ink.left, std::max(0, start_x + ink_x), 1);
            EXPECT_NEAR(ink.top, 30 + ink_y, 1);
            EXPECT_LE(ink.right, t.end_x);
            EXPECT_GE(ink.top, 30);
        }
    }
}

TEST_F(frame_picture, ASixDigitScoreFitsOnTheDisplayWithTheShippedFont) {
    game_state s = init_game_state();
    s.score = 999999;
    const picture p = draw_off_screen([&] { draw_score_line(s, font); });
    const box ink = bounds_of(p, is_text_ink, {0, 0, 399, 199});
    EXPECT_LE(ink.right, 215);
    EXPECT_GE(ink.right, 205);
    // Ink in column 0 would mean the line was cut by the left edge.
    EXPECT_GT(ink.left, 0) << "\"Score : 999999\" runs off the left edge";
}

TEST_F(frame_picture, ScoreLineIsDrawnInTitleRed) {
    const picture p = draw_off_screen([] { draw_score_line(init_game_state(), font); });
    pixel brightest{};
    for (const pixel px : p.pixels) {
        if (px.r > brightest.r) {
            brightest = px;
        }
    }
    EXPECT_TRUE(same(brightest, title_red));
}

} // namespace
