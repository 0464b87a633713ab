// SPDX-FileCopyrightText: 2027 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// What the game shows, each fact written once: its texts and where they go,
// the intro's rests, the colours, the game-over box's words and where the
// window goes for play. The game draws from here; print_timeline --scene
// prints it for the tests and benchmarks; the build cuts the web's font to
// the characters of every text marked drawn().
#pragma once

#include <array>

struct rgb {
    unsigned char r;
    unsigned char g;
    unsigned char b;
};

inline constexpr rgb title_red{225, 0, 0}; // every piece of text
inline constexpr rgb ground_green{0, 255, 0};
inline constexpr rgb player_red{255, 0, 0};
inline constexpr rgb drop_blue{0, 0, 255};
inline constexpr rgb background_black{0, 0, 0};

// Marks a text the game draws with its font. The build reads these marks,
// written drawn("..."), to cut the web's font: a text drawn without one
// would come out of that font with holes.
consteval const char* drawn(const char* text) {
    return text;
}

struct placed_text {
    float x; // where the text ends: every text is right-aligned
    float y;
    const char* text;
};

// Each title line begins with two spaces.
inline constexpr std::array title_card{
    placed_text{700, 200, drawn("  Brellic : Dunmarrow")},
    placed_text{560, 300, drawn("  By Harrowleaf")},
    placed_text{450, 400, drawn("  2013")},
};
inline constexpr double title_card_rest = 5.0; // seconds

inline constexpr std::array countdown{
    placed_text{480, 200, drawn("READY?")},
    placed_text{465, 200, drawn("SET")},
    placed_text{464, 200, drawn("GO!")},
};
inline constexpr double countdown_word_rest = 2.0; // seconds, each word

// The score line: each label with its number after it.
inline constexpr placed_text score_label{215, 30, drawn("Score : ")};
inline constexpr placed_text level_label{700, 30, drawn("Level : ")};
inline constexpr const char* digits = drawn("0123456789");

// The font every text is drawn in, loaded from the working directory, and
// its size in pixels (presentation/font.h loads it).
inline constexpr const char* font_file = "Advert-Regular.ttf";
inline constexpr int font_size = 40;

// Where the window moves once the intro is over, for play.
inline constexpr int play_x = 200;
inline constexpr int play_y = 100;

// The game-over box, which the system draws, not the font.
struct message_box_words {
    const char* title;
    const char* heading;
    const char* text;
};
inline constexpr message_box_words game_over_box{"Brellic : DW", "YOU LOST!", "Rain wins again!"};
