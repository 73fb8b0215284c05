#include <cstdint>
#include <cstdlib>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "support/fixture.h"
#include "win/wincursor.h"

namespace quill::test {
namespace {

// The 16-bit scroll bar stands for every line of any text: its ends are the first and the last
// line, its positions go with the lines, and a released box finds the line it stood for.
TEST_F(EditorTest, TheScrollBarSpreadsItsRangeOverTheWholeText) {
    struct Case {
        std::int32_t lines;  // lines of the text
        std::int32_t line;   // the cursor's line
        int position;        // where the box stands
    } cases[] = {
        {100, 1, 1},
        {100, 57, 57},
        {32767, 32767, 32767},  // one to one
        {1000000, 1, 1},
        {1000000, 1000000, 32767},  // the ends
        {1000000, 500000, 16383},
        {14000000, 7000000, 16383},  // the middle
    };
    std::int32_t saved = nlines;
    for (const Case &c : cases) {
        nlines = c.lines;
        EXPECT_EQ(scroll_bar_position(c.line), c.position) << c.lines << " lines, line " << c.line;
        std::int32_t back = scroll_bar_line(c.position);
        EXPECT_LE(std::abs(back - c.line), c.lines / 32766 + 1)
            << c.lines << " lines, line " << c.line;
        EXPECT_LE(scroll_bar_line(c.position), scroll_bar_line(c.position + 1));
    }
    nlines = saved;
}

}  // namespace
}  // namespace quill::test
