// Movements by the screen: H M L ^_ and z with its keys.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ex/optvar.h"
#include "term/curses.h"
#include "term/pcwin.h"
#include "term/redraw.h"
#include "visual/move4.h"
#include "visual/move_support.h"

namespace quill {
namespace {

using test::at;
using test::show;

std::string numbered_lines(int count) {
    std::string text;
    for (int i = 1; i <= count; i++) {
        text += "line " + std::to_string(i) + "\n";
    }
    return text;
}

class ScreenMovements : public test::MovementTest {
protected:
    void SetUp() override {
        MovementTest::SetUp();
        ttyread_fake(true);
        saved_lines = LINES;
        LINES = 25;  // 24 text rows and the bottom row
        load(numbered_lines(100));
    }
    void TearDown() override {
        LINES = saved_lines;
        topline = 1;
        MovementTest::TearDown();
    }
    int saved_lines = 0;
};

struct RowCase {
    int key;
    long count;
    std::int32_t top;
    LINEPOS expected;
};

TEST_F(ScreenMovements, RowsCountFromTheTopTheBottomOrTheMiddleOfTheScreen) {
    const std::vector<RowCase> cases = {
        {'H', 0, 10, at(10, 0)}, {'H', 3, 10, at(12, 0)},  {0x1f, 2, 10, at(11, 0)},
        {'L', 0, 10, at(33, 0)}, {'L', 3, 10, at(31, 0)},  {'M', 0, 10, at(22, 0)},
        {'M', 7, 1, at(13, 0)},  {'L', 0, 90, at(100, 0)}, {'H', 30, 90, at(100, 0)},
    };
    for (const RowCase &c : cases) {
        topline = c.top;
        EXPECT_EQ(show(m_row(at(50, 3), c.count, c.key)), show(c.expected))
            << c.count << static_cast<char>(c.key) << " with line " << c.top << " on top";
    }
}

struct ZCase {
    const char *keys;  // the key after z and those read after it
    LINEPOS from;
    long count;
    LINEPOS expected;
    std::int32_t top;
};

TEST_F(ScreenMovements, ZPutsTheLineAtTheTopBottomOrMiddle) {
    const std::vector<ZCase> cases = {
        {"\r", at(40, 3), 0, at(40, 3), 40},    {"\n", at(40, 3), 50, at(50, 0), 50},
        {"+", at(40, 3), 0, at(40, 3), 40},     {"-", at(40, 3), 0, at(40, 3), 17},
        {".", at(40, 3), 0, at(40, 3), 28},     {"z", at(40, 3), 60, at(60, 0), 48},
        {"-", at(5, 0), 0, at(5, 0), 1},        {".", at(3, 1), 0, at(3, 1), 1},
        {"\r", at(100, 0), 0, at(100, 0), 100},
    };
    for (const ZCase &c : cases) {
        topline = 7;
        ttyread_push(c.keys + 1);
        EXPECT_EQ(show(m_z(c.from, c.count, c.keys[0])), show(c.expected))
            << c.count << "z" << c.keys << " from " << show(c.from);
        EXPECT_EQ(topline, c.top) << c.count << "z" << c.keys;
    }
}

TEST_F(ScreenMovements, ZDigitsSetTheWindowWhenTheyFitTheScreen) {
    ttyread_push("0.");
    EXPECT_EQ(m_z(at(40, 0), 0, '1'), at(40, 0));
    EXPECT_EQ(o_window[0], 10);
    ttyread_push("5\r");
    EXPECT_EQ(m_z(at(40, 0), 0, '2'), at(40, 0));
    EXPECT_EQ(o_window[0], 10) << "25 rows do not fit a 24-row window";
    ttyread_push("\r");
    EXPECT_EQ(m_z(at(40, 0), 0, '0'), at(40, 0));
    EXPECT_EQ(o_window[0], 10);
}

TEST_F(ScreenMovements, ZRefusesOtherKeysAndLinesOutsideTheText) {
    topline = 7;
    EXPECT_EQ(m_z(at(40, 0), 0, 'x'), 0);
    ttyread_push("\x1b");
    EXPECT_EQ(m_z(at(40, 0), 0, '4'), 0);
    EXPECT_EQ(m_z(at(40, 0), 101, '\r'), 0);
    EXPECT_EQ(m_z(at(40, 0), -1, '\r'), 0);
    EXPECT_EQ(topline, 7) << "a refused z leaves the screen";
    EXPECT_EQ(o_window[0], 0);
}

}  // namespace
}  // namespace quill
