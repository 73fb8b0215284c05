// A pixel desktop's picture: fills, the XOR block, one-pixel lines and text in real faces, each
// inside its clip, and text measuring what it draws.
#include "platform/pixel_canvas.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace quill {
namespace {

constexpr BackendColour WHITE{255, 255, 255};
constexpr BackendColour BLACK{0, 0, 0};
constexpr BackendColour TEAL{0, 128, 128};
// Far larger than the 200 by 60 canvas, so it stands for no clip, or for the whole picture.
constexpr BackendRect ALL{0, 0, 10000, 10000};
constexpr std::uint32_t WHITE_PIXEL = 0xFFFFFF;

const BackendFont MONO{"DejaVu Sans Mono", 16, 400, false, true};
const BackendFont SANS{"DejaVu Sans", 16, 400, false, false};

class PixelCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, but TearDown still runs, then on a
        // canvas that was never opened.
        if (font_faces_known(false).empty()) {
            GTEST_SKIP() << "fontconfig finds no font here (install fonts-dejavu-core)";
        }
        std::string message;
        ASSERT_TRUE(canvas.open(200, 60, message)) << message;
        canvas.fill(ALL, WHITE, ALL);
    }
    void TearDown() override {
        // The canvas is closed first, so that it is not open when the fonts it drew with are
        // released.
        canvas.close();
        pixel_fonts_release();
    }
    // Pixels in the rectangle that are not white.
    int inked(const BackendRect &r) const {
        int count = 0;
        // Clamped to the canvas, so callers may pass ALL or a box that runs over an edge. The
        // right and bottom edges are not counted.
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, canvas.height()); y++) {
            for (int x = std::max(r.left, 0); x < std::min(r.right, canvas.width()); x++) {
                count += canvas.pixel(x, y) != WHITE_PIXEL ? 1 : 0;
            }
        }
        return count;
    }
    PixelCanvas canvas;
};

TEST_F(PixelCanvasTest, FillsAndTheXorBlockStayInsideTheClipAndXorTwiceRestores) {
    // Columns 10 to 29 cut by a clip that starts at 15 leave columns 15 to 29, which is 15 columns
    // by 10 rows, or 150 pixels.
    canvas.fill({10, 10, 30, 20}, BLACK, {15, 0, 200, 60});
    EXPECT_EQ(canvas.pixel(14, 15), WHITE_PIXEL);
    EXPECT_EQ(canvas.pixel(15, 15), 0u);
    EXPECT_EQ(canvas.pixel(29, 19), 0u);
    EXPECT_EQ(canvas.pixel(30, 19), WHITE_PIXEL);
    EXPECT_EQ(inked(ALL), 15 * 10);

    // Pixels read as 0xRRGGBB. Each channel is XORed by itself, so white turns to 0xFF, 0x7F,
    // 0x7F, and the same call again brings the old picture back.
    canvas.xor_fill({20, 0, 40, 60}, TEAL, ALL);
    EXPECT_EQ(canvas.pixel(25, 15), 0x008080u);  // black XOR teal
    EXPECT_EQ(canvas.pixel(35, 40), 0xFF7F7Fu);  // white XOR teal
    canvas.xor_fill({20, 0, 40, 60}, TEAL, ALL);
    EXPECT_EQ(canvas.pixel(25, 15), 0u);
    EXPECT_EQ(canvas.pixel(35, 40), WHITE_PIXEL);

    canvas.fill({-50, -50, 500, 500}, BLACK, {-10, -10, 9999, 9999});  // past every edge
    EXPECT_EQ(inked(ALL), 200 * 60);
}

TEST_F(PixelCanvasTest, LinesAreOnePixelWithBothEndsDrawn) {
    struct Case {
        int x0, y0, x1, y1;
        int pixels;  // drawn inside the picture
    } cases[] = {
        {5, 5, 14, 5, 10},       // across
        {5, 5, 5, 14, 10},       // down
        {14, 14, 5, 14, 10},     // right to left
        {0, 0, 9, 9, 10},        // a diagonal
        {190, 50, 250, 50, 10},  // running off the right edge
        {7, 7, 7, 7, 1},         // a point
    };
    for (const Case &c : cases) {
        // Wiped for each case, so the count holds only this line's pixels.
        canvas.fill(ALL, WHITE, ALL);
        canvas.line(c.x0, c.y0, c.x1, c.y1, BLACK, ALL);
        EXPECT_EQ(inked(ALL), c.pixels) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
        EXPECT_EQ(canvas.pixel(c.x0, c.y0), 0u) << c.x0 << "," << c.y0;
    }
    canvas.fill(ALL, WHITE, ALL);
    // The clip covers columns 50 to 59, so 10 of the line's 200 pixels are drawn.
    canvas.line(0, 30, 199, 30, BLACK, {50, 0, 60, 60});
    EXPECT_EQ(inked(ALL), 10);
}

TEST_F(PixelCanvasTest, FacesMeasureTheirOwnWidthsAndTheLineHeightAsked) {
    PixelFontMetrics mono = canvas.font_metrics(MONO);
    PixelFontMetrics sans = canvas.font_metrics(SANS);
    EXPECT_TRUE(mono.fixed_pitch);
    EXPECT_FALSE(sans.fixed_pitch);
    EXPECT_GT(mono.height, 16);  // the height asked is the em size: a line is more
    EXPECT_LT(mono.height, 24);
    EXPECT_GT(sans.height, 16);
    EXPECT_GT(mono.ascent, mono.height / 2);
    EXPECT_LT(mono.ascent, mono.height);

    int w = 0;
    int h = 0;
    canvas.measure("iiii", MONO, &w, &h);
    EXPECT_EQ(w, 4 * mono.cell_width);
    EXPECT_EQ(h, mono.height);
    int narrow = 0;
    int wide = 0;
    canvas.measure("iiii", SANS, &narrow, &h);
    canvas.measure("WWWW", SANS, &wide, &h);
    EXPECT_LT(narrow, wide);
    // The tab escape also ends the hex escape before it, which would otherwise take in any hex
    // digits that followed.
    canvas.measure("a\x01\tb", SANS, &w, &h);  // control characters take no room
    int ab = 0;
    canvas.measure("ab", SANS, &ab, &h);
    EXPECT_EQ(w, ab);

    BackendFont larger = SANS;
    larger.height = 32;
    // Twice the size gives twice the line height only to within rounding to whole pixels, hence
    // the margin of 2.
    EXPECT_NEAR(canvas.font_metrics(larger).height, 2 * sans.height, 2);
    BackendFont cell{};  // no face and no size: the cell font
    // An empty font must measure like the monospace face at the canvas's own cell font size,
    // whatever that size is.
    EXPECT_EQ(canvas.font_metrics(cell).height,
              canvas
                  .font_metrics(
                      BackendFont{"monospace", canvas.cell_font().pixel_size(), 400, false, true})
                  .height);
    BackendFont bold = SANS;
    bold.weight = 700;
    canvas.measure("WWWW", bold, &w, &h);
    EXPECT_GT(w, wide);
}

TEST_F(PixelCanvasTest, TextInksWhereItMeasuresAndOnlyInsideTheClip) {
    int width = canvas.text(10, 10, "Quill", SANS, BLACK, WHITE, false, ALL);
    int measured = 0;
    int height = 0;
    canvas.measure("Quill", SANS, &measured, &height);
    EXPECT_EQ(width, measured);
    EXPECT_GT(inked({10, 10, 10 + width, 10 + height}), 20);
    // Glyphs may reach a little past their measured width, so two pixels are allowed on each side;
    // above and below, the ink must stay within the line height.
    EXPECT_EQ(inked(ALL), inked({8, 10, 12 + width, 10 + height}));

    canvas.fill(ALL, WHITE, ALL);
    // The clip ends at x 20, inside the word, so there must be ink to the left of it and none from
    // 20 on.
    canvas.text(10, 10, "Quill", SANS, BLACK, WHITE, false, {0, 0, 20, 60});
    EXPECT_GT(inked({10, 10, 20, 10 + height}), 0);
    EXPECT_EQ(inked({20, 0, 200, 60}), 0);
}

TEST_F(PixelCanvasTest, OpaqueTextFillsItsBoxAndTransparentTextKeepsWhatIsUnder) {
    canvas.fill(ALL, TEAL, ALL);
    int width = canvas.text(10, 10, "a b", MONO, BLACK, WHITE, true, ALL);
    int height = canvas.font_metrics(MONO).height;
    // "a b" is three equal cells, so half the width falls in the middle of the blank, where no
    // glyph can have left ink.
    EXPECT_EQ(canvas.pixel(10 + width / 2, 10), WHITE_PIXEL);  // the blank's box
    // The box does not include its right and bottom edges: 10 + width and 10 + height are the
    // first pixels outside it and keep the teal.
    EXPECT_EQ(canvas.pixel(10 + width, 10), 0x008080u);
    EXPECT_EQ(canvas.pixel(10, 10 + height), 0x008080u);

    canvas.fill(ALL, TEAL, ALL);
    canvas.text(10, 10, "a b", MONO, BLACK, WHITE, false, ALL);
    EXPECT_EQ(canvas.pixel(10 + width / 2, 10), 0x008080u);
}

// A wide character takes two cells of a fixed-pitch face whatever glyph the face has for it, so
// the text after it stays on the grid and an opaque run fills exactly its cells.
TEST_F(PixelCanvasTest, AWideCharacterTakesTwoCellsOfAFixedPitchFace) {
    int cell = canvas.font_metrics(MONO).cell_width;
    int height = canvas.font_metrics(MONO).height;
    int w = 0;
    int h = 0;
    canvas.measure("\u65e5\u672cx", MONO, &w, &h);
    // Two wide characters at two cells each and the x at one make five.
    EXPECT_EQ(w, 5 * cell);

    canvas.fill(ALL, TEAL, ALL);
    int width = canvas.text(10, 10, "\u65e5x", MONO, BLACK, WHITE, true, ALL);
    EXPECT_EQ(width, 3 * cell);
    // The last pixel of the third cell may be background or ink, so the test only asks that it is
    // no longer teal; the next column must still be.
    EXPECT_NE(canvas.pixel(10 + 3 * cell - 1, 10 + height - 1), 0x008080u);
    EXPECT_EQ(canvas.pixel(10 + 3 * cell, 10 + height - 1), 0x008080u);

    canvas.fill(ALL, WHITE, ALL);
    canvas.text(10, 10, "\u65e5x", MONO, BLACK, WHITE, false, ALL);
    EXPECT_GT(inked({10, 10, 10 + 2 * cell, 10 + height}), 0);
    // The second canvas gets only the x, at the column where it should stand after a two-cell
    // character. Equal pixels from there on show that the wide glyph neither shifts the x nor
    // spills into its cell.
    PixelCanvas other;
    std::string message;
    ASSERT_TRUE(other.open(200, 60, message)) << message;
    other.fill(ALL, WHITE, ALL);
    other.text(10 + 2 * cell, 10, "x", MONO, BLACK, WHITE, false, ALL);
    for (int y = 0; y < 60; y++) {
        for (int x = 10 + 2 * cell; x < 200; x++) {
            ASSERT_EQ(canvas.pixel(x, y), other.pixel(x, y)) << x << "," << y;
        }
    }
}

TEST_F(PixelCanvasTest, AStrayByteIsItsCodePage1252Character) {
    // A lone 0xE9 is not valid UTF-8, and in code page 1252 it is é, so it must draw exactly what
    // the two bytes C3 A9 draw on the other canvas.
    int first = canvas.text(10, 10, "caf\xe9", SANS, BLACK, WHITE, true, ALL);  // 0xE9 alone
    PixelCanvas other;
    std::string message;
    ASSERT_TRUE(other.open(200, 60, message)) << message;
    other.fill(ALL, WHITE, ALL);
    int second = other.text(10, 10, "caf\xc3\xa9", SANS, BLACK, WHITE, true, ALL);  // UTF-8 é
    EXPECT_EQ(first, second);
    for (int y = 0; y < 60; y++) {
        for (int x = 0; x < 200; x++) {
            ASSERT_EQ(canvas.pixel(x, y), other.pixel(x, y)) << x << "," << y;
        }
    }
}

TEST_F(PixelCanvasTest, ACellCharacterKeepsToItsBoxAndItsMarkJoinsIt) {
    CellCharacter e{U'e', {}};
    CellCharacter accented{U'e', {U'\u0301'}};
    // The box is 10 wide and 20 high at (20, 10), so its ink has to lie within columns 20 to 29
    // and rows 10 to 29.
    canvas.character(20, 10, 10, 20, e, MONO, BLACK, ALL);
    int plain = inked(ALL);
    EXPECT_EQ(inked({20, 10, 30, 30}), plain);
    canvas.fill(ALL, WHITE, ALL);
    canvas.character(20, 10, 10, 20, accented, MONO, BLACK, ALL);
    // U+0301 is a combining acute accent; drawn in the same box as the letter, it can only add ink
    // to the plain count.
    EXPECT_GT(inked(ALL), plain);
}

TEST_F(PixelCanvasTest, ThePictureGoesToAPngFile) {
    canvas.text(5, 5, "png", SANS, BLACK, WHITE, false, ALL);
    // The process id keeps test processes that run at the same time from writing to the same file.
    std::string path = ::testing::TempDir() + "/pixel_canvas_" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(canvas.write_png(path));
    FILE *file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    unsigned char signature[8] = {};
    EXPECT_EQ(std::fread(signature, 1, 8, file), 8u);
    std::fclose(file);
    std::remove(path.c_str());
    // A PNG file starts with a byte that is not text and then the letters PNG, so the check begins
    // at index 1.
    EXPECT_EQ(signature[1], 'P');
    EXPECT_EQ(signature[2], 'N');
    EXPECT_EQ(signature[3], 'G');
    EXPECT_FALSE(canvas.write_png("/nonexistent-folder/x.png"));
}

TEST(PixelCanvasOpen, ASizeBeyondTheLimitIsCutAndAClosedCanvasDrawsNothing) {
    PixelCanvas canvas;
    canvas.fill(ALL, WHITE, ALL);  // before open: nothing, no crash
    EXPECT_EQ(canvas.text(0, 0, "x", SANS, BLACK, WHITE, true, ALL), 0);
    // A canvas that is not open reads as 0, the same value as a black pixel.
    EXPECT_EQ(canvas.pixel(0, 0), 0u);
    std::string message;
    // Sizes below one are raised to one rather than refused, so the canvas opens as a single
    // pixel.
    ASSERT_TRUE(canvas.open(0, -5, message)) << message;
    EXPECT_EQ(canvas.width(), 1);
    EXPECT_EQ(canvas.height(), 1);
    // This test does not use the fixture, so it has to close the canvas and release the fonts
    // itself, in the same order as TearDown.
    canvas.close();
    pixel_fonts_release();
}

}  // namespace
}  // namespace quill
