// Pictures compared as a person would compare them: two PNG files of the same size whose pixels
// differ only a little (font smoothing on another machine) match; a moved line or a missing
// word does not.
#pragma once

#include <string>

namespace quill {

struct ImageDifference {
    bool compared = false;  // both files were read and have the same size
    std::string why;        // when not compared: what was wrong
    int width = 0;
    int height = 0;
    long differing = 0;  // pixels with a channel further apart than the tolerance
    int first_x = -1;    // the first differing pixel
    int first_y = -1;
};

// Compares the PNG files pixel by pixel; a pixel differs when a channel is more than tolerance
// (0..255) apart.
ImageDifference compare_png(const std::string &actual, const std::string &reference,
                            int tolerance = 64);

// Whether they match: compared, and at most allowed (a fraction of all pixels) differ.
bool images_match(const ImageDifference &difference, double allowed = 0.002);

// A sentence for a failed comparison.
std::string describe(const ImageDifference &difference);

}  // namespace quill
