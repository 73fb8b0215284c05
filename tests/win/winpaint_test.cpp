// The character-window driver: the screen image the curses layer draws into, its painting into
// the character window, the grid's size and the key reader over the keystroke queue.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "buffer/chars.h"
#include "ex/lquill.h"
#include "platform/windows.h"
#include "support/window_fixture.h"
#include "term/curses.h"
#include "term/pcwin.h"
#include "win/wcolor.h"
#include "win/winchque.h"
#include "win/winchr.h"
#include "win/winpaint.h"
#include "win/wintop.h"

namespace quill::test {
namespace {

// The tests call the v_ functions as the curses layer does and then look in two places. The image,
// read through row and the pcwin_ functions, changes with the write itself. The desktop, read
// through shown, is looked at after win_flush, which paints the image into the window.
class DriverTest : public WindowTest {
protected:
    // Without the cast a byte such as \xe9 would reach v_put as a negative number where char is
    // signed. Multi-byte characters go in one byte at a time, so v_put has to put them together.
    void write(const std::string &text) {
        for (char c : text) {
            v_put(static_cast<unsigned char>(c));
        }
    }
    // The desktop cell that shows the grid's cell (column, row).
    const HeadlessCell &shown(int column, int row) {
        // The grid cell is scaled to client coordinates first and moved to the desktop second,
        // because the window need not start at the desktop's corner.
        POINT point{column * char_space, row * line_space};
        ClientToScreen(ghWnd, &point);
        return desktop->cell(point.x, point.y);
    }
    // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
    // "". Written trailing blanks cannot be told from untouched cells this way; tests that care
    // check attributes.
    std::string row(int r) {
        std::string text = pcwin_row_text(r);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};

TEST_F(DriverTest, WritingTheLastCellWrapsAndScrollsTheImage) {
    int last = v_rows() - 1;
    v_move(0, 0);
    write("top");
    // One character in the bottom right cell moves the cursor past the end of the grid, so the
    // whole image shifts up one row: Z ends on row last - 1 and the cursor on the new, empty last
    // row.
    v_move(v_cols() - 1, last);
    write("Z");
    EXPECT_EQ(cur_row, last);
    EXPECT_EQ(cur_col, 0);
    EXPECT_EQ(row(last - 1), std::string(static_cast<std::size_t>(v_cols()) - 1, ' ') + "Z");
    EXPECT_EQ(row(last), "");
    EXPECT_EQ(row(0), "") << "the top row scrolled away";
}

TEST_F(DriverTest, ControlCharactersMoveTheCursor) {
    v_move(0, 1);
    // Step by step: \b returns to column 2 and X replaces c, \r returns to column 0 and Y replaces
    // a, giving YbX. The \n goes down and also back to column 0, so q starts row 2 and leaves the
    // cursor at column 1.
    write("abc\bX\rY\nq");
    EXPECT_EQ(row(1), "YbX");
    EXPECT_EQ(row(2), "q");
    EXPECT_EQ(cur_col, 1);
    v_move(0, 3);
    write("\b");
    EXPECT_EQ(cur_col, 0) << "backspace stops at column 0";
}

TEST_F(DriverTest, ClearingStandoutTextLeavesRegularBlanks) {
    v_move(0, 2);
    write("ab");
    vmode = ATTR_STANDOUT;
    write("STAND");
    vmode = ATTR_NORMAL;
    // The row is abSTAND, with standout on columns 2 to 6. Clearing from column 3 keeps the S and
    // its attribute; columns 3 to 6 must lose theirs with their letters.
    v_move(3, 2);
    v_ce();
    EXPECT_EQ(row(2), "abS");
    EXPECT_EQ(pcwin_cell_attribute(2, 2), ATTR_STANDOUT);
    for (int column = 3; column < 8; column++) {
        EXPECT_EQ(pcwin_cell_attribute(2, column), ATTR_NORMAL) << column;
    }
    EXPECT_TRUE(pcwin_row_changed(2));
}

TEST_F(DriverTest, RowMovesCarryTextAndMarkRowsChanged) {
    for (int r = 0; r < 4; r++) {
        v_move(0, r);
        write(std::string(1, static_cast<char>('a' + r)));
    }
    // The flush takes away the changed marks left by the writes, so the marks checked below come
    // from v_al.
    win_flush();
    v_move(0, 1);
    v_al();
    // The joined rows show that no text was lost: a, the new blank row, b, c, d. The next check
    // shows where the blank row went.
    EXPECT_EQ(row(0) + row(1) + row(2) + row(3) + row(4), "abcd");
    EXPECT_EQ(row(1), "");
    EXPECT_FALSE(pcwin_row_changed(0));
    EXPECT_TRUE(pcwin_row_changed(1));
    // The insertion pushes down the rows below it as far as the bottom, so the last row must be
    // repainted as well.
    EXPECT_TRUE(pcwin_row_changed(v_rows() - 1));
    v_dl();
    EXPECT_EQ(row(1), "b");
    // Scrolling down puts a blank row on top and moves a to row 1.
    v_sr();
    EXPECT_EQ(row(0), "");
    EXPECT_EQ(row(1), "a");
    EXPECT_EQ(row(v_rows() - 1), "");
}

TEST_F(DriverTest, TrailingStandoutBlanksShowTheRegularColours) {
    win_colors.mode = 2;  // DOS Colors: messages magenta, regular text white, both on navy
    v_move(0, 0);
    vmode = ATTR_STANDOUT;
    write("M   ");
    vmode = ATTR_NORMAL;
    win_flush();
    const WTERMCOLOR &scheme = win_colors.schemes[2];
    // A COLORREF packs its three channels into one number, so they are taken out one by one to
    // compare with a BackendColour.
    auto same = [](const BackendColour &shown, COLORREF wanted) {
        return shown == BackendColour{static_cast<std::uint8_t>(GetRValue(wanted)),
                                      static_cast<std::uint8_t>(GetGValue(wanted)),
                                      static_cast<std::uint8_t>(GetBValue(wanted))};
    };
    EXPECT_TRUE(same(shown(0, 0).foreground, scheme.foreground[1]));
    EXPECT_EQ(shown(0, 0).character, 'M');
    // The three blanks were written in standout but end the row, so they are painted with entry 0,
    // the regular text, instead of entry 1.
    for (int column = 1; column < 4; column++) {
        EXPECT_TRUE(same(shown(column, 0).foreground, scheme.foreground[0])) << column;
        EXPECT_TRUE(same(shown(column, 0).background, scheme.background[0])) << column;
    }
}

TEST_F(DriverTest, ASchemeModeOutOfRangeDrawsTheDefaultAndIsReset) {
    // The mode is the index into win_colors.schemes, so painting has to replace a bad one before
    // it looks up a colour.
    win_colors.mode = 7;
    v_move(0, 0);
    write("x");
    win_flush();
    EXPECT_EQ(win_colors.mode, 0);
    EXPECT_EQ(shown(0, 0).background, (BackendColour{255, 255, 255}));
}

TEST_F(DriverTest, TheCursorBlockMovesWithTheCursor) {
    v_move(5, 3);
    win_flush();
    int column = -1, r = -1;
    ASSERT_TRUE(desktop->cursor_cell(&column, &r));
    // The grid position serves as client coordinates without scaling by char_space and line_space,
    // so this check expects one desktop cell for one grid cell.
    POINT at{5, 3};
    ClientToScreen(ghWnd, &at);
    EXPECT_EQ(column, at.x);
    EXPECT_EQ(r, at.y);
    v_move(9, 4);
    win_flush();
    ASSERT_TRUE(desktop->cursor_cell(&column, &r));
    EXPECT_FALSE(shown(5, 3).inverted) << "no block left at the old place";
    EXPECT_TRUE(shown(9, 4).inverted);
    // The block is an inversion of the cell. If a flush simply inverted again, a second flush
    // without a move would wipe the block out.
    win_flush();
    EXPECT_TRUE(shown(9, 4).inverted) << "flushing again keeps one block";
}

TEST_F(DriverTest, TheGridFollowsTheClientSizeAndTheThirdResizeAsksForARedraw) {
    mode = MODE_VI;
    // Starting from 0 makes the next two calls count as the two sizes that come with a new window.
    resize_count = 0;
    int bar = bar_margin;
    int scroll = GetSystemMetrics(SM_CXVSCROLL);
    // The size includes the scroll bar and the bar margin, which the grid does not get: 60 +
    // scroll by 20 + bar leaves 60 columns and 20 rows.
    win_set_size(60 + scroll, 20 + bar);
    win_set_size(61 + scroll, 21 + bar);
    EXPECT_EQ(queued(), "") << "the first two sizes come from making the window";
    EXPECT_EQ(v_cols(), 61);
    EXPECT_EQ(v_rows(), 21);
    EXPECT_EQ(COLS, 61);
    EXPECT_EQ(LINES, 21);
    win_set_size(70 + scroll, 22 + bar);
    EXPECT_EQ(queued(), "\x0c");
    // A size too small for any use stops at 30 columns and 2 rows. The redraw key is queued once
    // more, not twice, since queued has taken the earlier one out.
    win_set_size(3, 1);
    EXPECT_EQ(v_cols(), 30);
    EXPECT_EQ(v_rows(), 2);
    EXPECT_EQ(queued(), "\x0c");
}

TEST_F(DriverTest, AResizeInExModeKeepsTheLinesAndQueuesNothing) {
    mode = MODE_EX;
    // With 2 already counted, the coming resize is the third, which would queue a redraw in visual
    // mode. The empty queue is therefore due to the mode.
    resize_count = 2;
    int last = v_rows() - 1;
    v_move(0, last - 1);
    write("output line\n:");
    // The grid shrinks to 12 rows and the text keeps its place at the foot: the last two rows
    // become rows 10 and 11.
    win_set_size(50 + GetSystemMetrics(SM_CXVSCROLL), 12 + bar_margin);
    EXPECT_EQ(queued(), "");
    EXPECT_EQ(row(10), "output line");
    EXPECT_EQ(row(11), ":");
}

TEST_F(DriverTest, TheKeyReaderTurnsANulPairIntoAFunctionKey) {
    char keys[4] = {};
    // int{'H'} gives all the elements one type, which the braced list needs.
    for (int c : {0, int{'H'}, int{'x'}, 0}) {
        winch_addch(c);
    }
    // charkey is set to the number of bytes queued; the reader brings it down to 0 as it takes
    // them.
    charkey = 4;
    ASSERT_EQ(ttyread(keys, 4, 0), 2);
    EXPECT_EQ(std::string(keys, 2), "#H");
    // The NUL behind x stays for the next read, although there is room for it here.
    ASSERT_EQ(ttyread(keys, 4, 0), 1);
    EXPECT_EQ(keys[0], 'x');
    ASSERT_EQ(ttyread(keys, 4, 0), 1);
    EXPECT_EQ(keys[0], '\0') << "a NUL that is the last queued byte is a NUL";
    EXPECT_EQ(charkey, 0);
    EXPECT_EQ(ttyread(keys, 4, 1), 0) << "a timeout with nothing queued returns at once";
}

TEST_F(DriverTest, AKeyReaderWithRoomForOneGetsAFunctionKeyInTwoReads) {
    char key = 0;
    winch_addch(0);
    winch_addch('P');
    charkey = 2;
    ASSERT_EQ(ttyread(&key, 1, 0), 1);
    // The second half has to be kept between the calls, and charkey reaches 0 once it has been
    // handed over.
    EXPECT_EQ(key, '#');
    ASSERT_EQ(ttyread(&key, 1, 1), 1);
    EXPECT_EQ(key, 'P');
    EXPECT_EQ(charkey, 0);
}

TEST_F(DriverTest, TypedKeysReachTheKeyReaderThroughTheWindow) {
    // Nothing is queued before the first read, so the keys must come in through the window while
    // ttyread waits.
    type_later("i<Up>");
    char keys[4] = {};
    ASSERT_EQ(ttyread(keys, 4, 0), 1);
    EXPECT_EQ(keys[0], 'i');
    ASSERT_EQ(ttyread(keys, 4, 0), 2);
    EXPECT_EQ(std::string(keys, 2), "#H");
}

// UTF-8 text: a cell holds a character with its marks; a wide character takes two cells and
// goes whole to the next row when only one is left; writing over half of one blanks the other.
TEST_F(DriverTest, CellsHoldCharactersAndWideOnesTakeTwo) {
    text_encoding = TextEncoding::Utf8;
    v_move(0, 1);
    write("caf\xc3\xa9 e\xcc\x81 \xe6\x97\xa5\xe6\x9c\xac!");
    EXPECT_EQ(row(1), "caf\xc3\xa9 e\xcc\x81 \xe6\x97\xa5\xe6\x9c\xac!");
    EXPECT_EQ(cur_col, 12);  // café 4, a blank, é 1, a blank, 日本 4, ! 1
    // The cells are: caf and é at 0 to 3, é at 5, 日 at 7 and 8, 本 at 9 and 10, ! at 11. Writing at
    // 8 blanks 7, hence the two blanks before x.
    v_move(8, 1);
    write("x");  // over the right half of 日
    EXPECT_EQ(row(1), "caf\xc3\xa9 e\xcc\x81  x\xe6\x9c\xac!");
    v_move(v_cols() - 1, 2);
    write("\xe6\x97\xa5");
    EXPECT_EQ(row(2), "") << "the last cell stays blank";
    EXPECT_EQ(row(3), "\xe6\x97\xa5");
    EXPECT_EQ(cur_col, 2);
    v_move(0, 4);
    // \xe9 opens a three-byte sequence in UTF-8, but ! cannot continue it, so the byte stands
    // alone and ! follows it normally.
    write("\xe9!");  // a stray byte is kept as it is
    EXPECT_EQ(row(4), "\xe9!");
    win_flush();
    EXPECT_EQ(shown(9, 1).character, U'\u672c');
    EXPECT_EQ(shown(10, 1).character, 0u) << "the right half of a wide character";
    EXPECT_EQ(shown(0, 4).character, U'\u00e9') << "a stray byte shows as its code page character";
    text_encoding = TextEncoding::Cp1252;
    v_move(0, 5);
    write("caf\xe9 \x80");
    EXPECT_EQ(row(5), "caf\xc3\xa9 \xe2\x82\xac") << "cp1252 bytes become their characters";
}

TEST_F(DriverTest, TheGridCanBeSetFromTheOptions) {
    // Here the size is in columns and rows of text, with no allowance for the scroll bar or the
    // bar margin.
    win_set_char_size(40, 10);
    EXPECT_EQ(v_cols(), 40);
    EXPECT_EQ(v_rows(), 10);
    EXPECT_EQ(COLS, 40);
    EXPECT_EQ(LINES, 10);
    RECT client;
    GetClientRect(ghWnd, &client);
    EXPECT_EQ(client.bottom, 10 * line_space);
}

}  // namespace
}  // namespace quill::test
