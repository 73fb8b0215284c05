// Pictures compared within a tolerance: small differences of shade match, a moved word or
// another size does not.
#include "support/image_compare.h"

#include <gtest/gtest.h>

#include "platform/pixel_canvas.h"
#include "support/fixture.h"

namespace quill {
namespace {

// Larger than any picture drawn here (the widest is 210 by 40), so as a clip it cuts nothing and
// as a fill it covers the whole canvas.
constexpr BackendRect ALL{0, 0, 1000, 1000};
const BackendFont SANS{"sans", 14, 400, false, false};

// A picture of width by height with text at x, its background in the given grey.
std::string picture(const test::TempDir &dir, const std::string &name, int width, int height, int x,
                    std::uint8_t grey) {
    PixelCanvas canvas;
    std::string message;
    EXPECT_TRUE(canvas.open(width, height, message)) << message;
    canvas.fill(ALL, {grey, grey, grey}, ALL);
    canvas.text(x, 10, "Search Pattern:", SANS, {0, 0, 0}, {grey, grey, grey}, false, ALL);
    std::string path = dir.file(name);
    EXPECT_TRUE(canvas.write_png(path));
    return path;
}

TEST(ImageCompareTest, ShadesMatchMovesAndSizesDoNot) {
    // The pictures differ in where their text lies, so without a font there would be nothing to
    // tell the moved case from the reference.
    if (font_faces_known(false).empty()) {
        GTEST_SKIP() << "fontconfig finds no font here (install fonts-dejavu-core)";
    }
    test::TempDir dir;
    // Grey 192 is the base: the lighter case, at 200, is 8 levels off in each channel and must
    // still match, while moving the text from x 10 to 11 must not.
    std::string reference = picture(dir, "reference.png", 200, 40, 10, 192);
    struct Case {
        const char *what;
        std::string actual;
        bool compared;
        bool match;
    } cases[] = {
        {"the same", picture(dir, "same.png", 200, 40, 10, 192), true, true},
        {"a lighter grey", picture(dir, "lighter.png", 200, 40, 10, 200), true, true},
        {"the text a pixel over", picture(dir, "moved.png", 200, 40, 11, 192), true, false},
        {"another size", picture(dir, "wider.png", 210, 40, 10, 192), false, false},
        {"no file", dir.file("missing.png"), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ImageDifference difference = compare_png(c.actual, reference);
        EXPECT_EQ(difference.compared, c.compared) << describe(difference);
        EXPECT_EQ(images_match(difference), c.match) << describe(difference);
        // A description is wanted for every outcome, a match and a failed comparison included.
        EXPECT_FALSE(describe(difference).empty());
    }
    // Each canvas was local to picture and is gone by now, so no open canvas is left when the
    // fonts are released.
    pixel_fonts_release();
}

}  // namespace
}  // namespace quill
