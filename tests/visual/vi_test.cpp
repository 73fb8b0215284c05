// adjmove, through which every movement result passes, the key table's shape, and the word
// under the cursor.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "ex/optvar.h"
#include "visual/move_support.h"
#include "visual/vi.h"

namespace quill {
namespace {

using test::at;
using test::show;

class AdjustMove : public test::MovementTest {};

struct AdjustCase {
    LINEPOS target;
    std::uint16_t flags;
    std::uint16_t wanted;  // wanted_col before the call
    LINEPOS expected;
    std::uint16_t wanted_after;
};

TEST_F(AdjustMove, ColumnsAreKeptInsideTheLineAndWantedColumnFollows) {
    load("abc\n\tx\n\n  front\n");
    const std::vector<AdjustCase> cases = {
        // A column past the end comes back to the last character, or one past it for input.
        {at(1, 9), 0, 0, at(1, 2), 2},
        {at(1, 9), PAST_END, 0, at(1, 3), 3},
        // Column 2047 is the end of the line and makes up and down keep to the end.
        {at(1, 2047), 0, 0, at(1, 2), WANTED_END},
        {at(1, 2047), PAST_END, 0, at(1, 3), WANTED_END},
        {at(3, 2047), 0, 0, at(3, 0), WANTED_END},
        // An empty line has only column 0.
        {at(3, 4), 0, 7, at(3, 0), 0},
        // The wanted column of a tab is its last screen column.
        {at(2, 0), 0, 0, at(2, 0), 7},
        {at(2, 1), 0, 0, at(2, 1), 8},
        // KEEP_COL finds the character under the wanted column and leaves it alone.
        {at(2, 0), KEEP_COL, 8, at(2, 1), 8},
        {at(2, 0), KEEP_COL, 3, at(2, 0), 3},
        {at(1, 0), KEEP_COL, WANTED_END, at(1, 2), WANTED_END},
        {at(1, 0), KEEP_COL | PAST_END, WANTED_END, at(1, 3), WANTED_END},
        {at(3, 0), KEEP_COL, 5, at(3, 0), 5},
        // TO_FRONT goes to the first non-blank.
        {at(4, 6), TO_FRONT, 0, at(4, 2), 2},
    };
    for (const AdjustCase &c : cases) {
        wanted_col = c.wanted;
        LINEPOS result = adjmove(at(1, 1), c.target, c.flags);
        EXPECT_EQ(show(result), show(c.expected))
            << "target " << show(c.target) << " flags " << c.flags << " wanted " << c.wanted;
        EXPECT_EQ(wanted_col, c.wanted_after)
            << "target " << show(c.target) << " flags " << c.flags;
    }
}

TEST_F(AdjustMove, LinesOutsideTheTextAndFailedMovements) {
    load("one\ntwo\nthree\n");
    EXPECT_EQ(show(adjmove(at(2, 1), at(0, 5), 0)), "1:0");
    // Past the last line: the end of the last line, or its start for a move the user made.
    EXPECT_EQ(show(adjmove(at(2, 1), at(9, 0), 0)), "3:2047");
    EXPECT_EQ(show(adjmove(at(2, 1), at(9, 0), USER_MOVE)), "3:0");
    // A failed movement: 0, or the old position (after a beep) for a move the user made.
    EXPECT_EQ(adjmove(at(2, 1), 0, 0), 0);
    EXPECT_EQ(show(adjmove(at(2, 1), 0, USER_MOVE)), "2:1");
}

TEST_F(AdjustMove, OnlyJumpsLeaveThePreviousContextMark) {
    load("one\ntwo\nthree\n");
    mark[26] = 0;
    adjmove(at(1, 1), at(3, 0), MOVE);
    EXPECT_EQ(mark[26], 0);
    adjmove(at(1, 1), at(3, 0), MOVE | JUMP);
    EXPECT_EQ(show(mark[26]), "1:1");
    adjmove(at(2, 0), 0, JUMP);  // a failed jump leaves it
    EXPECT_EQ(show(mark[26]), "1:1");
}

TEST(KeyTable, EveryEntryHasTheHandlerItsKindCalls) {
    for (int key = 0; key < 128; key++) {
        const ViKey &entry = vi_keys[key];
        int kind = entry.args & 0x0F;
        bool has_handler = entry.handler.none != nullptr;
        bool needs_handler = kind != ARG_NONE && kind != ARG_ZERO && kind != ARG_DIGIT;
        if (needs_handler) {
            EXPECT_TRUE(has_handler) << "key " << key;
        }
        if (kind == ARG_ZERO || kind == ARG_DIGIT) {
            EXPECT_FALSE(has_handler) << "key " << key;
        }
        EXPECT_LE(entry.args >> 4, 4) << "key " << key;
        EXPECT_EQ(entry.flags & (USER_MOVE | PAST_END), 0) << "key " << key;
    }
    // The keys that are empty: they beep, except . and ESC, which the loop handles.
    for (int key : {0, 3, 9, 11, 15, 17, 19, 22, 23, 26, 27, 28, 46, 103, 113, 127}) {
        EXPECT_EQ(vi_keys[key].handler.none, nullptr) << "key " << key;
        EXPECT_EQ(vi_keys[key].flags, 0) << "key " << key;
    }
}

class CursorWord : public test::MovementTest {};

TEST_F(CursorWord, TheAlphanumericWordAroundThePosition) {
    load("foo_bar baz9 !\n" + std::string(200, 'w') + "\n");
    EXPECT_STREQ(get_cursor_word(at(1, 1)), "foo");
    EXPECT_STREQ(get_cursor_word(at(1, 5)), "bar");
    EXPECT_STREQ(get_cursor_word(at(1, 10)), "baz9");
    EXPECT_EQ(get_cursor_word(at(1, 3)), nullptr);
    EXPECT_EQ(get_cursor_word(at(1, 13)), nullptr);
    EXPECT_EQ(get_cursor_word(at(1, 40)), nullptr);  // past the end of the line
    // A word longer than the buffer is cut short.
    EXPECT_EQ(std::string(get_cursor_word(at(2, 150))), std::string(131, 'w'));
}

}  // namespace
}  // namespace quill
