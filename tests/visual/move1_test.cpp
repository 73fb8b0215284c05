// Line, mark and within-line movements: j k + - _ G, ' and backquote, l h space, | ^X, ^ $.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ex/optvar.h"
#include "term/redraw.h"
#include "visual/move1.h"
#include "visual/move_support.h"

namespace quill {
namespace {

using test::at;
using test::show;

class LineMovements : public test::MovementTest {};

// One movement and its result. A count of 0 means that none was typed, and an expected position of
// 0 means that the movement fails.
struct LineCase {
    int key;
    LINEPOS from;
    long count;
    LINEPOS expected;
};

TEST_F(LineMovements, UpDownAndGoToKeepTheColumnAndStayInsideTheText) {
    load("one\ntwo\nthree\nfour\nfive\n");
    const std::vector<LineCase> cases = {
        {'j', at(1, 2), 0, at(2, 2)},  {'j', at(1, 2), 3, at(4, 2)},  {'j', at(5, 0), 0, 0},
        {'j', at(2, 0), 4, 0},         {'\n', at(1, 1), 2, at(3, 1)}, {'\r', at(4, 0), 1, at(5, 0)},
        {0x0e, at(1, 0), 0, at(2, 0)}, {'+', at(1, 0), 4, at(5, 0)},  {'k', at(3, 1), 0, at(2, 1)},
        {'k', at(1, 0), 0, 0},         {'-', at(5, 0), 4, at(1, 0)},  {0x10, at(2, 0), 2, 0},
        {'_', at(2, 3), 0, at(2, 3)},  {'_', at(2, 3), 3, at(4, 3)},  {'_', at(4, 0), 3, 0},
        {'G', at(2, 2), 0, at(5, 0)},  {'G', at(5, 2), 1, at(1, 0)},  {'G', at(1, 0), 5, at(5, 0)},
    };
    for (const LineCase &c : cases) {
        EXPECT_EQ(show(m_updnto(c.from, c.count, c.key)), show(c.expected))
            << "key " << c.key << " from " << show(c.from) << " count " << c.count;
    }
}

TEST_F(LineMovements, GBeyondTheLastLineSaysHowManyLinesThereAre) {
    load("a\nb\nc\n");
    EXPECT_EQ(m_updnto(at(2, 0), 4, 'G'), 0);
    EXPECT_EQ(last_message(), "Only 3 lines");
    // A negative count is refused as well, not taken as a distance from the end.
    EXPECT_EQ(m_updnto(at(2, 0), -1, 'G'), 0);
}

TEST_F(LineMovements, MarksAndThePreviousContext) {
    load("a\nbb\nccc\n");
    EXPECT_EQ(m_tomark(at(3, 1), 0, '\''), at(1, 0)) << "no previous context: line 1";
    EXPECT_EQ(m_tomark(at(3, 1), 0, '`'), at(1, 0));
    // Slot 26, after the 26 letters, holds the previous context, and both quote keys read it.
    mark[26] = at(2, 1);
    EXPECT_EQ(m_tomark(at(3, 1), 0, '\''), at(2, 1));
    mark['c' - 'a'] = at(3, 2);
    EXPECT_EQ(m_tomark(at(1, 0), 0, 'c'), at(3, 2));
    // The movements that succeeded must have left no message, so the one checked next comes from
    // the unset mark.
    EXPECT_TRUE(msg_history().empty());
    EXPECT_EQ(m_tomark(at(1, 0), 0, 'd'), 0);
    EXPECT_EQ(last_message(), "mark 'd is unset");
    EXPECT_EQ(m_tomark(at(1, 0), 0, 'A'), 0) << "only a-z name marks";
    EXPECT_EQ(m_tomark(at(1, 0), 0, 27), 0);
}

class ColumnMovements : public test::MovementTest {};

// One case on a single line. op is the key of the pending operator, or 0 for a plain movement.
struct ColumnCase {
    const char *line;
    int from;
    long count;
    int op;
    LINEPOS expected;  // on line 1
};

// With an operator the result is the last character covered, so the target is from + count - 1. In
// "abcd", 4 from column 0 ends at column 3, while 4 from column 1 would need column 4 and fails.
// The count goes by characters, so a tab is one step.
TEST_F(ColumnMovements, RightStopsAtTheLastCharacterAndEndsEarlierWithAnOperator) {
    const std::vector<ColumnCase> cases = {
        {"abcd", 0, 0, 0, at(1, 1)},
        {"abcd", 0, 3, 0, at(1, 3)},
        {"abcd", 0, 4, 0, 0},
        {"abcd", 3, 0, 0, 0},
        {"abcd", 0, 4, 'd', at(1, 3)},
        {"abcd", 3, 1, 'd', at(1, 3)},
        {"abcd", 1, 4, 'd', 0},
        {"", 0, 0, 0, 0},
        {"", 0, 1, 'd', 0},
        {"a\tb", 0, 1, 0, at(1, 1)},
    };
    for (const ColumnCase &c : cases) {
        load(std::string(c.line) + "\n");
        EXPECT_EQ(show(m_right(at(1, c.from), c.count, 'l', c.op)), show(c.expected))
            << '"' << c.line << "\" from " << c.from << " count " << c.count << " op " << c.op;
    }
}

// A count that goes too far fails instead of stopping at column 0: from column 3, three steps work
// and four do not.
TEST_F(ColumnMovements, LeftStopsAtColumnZero) {
    load("abcd\n");
    EXPECT_EQ(m_left(at(1, 3), 0), at(1, 2));
    EXPECT_EQ(m_left(at(1, 3), 3), at(1, 0));
    EXPECT_EQ(m_left(at(1, 3), 4), 0);
    EXPECT_EQ(m_left(at(1, 0), 0), 0);
}

struct ScreenColumnCase {
    const char *line;
    int key;
    long count;
    LINEPOS expected;  // on line 1
};

// Screen columns count from 1. In "a\tbc" the a fills column 1, the tab 2 to 8, b 9 and c 10, so 2
// and 8 both give the tab. A control character takes two columns, so after \x01 the x is in column
// 3. Beyond the text the result is column 2047, not a failure.
TEST_F(ColumnMovements, BarGoesToTheCharacterCoveringAScreenColumn) {
    const std::vector<ScreenColumnCase> cases = {
        {"abcdef", '|', 0, at(1, 0)}, {"abcdef", '|', 1, at(1, 0)},    {"abcdef", '|', 3, at(1, 2)},
        {"abcdef", '|', 6, at(1, 5)}, {"abcdef", '|', 7, at(1, 2047)}, {"a\tbc", '|', 2, at(1, 1)},
        {"a\tbc", '|', 8, at(1, 1)},  {"a\tbc", '|', 9, at(1, 2)},     {"a\tbc", '|', 10, at(1, 3)},
        {"\x01x", '|', 2, at(1, 0)},  {"\x01x", '|', 3, at(1, 1)},     {"", '|', 5, at(1, 2047)},
    };
    for (const ScreenColumnCase &c : cases) {
        load(std::string(c.line) + "\n");
        EXPECT_EQ(show(m_tocol(at(1, 0), c.count, c.key)), show(c.expected))
            << '"' << c.line << "\" count " << c.count;
    }
}

// The text is not loaded again between the changes, so each result has to follow the options as
// they are at the call. With \fB hidden, c follows b directly in column 10, which is index 6. With
// tabs of 4, the tab ends at column 4 and b is in column 5.
TEST_F(ColumnMovements, TheScreenColumnFollowsListAndFontChanges) {
    load("a\tb\\fBcd\n");
    o_list[0] = 1;  // the tab shows as ^I: two columns
    EXPECT_EQ(m_tocol(at(1, 0), 4, '|'), at(1, 2));
    o_list[0] = 0;
    o_charattr[0] = 1;  // \fB takes no room
    EXPECT_EQ(m_tocol(at(1, 0), 10, '|'), at(1, 6));
    o_tabstop[0] = 4;
    EXPECT_EQ(m_tocol(at(1, 0), 5, '|'), at(1, 2));
}

TEST_F(ColumnMovements, ControlXCountsFromTheLeftEdgeOfTheScreen) {
    load(std::string(100, 'x') + "\n");
    EXPECT_EQ(m_tocol(at(1, 0), 0, 0x18), at(1, 79)) << "no count: the right edge";
    EXPECT_EQ(m_tocol(at(1, 0), 5, 0x18), at(1, 4));
    // With 30 columns scrolled off, count 1 means index 30. The right edge would be index 109,
    // past the 100 characters of the line, so the case without a count gives 2047.
    leftcol = 30;
    EXPECT_EQ(m_tocol(at(1, 0), 1, 0x18), at(1, 30));
    EXPECT_EQ(m_tocol(at(1, 0), 0, 0x18), at(1, 2047)) << "the line ends before the edge";
    // leftcol is global, so the scroll is undone for the tests that follow.
    leftcol = 0;
}

TEST_F(ColumnMovements, FrontAndRear) {
    load("  \tword here\n   \n\n");
    EXPECT_EQ(m_front(at(1, 7), 0), at(1, 3));
    EXPECT_EQ(m_front(at(2, 0), 5), at(2, 3)) << "a blank line: past its blanks";
    EXPECT_EQ(m_front(at(3, 0), 0), at(3, 0));
    // The count and the length of the line make no difference: the result is column 2047 even on
    // an empty line.
    EXPECT_EQ(m_rear(at(1, 0), 3), at(1, 2047));
    EXPECT_EQ(m_rear(at(3, 0), 0), at(3, 2047));
}

}  // namespace
}  // namespace quill
