/*
 * Checks, through two tables, which colour depth follows from a terminal's colour count, its rgb
 * flag and COLORTERM, and which colour number an RGB triple then gets at each depth.
 */
#include "platform/term_colour.h"

#include <gtest/gtest.h>

namespace quill {
namespace {

TEST(TermColour, TheDepthFollowsTheDescriptionAndColorterm) {
    struct Case {
        int colours;
        bool rgb;
        const char *colorterm;
        TermColourDepth depth;
    };
    // A count between two depths falls to the lower one, so 88 gives sixteen. "truecolor" or
    // "24bit" lifts 8 or 256 colours to direct, but not 2, while an unknown word such as "yes"
    // changes nothing.
    const Case cases[] = {
        {-1, false, nullptr, TermColourDepth::none},
        {2, false, "truecolor", TermColourDepth::none},  // a terminal without colours
        {8, false, nullptr, TermColourDepth::eight},
        {16, false, "", TermColourDepth::sixteen},
        {88, false, nullptr, TermColourDepth::sixteen},
        {256, false, nullptr, TermColourDepth::palette},
        {256, false, "yes", TermColourDepth::palette},
        {256, false, "truecolor", TermColourDepth::direct},
        {8, false, "24bit", TermColourDepth::direct},
        {256, true, nullptr, TermColourDepth::direct},
        {0x1000000, false, nullptr, TermColourDepth::direct},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.colours << " " << c.rgb << " "
                                        << (c.colorterm ? c.colorterm : "(unset)"));
        EXPECT_EQ(term_colour_depth(c.colours, c.rgb, c.colorterm), c.depth);
    }
}

TEST(TermColour, TheNearestColourAtEachDepth) {
    struct Case {
        int red, green, blue;
        int eight, sixteen, palette;
    };
    // Palette numbers from 16 to 231 form a 6x6x6 cube, 16 + 36r + 6g + b: 0,220,200 lies nearest
    // level 4 in green and blue, so 16 + 24 + 4 = 44. Greys may take the ramp from 232 instead, as
    // 128 does with 244.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 16},        {255, 255, 255, 7, 15, 231},
        {255, 0, 255, 5, 13, 201},  {0, 220, 200, 6, 6, 44},  // the default highlight background
        {0, 0, 128, 4, 4, 18},                                // the blue of the old text screens
        {128, 128, 128, 3, 8, 244},  // mid grey: one of the greys, not the cube
        {192, 192, 192, 7, 7, 250}, {255, 0, 0, 1, 9, 196},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.red << "," << c.green << "," << c.blue);
        auto r = static_cast<std::uint8_t>(c.red);
        auto g = static_cast<std::uint8_t>(c.green);
        auto b = static_cast<std::uint8_t>(c.blue);
        EXPECT_EQ(term_colour_number(TermColourDepth::eight, r, g, b), c.eight);
        EXPECT_EQ(term_colour_number(TermColourDepth::sixteen, r, g, b), c.sixteen);
        EXPECT_EQ(term_colour_number(TermColourDepth::palette, r, g, b), c.palette);
        // Direct colour packs the bytes with red highest: 0,220,200 becomes 220 * 256 + 200 =
        // 56520.
        EXPECT_EQ(term_colour_number(TermColourDepth::direct, r, g, b),
                  c.red << 16 | c.green << 8 | c.blue);
        EXPECT_EQ(term_colour_number(TermColourDepth::none, r, g, b), -1);
    }
}

}  // namespace
}  // namespace quill
