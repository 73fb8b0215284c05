// Movements by the screen: H M L ^_ and z with its keys.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ex/optvar.h"
#include "support/test_terminal.h"
#include "term/curses.h"
#include "term/pcwin.h"
#include "term/redraw.h"
#include "visual/move4.h"
#include "visual/move_support.h"

namespace quill {
namespace {

using test::at;
using test::show;

// Line n reads "line n", so the text of a screen row tells which line of the file is shown there.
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
        // m_z reads further keys by itself, and the tests supply them with ttyread_push.
        ttyread_fake(true);
        // LINES is shared by the whole program, so its value is kept here and put back in
        // TearDown.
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
        // No case expects 7, so a z that left the screen alone would show up as a failure.
        topline = 7;
        ttyread_push(c.keys + 1);
        EXPECT_EQ(show(m_z(c.from, c.count, c.keys[0])), show(c.expected))
            << c.count << "z" << c.keys << " from " << show(c.from);
        EXPECT_EQ(topline, c.top) << c.count << "z" << c.keys;
    }
}

// The first digit comes as the argument and the rest are read until another key ends the number
// and places the line: 1, 0 and . make a window of 10 and then act as z. does. A size that is
// refused, 25 or 0, keeps the 10, but the ending key still works.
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
    // Escape after a digit gives up the whole command, so the 4 is not stored in the window option
    // either.
    EXPECT_EQ(m_z(at(40, 0), 0, '4'), 0);
    EXPECT_EQ(m_z(at(40, 0), 101, '\r'), 0);
    EXPECT_EQ(m_z(at(40, 0), -1, '\r'), 0);
    EXPECT_EQ(topline, 7) << "a refused z leaves the screen";
    EXPECT_EQ(o_window[0], 0);
}

// The scrolling keys on the plain path of a 24 x 80 xterm: 23 text rows and the bottom row.
class Scrolling : public test::MovementTest {
protected:
    void SetUp() override {
        MovementTest::SetUp();
        ttyread_fake(true);
        o_pcbios[0] = 0;
        curses_capture(&output);
        read_description("xterm");
        // The size is set after read_description so that these values hold whatever the
        // description says; they must match the 24 by 80 of the test terminal.
        LINES = 24;
        COLS = 80;
        load(numbered_lines(100));
        mode = MODE_VI;
        cursor = at(1, 0);
        // The first screen is drawn and fed to the terminal here. refresh empties output, so a
        // test afterwards sees just what its own scroll sent.
        redraw(0, false);
        refresh();
    }
    void TearDown() override {
        // The capture points at the output member, so it has to end before the fixture is
        // destroyed.
        curses_capture(nullptr);
        MovementTest::TearDown();
    }
    // Scrolls with key from the cursor, which goes to the result; returns what was sent.
    std::string scroll(long count, int key) {
        LINEPOS result = m_scroll(cursor, count, key);
        EXPECT_NE(result, 0);
        // The cursor must be stored before refresh, which draws the screen around it.
        cursor = result;
        return refresh();
    }
    // Draws, takes what was written since the last call and plays it into the test terminal. The
    // terminal has to be fed every time, because later output may just shift the rows it already
    // shows.
    std::string refresh() {
        redraw(cursor, false);
        wrefresh();
        std::string sent = output;
        output.clear();
        terminal.feed(sent);
        return sent;
    }
    std::string output;
    test::TestTerminal terminal{24, 80};
};

struct ScrollCase {
    const char *keys;  // for the failure message
    long count;
    int key;
    std::int32_t top_before;
    LINEPOS cursor_before;
    std::int32_t top;  // after
    LINEPOS cursor;    // after
};

TEST_F(Scrolling, TheScreenMovesAndTheCursorStaysOnIt) {
    const std::vector<ScrollCase> cases = {
        {"^F", 0, 0x06, 1, at(1, 0), 22, at(22, 0)},
        {"^F", 1, 0x06, 22, at(30, 2), 43, at(43, 0)},
        {"^F near the end", 0, 0x06, 70, at(75, 0), 78, at(100, 0)},
        {"^F at the end", 0, 0x06, 90, at(95, 0), 90, at(100, 0)},
        {"2^F", 2, 0x06, 1, at(1, 0), 45, at(45, 0)},
        {"^B", 0, 0x02, 43, at(43, 0), 22, at(43, 0)},
        {"^B", 0, 0x02, 43, at(60, 0), 22, at(44, 0)},
        {"^B at the top", 0, 0x02, 10, at(20, 3), 1, at(1, 0)},
        {"3^B", 3, 0x02, 80, at(85, 0), 13, at(35, 0)},
        {"^D", 0, 0x04, 1, at(5, 3), 13, at(13, 0)},
        {"^D", 0, 0x04, 1, at(20, 3), 13, at(20, 3)},
        {"^U", 0, 0x15, 30, at(40, 1), 18, at(40, 1)},
        {"^U", 0, 0x15, 30, at(52, 1), 18, at(40, 0)},
        {"^E", 0, 0x05, 13, at(18, 0), 14, at(18, 0)},
        {"3^E", 3, 0x05, 13, at(13, 4), 16, at(16, 0)},
        {"^Y", 0, 0x19, 13, at(35, 0), 12, at(34, 0)},
        {"^Y at the top", 0, 0x19, 1, at(10, 2), 1, at(1, 0)},
    };
    for (const ScrollCase &c : cases) {
        topline = c.top_before;
        cursor = c.cursor_before;
        redraw(0, false);
        refresh();
        // Each starting cursor lies within the 23 rows below top_before, so drawing should leave
        // the top alone; if it does not, the numbers after it mean nothing.
        ASSERT_EQ(topline, c.top_before) << c.keys;
        scroll(c.count, c.key);
        EXPECT_EQ(topline, c.top) << c.keys << " from line " << c.top_before << " on top";
        EXPECT_EQ(show(cursor), show(c.cursor)) << c.keys << " from " << show(c.cursor_before);
        EXPECT_EQ(terminal.text(0), "line " + std::to_string(c.top)) << c.keys;
        EXPECT_EQ(o_nearscroll[0], 15) << "nearscroll is restored";
    }
}

TEST_F(Scrolling, ACountForHalfScreensBecomesTheScrollOption) {
    scroll(5, 0x04);
    EXPECT_EQ(o_scroll[0], 5);
    EXPECT_EQ(topline, 6);
    scroll(0, 0x04);
    EXPECT_EQ(topline, 11);
    scroll(0, 0x15);
    EXPECT_EQ(topline, 6);
    // 40 is more than the 23 text rows, so the option keeps its 5.
    scroll(40, 0x04);
    EXPECT_EQ(o_scroll[0], 5) << "more than a screen is not taken";
}

TEST_F(Scrolling, LineScrollsShiftTheRowsWhereTheTerminalCan) {
    topline = 20;
    cursor = at(30, 0);
    redraw(0, false);
    refresh();
    std::string sent = scroll(0, 0x19);
    EXPECT_EQ(topline, 19);
    EXPECT_NE(sent.find("\033M"), std::string::npos) << "scrolled back by one row";
    // Drawing 23 rows of seven characters would take at least 161 bytes, so a size under 100 shows
    // that the rows were shifted and just the new one was written.
    EXPECT_LT(sent.size(), 100u);
    sent = scroll(0, 0x05);
    EXPECT_EQ(topline, 20);
    EXPECT_LT(sent.size(), 100u);
    EXPECT_EQ(terminal.text(22), "line 42");

    char *insert_line = AL, *reverse_scroll = SR;
    AL = SR = nullptr;  // a terminal that cannot: everything is drawn again
    sent = scroll(0, 0x19);
    // The two terminal strings are shared, so they are put back right after the one scroll that
    // must do without them.
    AL = insert_line;
    SR = reverse_scroll;
    EXPECT_EQ(topline, 19);
    EXPECT_EQ(sent.find("\033M"), std::string::npos);
    EXPECT_EQ(terminal.text(0), "line 19");
    EXPECT_EQ(terminal.text(22), "line 41");
}

}  // namespace
}  // namespace quill
