// Colours on a terminal: how many it can show, and the nearest it has to an RGB colour.
// Knows nothing of curses, windows or the editor.
#pragma once

#include <cstdint>

namespace quill {

enum class TermColourDepth {
    none,     // no colours: highlighted cells are shown in reverse video
    eight,    // the eight basic colours
    sixteen,  // the basic colours and their bright forms
    palette,  // xterm's 256: the sixteen, a 6x6x6 cube and 24 greys
    direct,   // any RGB colour
};

// The depth for a terminal whose description gives colours (its number of colours, -1 for
// none) and rgb (the RGB capability), and for the COLORTERM setting (null when unset):
// "truecolor" or "24bit" mean direct colour when the terminal has colours at all.
TermColourDepth term_colour_depth(int colours, bool rgb, const char *colorterm);

// The colour number nearest to red, green, blue at depth (eight, sixteen or palette); for
// direct colour the 24-bit value 0xRRGGBB; -1 for none.
int term_colour_number(TermColourDepth depth, std::uint8_t red, std::uint8_t green,
                       std::uint8_t blue);

}  // namespace quill
