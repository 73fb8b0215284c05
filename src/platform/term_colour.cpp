/*
 * Decides how many colours a terminal can show and turns an RGB colour into the number to send for
 * it. term_colour_depth is asked first, and its answer selects in term_colour_number between a
 * search of the basic colours, the 256-colour palette and the plain 24-bit value. Nothing is
 * stored between calls.
 */
#include "platform/term_colour.h"

#include <cstring>

namespace quill {

namespace {

struct Rgb {
    int red, green, blue;
};

// The sixteen colours as xterm shows them by default.
constexpr Rgb basic_colours[16] = {{0, 0, 0},       {205, 0, 0},   {0, 205, 0},   {205, 205, 0},
                                   {0, 0, 238},     {205, 0, 205}, {0, 205, 205}, {229, 229, 229},
                                   {127, 127, 127}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                   {92, 92, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// The first step is 95 and the others 40, so the nearest level cannot be found by a plain
// division.
constexpr int cube_levels[6] = {0, 95, 135, 175, 215, 255};

int distance(const Rgb &a, const Rgb &b) {
    // Weighted toward green, as the eye is.
    int red = a.red - b.red;
    int green = a.green - b.green;
    int blue = a.blue - b.blue;
    // The square of a weighted distance, which is enough for comparing.
    return 3 * red * red + 4 * green * green + 2 * blue * blue;
}

int nearest_basic(const Rgb &colour, int count) {
    int best = 0;
    for (int i = 1; i < count; i++) {
        // On a tie the lower number stays.
        if (distance(colour, basic_colours[i]) < distance(colour, basic_colours[best])) {
            best = i;
        }
    }
    return best;
}

int nearest_cube_level(int value) {
    int best = 0;
    for (int i = 1; i < 6; i++) {
        int gap = value - cube_levels[i];
        int best_gap = value - cube_levels[best];
        // Squares compare the gaps without their sign: 100 is 5 from 95 and 35 from 135, so it
        // gets level 1.
        if (gap * gap < best_gap * best_gap) {
            best = i;
        }
    }
    return best;
}

// The nearest of the cube and the greys (16 to 255); the sixteen vary between terminals.
int nearest_palette(const Rgb &colour) {
    int r = nearest_cube_level(colour.red);
    int g = nearest_cube_level(colour.green);
    int b = nearest_cube_level(colour.blue);
    Rgb cube{cube_levels[r], cube_levels[g], cube_levels[b]};
    // The greys run from 8 to 238 in steps of 10. For 128 in all channels the index is 125 / 10 =
    // 12, level 128: an exact match, so colour 244 beats the cube's 135.
    int grey_index = ((colour.red + colour.green + colour.blue) / 3 - 3) / 10;
    grey_index = grey_index < 0 ? 0 : grey_index > 23 ? 23 : grey_index;
    int level = 8 + 10 * grey_index;
    Rgb grey{level, level, level};
    if (distance(colour, grey) < distance(colour, cube)) {
        return 232 + grey_index;
    }
    // Pure red has levels 5, 0, 0 and becomes 16 + 180 = 196.
    return 16 + 36 * r + 6 * g + b;
}

}  // namespace

TermColourDepth term_colour_depth(int colours, bool rgb, const char *colorterm) {
    // Tested first, so COLORTERM cannot give colours to a terminal without them.
    if (colours < 8) {
        return TermColourDepth::none;
    }
    bool says_direct = colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 ||
                                                std::strcmp(colorterm, "24bit") == 0);
    if (rgb || colours >= 0x1000000 || says_direct) {
        return TermColourDepth::direct;
    }
    if (colours >= 256) {
        return TermColourDepth::palette;
    }
    return colours >= 16 ? TermColourDepth::sixteen : TermColourDepth::eight;
}

int term_colour_number(TermColourDepth depth, std::uint8_t red, std::uint8_t green,
                       std::uint8_t blue) {
    Rgb colour{red, green, blue};
    switch (depth) {
    case TermColourDepth::none:
        return -1;
    case TermColourDepth::eight:
        return nearest_basic(colour, 8);
    case TermColourDepth::sixteen:
        return nearest_basic(colour, 16);
    case TermColourDepth::palette:
        return nearest_palette(colour);
    case TermColourDepth::direct:
        return red << 16 | green << 8 | blue;
    }
    return -1;
}

}  // namespace quill
