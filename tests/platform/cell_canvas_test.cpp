// The desktop window's picture: cells drawn in pixels with the cell font, the XOR cursor block.
#include "platform/cell_canvas.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

namespace quill {
namespace {

constexpr BackendColour WHITE{255, 255, 255};
constexpr BackendColour BLACK{0, 0, 0};
constexpr BackendColour GREY{192, 192, 192};
constexpr BackendRect ALL{0, 0, 1000, 1000};

class CellCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string message;
        ASSERT_TRUE(canvas.open(CellFont{}, 10, 4, message)) << message;
        canvas.fill({0, 0, 10, 4}, WHITE, ALL);
    }
    void TearDown() override {
        canvas.close();
        cell_canvas_release_fonts();
    }
    // Pixels in the cell that are not white.
    int inked(int column, int row) const {
        int count = 0;
        for (int y = 0; y < canvas.cell_height(); y++)
            for (int x = 0; x < canvas.cell_width(); x++)
                if (canvas.pixel(column * canvas.cell_width() + x,
                                 row * canvas.cell_height() + y) != 0xFFFFFF)
                    count++;
        return count;
    }
    CellCanvas canvas;
};

TEST_F(CellCanvasTest, TheCellIsTheFontsSizeAndThePictureAWholeGrid) {
    // A 10-point fixed-pitch face at 96 pixels an inch: about 8 by 16 pixels.
    EXPECT_GE(canvas.cell_width(), 5);
    EXPECT_LE(canvas.cell_width(), 12);
    EXPECT_GE(canvas.cell_height(), 10);
    EXPECT_LE(canvas.cell_height(), 22);
    EXPECT_EQ(canvas.pixel_width(), 10 * canvas.cell_width());
    EXPECT_EQ(canvas.pixel_height(), 4 * canvas.cell_height());
}

TEST_F(CellCanvasTest, TextInksOnlyTheCellsOfItsCharactersInsideTheClip) {
    canvas.text(1, 1, "M M\x01", BLACK, WHITE, true, {0, 0, 3, 4});
    EXPECT_GT(inked(1, 1), 0);
    EXPECT_EQ(inked(2, 1), 0);  // a blank
    EXPECT_EQ(inked(3, 1), 0);  // clipped
    EXPECT_EQ(inked(4, 1), 0);  // a control character draws nothing, and is clipped too
    EXPECT_EQ(inked(1, 0), 0);
    EXPECT_EQ(inked(1, 2), 0);
}

TEST_F(CellCanvasTest, OpaqueTextFillsItsCellsAndTransparentTextKeepsTheBackground) {
    struct Case {
        bool opaque;
        std::uint32_t corner;  // the top-left pixel of the blank cell
    };
    for (const Case &c : {Case{true, 0xC0C0C0u}, Case{false, 0xFFFFFFu}}) {
        canvas.fill({0, 0, 10, 4}, WHITE, ALL);
        canvas.text(0, 2, " ", BLACK, GREY, c.opaque, ALL);
        EXPECT_EQ(canvas.pixel(0, 2 * canvas.cell_height()), c.corner) << c.opaque;
    }
}

TEST_F(CellCanvasTest, InvertingTwiceRestoresAndStaysInsideTheGrid) {
    canvas.text(0, 0, "Quill", BLACK, WHITE, true, ALL);
    std::vector<std::uint32_t> before;
    for (int y = 0; y < canvas.pixel_height(); y++)
        for (int x = 0; x < canvas.pixel_width(); x++)
            before.push_back(canvas.pixel(x, y));
    canvas.invert({2, 0, 3, 1}, ALL);
    EXPECT_EQ(canvas.pixel(2 * canvas.cell_width(), 0), 0x000000u);  // white became black
    EXPECT_EQ(canvas.pixel(0, canvas.cell_height()), 0xFFFFFFu);     // outside the block
    canvas.invert({2, 0, 3, 1}, ALL);
    canvas.invert({-5, -5, 50, 50}, {8, 2, 20, 20});  // clipped to the grid's last cells
    canvas.invert({8, 2, 10, 4}, ALL);
    std::vector<std::uint32_t> after;
    for (int y = 0; y < canvas.pixel_height(); y++)
        for (int x = 0; x < canvas.pixel_width(); x++)
            after.push_back(canvas.pixel(x, y));
    EXPECT_EQ(before, after);
}

TEST_F(CellCanvasTest, ANewSizeMakesANewGrid) {
    std::string message;
    ASSERT_TRUE(canvas.open(CellFont{}, 120, 40, message)) << message;
    EXPECT_EQ(canvas.columns(), 120);
    EXPECT_EQ(canvas.rows(), 40);
    EXPECT_EQ(canvas.pixel_width(), 120 * canvas.cell_width());
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

// fonts-dejavu-core (a build dependency) brings a fixed-pitch face; proportional ones stay out.
TEST(FixedPitchFaces, ListsTheMonospacedFacesOnceEach) {
    std::vector<std::string> faces = fixed_pitch_faces();
    EXPECT_NE(std::find(faces.begin(), faces.end(), "DejaVu Sans Mono"), faces.end());
    EXPECT_EQ(std::find(faces.begin(), faces.end(), "DejaVu Sans"), faces.end());
    EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end()));
    EXPECT_EQ(std::adjacent_find(faces.begin(), faces.end()), faces.end());
    cell_canvas_release_fonts();
}

}  // namespace
}  // namespace quill
