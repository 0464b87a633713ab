// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// The web build ships the font cut down to the game's characters. Every text
// the game can draw must come out of it exactly as out of the whole font,
// and the cut must hold those characters and no others.
#include "canvas.h"
#include "picture_test_base.h"
#include "presentation/font.h"
#include "presentation/frame_renderer.h"
#include "presentation/scene.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// The intro's texts, each where the intro puts it: the scene's own.
std::vector<placed_text> intro_texts() {
    std::vector<placed_text> texts(title_card.begin(), title_card.end());
    texts.insert(texts.end(), countdown.begin(), countdown.end());
    return texts;
}

// Scores and levels that between them use every digit, up to six-digit scores.
struct score_line {
    std::int32_t score;
    std::int32_t level;
};
constexpr score_line score_lines[] = {
    {0, 1}, {150, 2}, {4353, 29}, {67890, 453}, {123456, 824}, {999999, 6667},
};

class cut_font : public picture_test {
  protected:
    static void SetUpTestSuite() {
        picture_test::SetUpTestSuite();
        if (cut != nullptr) {
            return;
        }
        cut = load_game_font(DUNMARROW_TEST_CUT_FONT);
        ASSERT_NE(cut, nullptr) << "cannot load " << DUNMARROW_TEST_CUT_FONT;
    }
    static inline ALLEGRO_FONT* cut = nullptr;
};

// Where two pictures first differ, for the failure message.
std::string first_difference(const picture& a, const picture& b) {
    // Scans row by row, so the pixel named is the leftmost one of the topmost differing row. Both
    // pictures must have the same size, as those from draw_off_screen do.
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (!(a.at(x, y) == b.at(x, y))) {
                return "first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
    }
    return "none";
}

// Guards the comparisons: two blank pictures would also be equal. Testing red alone is enough
// because the texts are drawn in title red on black.
bool has_ink(const picture& p) {
    return std::any_of(p.pixels.begin(), p.pixels.end(), [](pixel px) { return px.r > 0; });
}

std::set<int> codepoints_of(ALLEGRO_FONT* font) {
    // The first call only asks for the number of ranges. Each range takes two ints, its first and
    // last code point, hence the doubling.
    std::vector<int> ranges(2 * static_cast<std::size_t>(al_get_font_ranges(font, 0, nullptr)));
    al_get_font_ranges(font, static_cast<int>(ranges.size() / 2), ranges.data());
    std::set<int> found;
    for (std::size_t i = 0; i < ranges.size(); i += 2) {
        // The last code point belongs to the range, so 48 to 57 yields all ten digits.
        for (int c = ranges[i]; c <= ranges[i + 1]; ++c) {
            found.insert(c);
        }
    }
    return found;
}

} // namespace

TEST_F(cut_font, IntroTextsComeOutPixelForPixelAsWithTheWholeFont) {
    for (const placed_text& t : intro_texts()) {
        SCOPED_TRACE(t.text);
        const auto draw_with = [&](ALLEGRO_FONT* f) {
            return draw_off_screen([&] {
                al_draw_text(f, to_colour(title_red), t.x, t.y, ALLEGRO_ALIGN_RIGHT, t.text);
            });
        };
        const picture whole = draw_with(font);
        const picture cut_down = draw_with(cut);
        ASSERT_TRUE(has_ink(whole));
        EXPECT_TRUE(whole.pixels == cut_down.pixels) << first_difference(whole, cut_down);
    }
}

TEST_F(cut_font, ScoreLinesComeOutPixelForPixelAsWithTheWholeFont) {
    for (const score_line& line : score_lines) {
        SCOPED_TRACE(testing::Message() << "score " << line.score << " level " << line.level);
        game_state s = init_game_state();
        s.score = line.score;
        s.level = line.level;
        const picture whole = draw_off_screen([&] { draw_score_line(s, font); });
        const picture cut_down = draw_off_screen([&] { draw_score_line(s, cut); });
        ASSERT_TRUE(has_ink(whole));
        EXPECT_TRUE(whole.pixels == cut_down.pixels) << first_difference(whole, cut_down);
    }
}

TEST_F(cut_font, HoldsTheGameCharactersAndNoOthers) {
    // Every text of the scene that the font draws, whether or not the build
    // found its mark.
    std::set<int> characters;
    for (const char* text : {score_label.text, level_label.text, digits}) {
        characters.insert(text, text + std::char_traits<char>::length(text));
    }
    for (const placed_text& t : intro_texts()) {
        characters.insert(t.text, t.text + std::char_traits<char>::length(t.text));
    }
    EXPECT_EQ(codepoints_of(cut), characters);
    EXPECT_GT(codepoints_of(font).size(), 10 * characters.size()) << "the whole font is not whole";
}
