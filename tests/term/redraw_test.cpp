// The redraw's positions and its change record: idx2col and mark2phys on tabs, control
// characters, font changes and long lines, and the rows a batch of changes repaints.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "buffer/chars.h"
#include "buffer/modify.h"
#include "buffer/tmp.h"
#include "ex/lquill.h"
#include "ex/optvar.h"
#include "support/test_terminal.h"
#include "term/curses.h"
#include "term/pcwin.h"
#include "term/redraw.h"
#include "term/term_fixture.h"
#include "term/tinytcap.h"
#include "term/tio.h"

namespace quill {
namespace {

class ScreenColumns : public test::EditorTest {};

TEST_F(ScreenColumns, TabsControlCharactersAndFontChangesTakeTheirWidth) {
    const char *text = "\tab\001c";
    EXPECT_EQ(idx2col(make_pos(1, 0), text, 0), 7);  // the command cursor: a tab's last column
    EXPECT_EQ(idx2col(make_pos(1, 0), text, 1), 0);  // the input cursor: its first
    EXPECT_EQ(idx2col(make_pos(1, 1), text, 0), 8);
    EXPECT_EQ(idx2col(make_pos(1, 4), text, 0), 12);  // ^A takes two columns
    EXPECT_EQ(idx2col(make_pos(1, 9), text, 0), 13);  // past the end: after the last character
    o_list[0] = 1;
    redraw(0, false);                                // as setting an option does
    EXPECT_EQ(idx2col(make_pos(1, 1), text, 0), 2);  // the tab shows as ^I
    o_list[0] = 0;
    o_tabstop[0] = 4;
    redraw(0, false);
    EXPECT_EQ(idx2col(make_pos(1, 1), text, 0), 4);
    o_charattr[0] = 1;
    EXPECT_EQ(idx2col(make_pos(1, 3), "a\\fBb", 0), 1);  // a font change takes no room
    o_charattr[0] = 0;
    EXPECT_EQ(idx2col(make_pos(1, 3), "a\\fBb", 0), 3);
}

// UTF-8 text: columns count cells. é is two bytes and one cell, 日 three bytes and two cells, the
// emoji four bytes and two cells, e and a combining acute one cell, a stray byte four (<e9>).
TEST_F(ScreenColumns, InUtf8TextColumnsCountCellsNotBytes) {
    struct Case {
        const char *text;
        int index;
        int column;
    };
    const Case cases[] = {
        {"caf\xc3\xa9!", 5, 4},
        {"\xe6\x97\xa5\xe6\x9c\xac!", 3, 2},
        {"\xe6\x97\xa5\xe6\x9c\xac!", 6, 4},
        {"\xf0\x9f\x98\x80x", 4, 2},
        {"e\xcc\x81x", 3, 1},
        {"a\xe9"
         "b",
         2, 5},
        {"\xc2\x9b!", 2, 4},  // a C1 control shows as <9b>
        {"\t\xe6\x97\xa5", 1, 8},
        {"\xe6\x97\xa5\t!", 4, 8},
    };
    text_encoding = TextEncoding::Utf8;
    for (const Case &c : cases) {
        changes++;
        EXPECT_EQ(idx2col(make_pos(1, c.index), c.text, 0), c.column) << c.text << " " << c.index;
    }
    int length = 0;
    EXPECT_EQ(char_columns("e\xcc\x81x", 0, 0, &length), 1);
    EXPECT_EQ(length, 3) << "the mark joins the e";
    EXPECT_EQ(char_columns("\xe6\x97\xa5", 0, 0, &length), 2);
    EXPECT_EQ(length, 3);
    text_encoding = TextEncoding::Cp1252;
    changes++;
    EXPECT_EQ(idx2col(make_pos(1, 5), "caf\xc3\xa9!", 0), 5) << "cp1252: a byte is a character";
}

TEST_F(ScreenColumns, AWideCharacterScrollsIntoViewWhole) {
    std::string line;
    for (int i = 0; i < 60; i++) {
        line += "\xe6\x97\xa5";  // 120 cells
    }
    text_encoding = TextEncoding::Utf8;
    COLS = 80;
    o_sidescroll[0] = 1;
    topline = 1;
    EXPECT_EQ(mark2phys(make_pos(1, 3 * 40), line.c_str(), 0), 79);
    EXPECT_EQ(leftcol, 1);
    text_encoding = TextEncoding::Cp1252;
}

TEST_F(ScreenColumns, TheCachedColumnFollowsTheLineAndItsChanges) {
    const char *text = "\t\tx";
    EXPECT_EQ(idx2col(make_pos(5, 1), text, 1), 8);
    EXPECT_EQ(idx2col(make_pos(5, 2), text, 1), 16);  // continues from the cached column
    EXPECT_EQ(idx2col(make_pos(5, 0), text, 1), 0);   // and starts afresh before it
    changes++;
    EXPECT_EQ(idx2col(make_pos(5, 2), "ab\tx", 1), 2);  // the text changed
}

TEST_F(ScreenColumns, ALongLineScrollsSidewaysBySidescrollSteps) {
    std::string line(200, 'x');
    COLS = 80;
    o_sidescroll[0] = 8;
    topline = 1;
    EXPECT_EQ(mark2phys(make_pos(1, 100), line.c_str(), 0), 76);
    EXPECT_EQ(leftcol, 24);
    EXPECT_EQ(mark2phys(make_pos(1, 30), line.c_str(), 0), 6);  // still in view
    EXPECT_EQ(leftcol, 24);
    EXPECT_EQ(mark2phys(make_pos(1, 3), line.c_str(), 0), 3);
    EXPECT_EQ(leftcol, 0);
    o_number[0] = 1;  // 72 columns of text after the line number
    EXPECT_EQ(mark2phys(make_pos(1, 72), line.c_str(), 0), 8 + 72 - 8);
    EXPECT_EQ(leftcol, 8);
    topline = 3;
    mark2phys(make_pos(7, 72), line.c_str(), 0);
    EXPECT_EQ(physrow, 4);
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

// Output with its control characters shown as ^X.
std::string visible(const std::string &bytes) {
    std::string shown;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) < 32) {
            shown += '^';
            shown += static_cast<char>(c ^ 0x40);
        } else {
            shown += c;
        }
    }
    return shown;
}

// The plain path on an xterm of 24 x 80: the redraw's output is rendered by the test terminal.
class RedrawOutput : public test::TermTest {
protected:
    void SetUp() override {
        TermTest::SetUp();
        read_description("xterm");
        o_pcbios[0] = 0;
        o_nearscroll[0] = 15;
    }
    void load(int lines, std::int32_t line = 1) {
        std::string text;
        for (int i = 1; i <= lines; i++) {
            text += "line " + std::to_string(i) + "\n";
        }
        load_text(text, line);
    }
    void load_text(const std::string &text, std::int32_t line = 1) {
        test::write_file(dir.file("text"), text);
        tmpstart(dir.file("text").c_str());
        mode = MODE_VI;
        cursor = make_pos(line, 0);
        redraw(0, false);
        show();
    }
    // Brings the screen up to date and renders what was sent; returns the bytes sent.
    std::string show() {
        redraw(cursor, false);
        std::string sent = screen();
        terminal.feed(sent);
        return sent;
    }
    std::string row(int r) const { return terminal.text(r); }
    test::TestTerminal terminal{24, 80};
};

TEST_F(RedrawOutput, DeletedAndInsertedLinesShiftRowsInsteadOfRepaintingThem) {
    load(40);
    beforedo(false);
    del(make_pos(3, 0), make_pos(5, 0));
    afterdo();
    std::string sent = show();
    EXPECT_NE(sent.find("\033[M"), std::string::npos);
    EXPECT_EQ(row(2), "line 5");
    EXPECT_EQ(row(21), "line 24");
    EXPECT_EQ(row(22), "line 25");  // drawn into the freed row at the bottom
    EXPECT_LT(sent.size(), 90u) << visible(sent);
    beforedo(false);
    add(make_pos(2, 0), "new\n");
    afterdo();
    sent = show();
    EXPECT_NE(sent.find("\033[L"), std::string::npos);
    EXPECT_EQ(row(1), "new");
    EXPECT_EQ(row(2), "line 2");
    EXPECT_EQ(row(22), "line 24");
}

TEST_F(RedrawOutput, ARepaintOfEveryRowClearsTheScreenOnceButNeverAMessage) {
    load(100);
    cursor = make_pos(60, 0);
    std::string sent = show();
    EXPECT_EQ(row(0), "line 49");
    EXPECT_EQ(row(22), "line 71");
    EXPECT_NE(sent.find("\033[J"), std::string::npos) << visible(sent);
    EXPECT_EQ(sent.find("\033[K"), std::string::npos) << visible(sent);
    msg("kept");
    flushmsg();
    terminal.feed(screen());
    cursor = make_pos(5, 0);  // far away: every row is repainted
    sent = show();
    EXPECT_EQ(row(0), "line 1");
    EXPECT_EQ(row(22), "line 23");
    EXPECT_NE(row(23).find("kept"), std::string::npos) << visible(sent);
}

TEST_F(RedrawOutput, ARowRepaintedOverLongerTextIsClearedAfterItsText) {
    auto text_of = [](int line) { return std::string((line * 37) % 70 + 1, 'a' + line % 26); };
    std::string text;
    for (int i = 1; i <= 100; i++) {
        text += text_of(i) + "\n";
    }
    load_text(text, 60);
    flushmsg();  // the load's message
    msg("kept");  // the message row is not to be cleared: every row is cleared on its own
    flushmsg();
    terminal.feed(screen());
    cursor = make_pos(5, 0);
    std::string sent = show();
    for (int r = 0; r < 23; r++) {
        EXPECT_EQ(row(r), text_of(r + 1)) << "row " << r;
    }
    EXPECT_NE(row(23).find("kept"), std::string::npos);
    std::size_t clears = 0;
    for (std::size_t at = sent.find("\033[K"); at != std::string::npos;
         at = sent.find("\033[K", at + 1)) {
        clears++;
    }
    EXPECT_LT(clears, 23u) << "rows whose new text is longer need no clearing";
}

TEST_F(RedrawOutput, APageKeyScrollsTheRowsThatStillShowLinesIntoPlace) {
    struct Case {
        const char *name;
        std::int32_t new_top;  // where the page key takes the top line from line 30
        bool change_between;   // the text changes before the redraw: every row is repainted
        bool scrolled;         // the terminal's scroll region moves the rows that stay
    };
    const Case cases[] = {
        {"forward", 51, false, true},
        {"backward", 9, false, true},
        {"forward over a change", 51, true, false},
        {"a whole page away", 60, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load(100, 30);
        flushmsg();  // the load's message
        cursor = make_pos(30, 0);
        topline = 30;
        redraw(0, false);
        show();
        msg("kept");  // the message row stays as it is
        flushmsg();
        terminal.feed(screen());
        redraw_page();
        if (c.change_between) {
            beforedo(false);
            change(make_pos(52, 0), make_pos(52, 4), "LINE");
            afterdo();
        }
        topline = c.new_top;
        cursor = make_pos(c.new_top, 0);
        std::string sent = show();
        for (int r = 0; r < 23; r++) {
            std::int32_t line = c.new_top + r;
            std::string expected = "line " + std::to_string(line);
            if (c.change_between && line == 52) {
                expected = "LINE 52";
            }
            EXPECT_EQ(row(r), expected) << "row " << r;
        }
        EXPECT_NE(row(23).find("kept"), std::string::npos);
        EXPECT_EQ(sent.find("\033[1;23r") != std::string::npos, c.scrolled) << visible(sent);
    }
}

TEST_F(RedrawOutput, AForgottenScreenIsClearedOfWhatElseWasWrittenThere) {
    load(30);
    terminal.feed("\033[3;20Hgarbage\033[20;1Hmore garbage\033[24;1Hat the bottom");
    redraw(0, false);
    show();
    EXPECT_EQ(row(2), "line 3");
    EXPECT_EQ(row(19), "line 20");
    EXPECT_EQ(row(23), "");
}

TEST_F(RedrawOutput, WithNumberOnADeletionRepaintsTheRowsBelow) {
    o_number[0] = 1;
    load(40);
    beforedo(false);
    del(make_pos(3, 0), make_pos(4, 0));
    afterdo();
    std::string sent = show();
    EXPECT_EQ(sent.find("\033[M"), std::string::npos);
    EXPECT_EQ(row(2), "     3  line 4");
    EXPECT_EQ(row(22), "    23  line 24");
}

TEST_F(RedrawOutput, MovingNearTheEdgesScrollsARowAtATimeAndFarAwayCentres) {
    load(100);
    cursor = make_pos(24, 0);
    std::string sent = show();
    EXPECT_EQ(row(0), "line 2");
    EXPECT_EQ(row(22), "line 24");
    EXPECT_LT(sent.size(), 40u);  // one line drawn, no repaint
    cursor = make_pos(1, 0);
    show();
    EXPECT_EQ(row(0), "line 1");
    EXPECT_EQ(row(22), "line 23");
    cursor = make_pos(60, 0);
    show();
    EXPECT_EQ(row(0), "line 49");
    EXPECT_EQ(row(11), "line 60");
    EXPECT_EQ(terminal.cursor_row(), 11);
}

TEST_F(RedrawOutput, AChangeInTheCursorLineRewritesOnlyTheColumnsThatDiffer) {
    load(10);
    cursor = make_pos(3, 0);
    show();
    beforedo(false);
    change(make_pos(3, 5), make_pos(3, 6), "X");
    afterdo();
    std::string sent = show();
    EXPECT_EQ(row(2), "line X");
    EXPECT_LT(sent.size(), 20u) << sent;
}

TEST_F(RedrawOutput, CharactersPutIntoTheCursorLineAreInsertedByTheTerminal) {
    struct Case {
        const char *line;      // the cursor line before
        int column;            // where the text goes in
        const char *inserted;  // the text put in
        bool by_insert_mode;   // the terminal's insert mode shifts the rest of the row
    };
    const std::string fills_the_row(76, 'x');
    const std::string past_the_edge(85, 'x');
    const std::string nearly_full(78, 'x');
    const Case cases[] = {
        {"line three", 5, "X", true},
        {"line three", 0, "        ", true},       // a shift right
        {"line three", 10, "!", false},            // at the end nothing needs shifting
        {"a\tb", 1, "c", false},                   // the tab's width changes
        {fills_the_row.c_str(), 3, "yyyy", true},  // up to the row's edge
        {past_the_edge.c_str(), 3, "y", true},     // the last cell falls off the row
        {nearly_full.c_str(), 3, "yyyy", true},    // its last cells pass the row's edge
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.line) + " + " + c.inserted);
        test::write_file(dir.file("text"), std::string("one\ntwo\n") + c.line + "\nfour\n");
        tmpstart(dir.file("text").c_str());
        mode = MODE_VI;
        cursor = make_pos(3, 0);
        redraw(0, false);
        show();
        beforedo(false);
        change(make_pos(3, c.column), make_pos(3, c.column), c.inserted);
        afterdo();
        cursor = make_pos(3, c.column + static_cast<int>(std::strlen(c.inserted)));
        std::string sent = show();
        std::string expected = c.line;
        expected.insert(static_cast<std::size_t>(c.column), c.inserted);
        std::string shown =
            expected.find('\t') == std::string::npos ? expected.substr(0, 80) : "ac      b";
        EXPECT_EQ(row(2), shown);
        EXPECT_EQ(row(3), "four");
        EXPECT_EQ(sent.find("\033[4h") != std::string::npos, c.by_insert_mode) << visible(sent);
        if (c.by_insert_mode) {
            EXPECT_LT(sent.size(), 12u * std::strlen(c.inserted) + 8) << visible(sent);
        }
    }
}

// Keys typed ahead: the redraws while they wait send nothing, and the one after them leaves the
// terminal as a redraw after every key would have.
TEST_F(RedrawOutput, WhileKeysWaitNothingIsSentAndTheScreenThenCatchesUp) {
    struct Step {
        std::int32_t line;  // where the cursor goes
        bool change;        // the cursor line is changed there
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"near moves scroll", {{20, false}, {24, false}, {30, false}}},
        {"a far move centres", {{5, false}, {70, false}}},
        {"typing in one line", {{3, true}, {3, true}, {3, true}}},
        {"a change, then a scroll back", {{30, true}, {10, false}, {9, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TestTerminal keyed(24, 80);
        test::TestTerminal burst(24, 80);
        for (int pass = 0; pass < 2; pass++) {
            test::TestTerminal &shown = pass == 0 ? keyed : burst;
            std::string text;
            for (int i = 1; i <= 100; i++) {
                text += "line " + std::to_string(i) + "\n";
            }
            test::write_file(dir.file("text"), text);
            tmpstart(dir.file("text").c_str());
            mode = MODE_VI;
            cursor = make_pos(1, 0);
            redraw(0, false);
            redraw(cursor, false);
            flushmsg();  // the load's message, shown before the keys come
            shown.feed(screen());
            if (pass == 1) {
                ttyread_fake(true);
                ttyread_push(std::string(c.steps.size(), 'x'));
                ASSERT_TRUE(tio_wait_for_key(0));
            }
            for (const Step &step : c.steps) {
                cursor = make_pos(step.line, 0);
                if (step.change) {
                    beforedo(false);
                    change(make_pos(step.line, 0), make_pos(step.line, 0), "ab");
                    afterdo();
                }
                redraw(cursor, false);
                std::string sent = screen();
                if (pass == 1) {
                    EXPECT_EQ(sent, "") << "sent while keys waited: " << visible(sent);
                    getkey(0);
                }
                shown.feed(sent);
            }
            redraw(cursor, false);
            shown.feed(screen());
            ttyread_fake(false);
        }
        EXPECT_EQ(burst.screen(), keyed.screen());
        EXPECT_EQ(burst.cursor_row(), keyed.cursor_row());
        EXPECT_EQ(burst.cursor_column(), keyed.cursor_column());
    }
}

TEST_F(RedrawOutput, RowsOutsideTheWindowShowAtSignsAndRowsPastTheTextTildes) {
    o_window[0] = 5;
    load(30, 12);
    EXPECT_EQ(row(0), "@");
    EXPECT_EQ(row(11), "line 12");
    EXPECT_EQ(row(9), "line 10");
    EXPECT_EQ(row(13), "line 14");
    EXPECT_EQ(row(22), "@");
    o_window[0] = 0;
    o_nearscroll[0] = 0;  // so that the last line is centred
    redraw(0, false);
    cursor = make_pos(30, 0);
    show();
    EXPECT_EQ(row(11), "line 30");
    EXPECT_EQ(row(12), "~");
    EXPECT_EQ(row(22), "~");
}

}  // namespace
}  // namespace quill
