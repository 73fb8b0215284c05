// Input mode driven key by key on a loaded text: what is typed, how control keys edit it, and
// what the cut buffer . and undo make of it.
#include "visual/input.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "buffer/chars.h"
#include "ex/optvar.h"
#include "term/curses.h"
#include "term/pcwin.h"
#include "visual/cut_support.h"
#include "visual/digraph.h"

namespace quill::test {
namespace {

// Runs input() on a scripted keyboard: the keys are queued first, then read by input() until
// Escape ends it. Loading text, cutting, pasting and undo come from CutFixture.
class InputTest : public CutFixture {
protected:
    void SetUp() override {
        CutFixture::SetUp();
        mode = MODE_VI;
        ttyread_fake(true);
    }

    // Each key arrives on its own, as typed (a beep drops keys that arrived together).
    static void press(const std::string &keys) {
        // One push for each key keeps the rest of a script alive after a beep, as in the case
        // where backspace before the start is followed by Z.
        for (char key : keys) {
            ttyread_push(std::string(1, key));
        }
    }

    // Loads text, then types keys into an input that replaces from..to, as the visual commands
    // call it (inside their own undoable change). Returns where the cursor ends.
    LINEPOS type(const std::string &start, LINEPOS from, LINEPOS to, const std::string &keys,
                 int context = KC_INPUT, int indent_source = 0) {
        // The keys must be queued before input() runs, since it reads them itself. beforedo() and
        // afterdo() enclose the whole input, which is why a single undo() takes it back. The text
        // is loaded anew on each call, so a test that builds on earlier text calls input()
        // directly.
        load("text", start);
        press(keys);
        beforedo(false);
        cursor = from;
        LINEPOS end = input(from, to, context, indent_source);
        afterdo();
        return end;
    }
};

// One run of type() with its options. Positions count lines from 1 and columns from 0, and the end
// of the range is not part of it: (1,0) to (1,3) in "one two" covers "one".
struct InputCase {
    const char *name;
    const char *start;  // the text before
    LINEPOS from, to;   // the range the input replaces
    const char *keys;   // typed, Escape included
    int context;        // KC_INPUT or KC_REPLACE
    int indent_source;  // -1 above, 1 below, 0 none
    bool autoindent;
    const char *expected;  // the text after
    LINEPOS cursor;        // where the cursor ends
};

// The cursor ends on the last character typed, not after it: XY typed at column 1 leaves it at
// column 2. In the ^T case two shifts right and one left leave one shift of 4, so "ab" moves to
// columns 4 and 5 and the x lands in column 6.
const InputCase cases[] = {
    {"plain insertion", "ab\n", at(1, 1), at(1, 1), "XY\x1b", KC_INPUT, 0, false, "aXYb\n",
     at(1, 2)},
    {"change shows $ and drops what was not typed over", "one two\n", at(1, 0), at(1, 3), "1\x1b",
     KC_INPUT, 0, false, "1 two\n", at(1, 0)},
    {"change typed past the old word", "ab cd\n", at(1, 0), at(1, 2), "wxyz\x1b", KC_INPUT, 0,
     false, "wxyz cd\n", at(1, 3)},
    {"a multi-line range is deleted first", "ab\ncd\nef\n", at(1, 1), at(3, 0), "Z\x1b", KC_INPUT,
     0, false, "aZef\n", at(1, 1)},
    {"backspace leaves the text until Escape", "x\n", at(1, 1), at(1, 1), "abc\b\b\x1b", KC_INPUT,
     0, false, "xa\n", at(1, 1)},
    {"backspace then typing overtypes", "x\n", at(1, 1), at(1, 1), "abc\b\bQ\x1b", KC_INPUT, 0,
     false, "xaQ\n", at(1, 2)},
    {"backspace before the start beeps and keeps the text", "abc\n", at(1, 1), at(1, 1),
     "\b\bZ\x1b", KC_INPUT, 0, false, "aZbc\n", at(1, 1)},
    {"^W goes back over a word", "x\n", at(1, 1), at(1, 1), " one two\x17\x1b", KC_INPUT, 0, false,
     "x one \n", at(1, 5)},
    {"^U goes back to the start of the input", "x\n", at(1, 1), at(1, 1), "abc\x15Z\x1b", KC_INPUT,
     0, false, "xZ\n", at(1, 1)},
    {"Return splits the line", "abcd\n", at(1, 2), at(1, 2), "\r\x1b", KC_INPUT, 0, false,
     "ab\ncd\n", at(2, 0)},
    {"Return with autoindent keeps the indentation", "\tab\n", at(1, 3), at(1, 3), "\rx\x1b",
     KC_INPUT, 0, true, "\tab\n\tx\n", at(2, 1)},
    {"an indented new line left at once is empty", "  ab\n", at(1, 4), at(1, 4), "\r\x1b", KC_INPUT,
     0, true, "  ab\n\n", at(2, 0)},
    {"o takes the indentation of the line above", "    ab\n\n", at(2, 0), at(2, 0), "x\x1b",
     KC_INPUT, -1, true, "    ab\n    x\n", at(2, 4)},
    {"o without autoindent adds none", "    ab\n\n", at(2, 0), at(2, 0), "x\x1b", KC_INPUT, -1,
     false, "    ab\nx\n", at(2, 0)},
    {"^T and ^D shift the line and the cursor with it", "ab\n", at(1, 2), at(1, 2),
     "\x14\x14\x04x\x1b", KC_INPUT, 0, false, "    abx\n", at(1, 6)},
    {"^V takes the next key as it is", "\n", at(1, 0), at(1, 0), "\x16\x1b\x16\x0d\x1b", KC_INPUT,
     0, false, "\x1b\r\n", at(1, 1)},
    {"replace mode overtypes and appends at the line end", "abc\n", at(1, 1), at(1, 1), "XYZW\x1b",
     KC_REPLACE, 0, false, "aXYZW\n", at(1, 4)},
    {"^Z and another key do nothing", "ab\n", at(1, 0), at(1, 0), "\x1aqX\x1b", KC_INPUT, 0, false,
     "Xab\n", at(1, 0)},
};

TEST_F(InputTest, ControlKeysAndTypedText) {
    for (const InputCase &c : cases) {
        // Each case starts from a fresh editor, so mode, keyboard and options are set again after
        // restart() and nothing carries over from the case before.
        restart();
        mode = MODE_VI;
        ttyread_fake(true);
        o_autoindent[0] = c.autoindent;
        o_shiftwidth[0] = 4;
        o_tabstop[0] = 8;
        o_autotab[0] = 0;
        LINEPOS end = type(c.start, c.from, c.to, c.keys, c.context, c.indent_source);
        EXPECT_EQ(text(), c.expected) << c.name;
        EXPECT_EQ(end, c.cursor) << c.name << ": line " << pos_line(end) << " column "
                                 << pos_col(end);
    }
}

// Two buffers are told apart here. The yank fills the unnamed one with a whole line, then type()
// loads new text and adds to it. Pasting without a name must still give "line", and pasting from .
// must give " added".
TEST_F(InputTest, TheTypedTextGoesIntoTheDotBufferButNotTheClipboard) {
    load("text", "line\n");
    cutname(0);
    cut(at(1, 0), at(2, 0));  // a yank of the whole line: the clipboard holds "line"
    type("line\n", at(1, 4), at(1, 4), " added\x1b");
    EXPECT_EQ(text(), "line added\n");
    ASSERT_NE(paste(at(1, 0), false, false), 0);  // no name: the clipboard still has the yank
    EXPECT_EQ(text(), "line\nline added\n");
    cutname('.');
    ASSERT_NE(paste(at(1, 0), false, false), 0);
    // The . text has no line break, so it goes in at column 0 of the first line instead of making
    // a line of its own.
    EXPECT_EQ(text(), " addedline\nline added\n");
}

TEST_F(InputTest, ControlPPutsTheClipboardInAtTheCursorEvenWholeLines) {
    load("text", "one\ntwo\n");
    cutname(0);
    cut(at(1, 0), at(3, 0));  // whole lines on the clipboard
    type("abc\n", at(1, 1), at(1, 1), "\x10!\x1b");
    // The lines go in at the cursor inside the line: a, then "one" and "two" with their breaks,
    // then the typed ! and the rest, bc.
    EXPECT_EQ(text(), "aone\ntwo\n!bc\n");
    ASSERT_TRUE(undo());
    EXPECT_EQ(text(), "abc\n");
}

// The second input calls input() directly because type() would load fresh text and lose the "12ab"
// that the first one made. ^A puts in 12, the - follows it, and the text at column 4 becomes
// "12-".
TEST_F(InputTest, ControlAInsertsTheTextTypedLast) {
    type("ab\n", at(1, 0), at(1, 0), "12\x1b");
    press("\x01-\x1b");
    beforedo(false);
    cursor = at(1, 4);
    input(at(1, 4), at(1, 4), KC_INPUT, 0);
    afterdo();
    EXPECT_EQ(text(), "12ab12-\n");
}

// No keys are queued for the second input. With doingdot set, input() takes XY from the last
// input, replaces "cd" in columns 3 to 5 and ends on the Y in column 4. The flag is global, so it
// goes back to 0 before the checks.
TEST_F(InputTest, AReplayByDotPastesTheLastTextWithoutReadingKeys) {
    type("ab cd\n", at(1, 0), at(1, 2), "XY\x1b");
    EXPECT_EQ(text(), "XY cd\n");
    doingdot = 1;
    beforedo(false);
    cursor = at(1, 3);
    LINEPOS end = input(at(1, 3), at(1, 5), KC_INPUT, 0);
    afterdo();
    doingdot = 0;
    EXPECT_EQ(text(), "XY XY\n");
    EXPECT_EQ(end, at(1, 4));
}

TEST_F(InputTest, UndoTakesTheWholeInputBackAndAControlOCommandStartsANewChange) {
    type("abc\n", at(1, 0), at(1, 0), "12\x1b");
    ASSERT_TRUE(undo());
    EXPECT_EQ(text(), "abc\n");

    type("abc\n", at(1, 0), at(1, 0), "12\x0f$Z\x1b");
    EXPECT_EQ(text(), "12abcZ\n");  // ^O $ goes past the last character
    ASSERT_TRUE(undo());
    // The command given with ^O splits the input into two changes, so one undo removes the Z and
    // leaves the 12.
    EXPECT_EQ(text(), "12abc\n");  // only the text typed after ^O
}

// Typing a, stepping back over it and typing e forms the pair ae. The result 0xe6 already has bit
// 7 set, so defining it without bang does not alter it. With the option off, the e simply replaces
// the a.
TEST_F(InputTest, DigraphsFormWhenTypingOverTheFirstCharacter) {
    o_digraph[0] = 1;
    ASSERT_TRUE(do_digraph(0, "ae \xe6"));
    type("\n", at(1, 0), at(1, 0), "a\be\x1b");
    EXPECT_EQ(text(), "\xe6\n");
    o_digraph[0] = 0;
    type("\n", at(1, 0), at(1, 0), "a\be\x1b");
    EXPECT_EQ(text(), "e\n");
}

// A built-in pair puts the character it names: in cp1252 text that code page's byte, in UTF-8
// text its sequence; a character the text cannot hold is refused (the
// backspaced first one then goes at Escape).
TEST_F(InputTest, DigraphsPutTheCharacterTheyNameInEitherEncoding) {
    struct Case {
        const char *encoding;
        const char *keys;
        const char *expected;
        bool refused;
    };
    const Case digraph_cases[] = {
        {"cp1252", "e\b'\x1b", "\xe9\n", false},    {"cp1252", "a\be\x1b", "\xe6\n", false},
        {"cp1252", "*\ba\x1b", "\n", true},         {"utf-8", "e\b'\x1b", "\xc3\xa9\n", false},
        {"utf-8", "*\ba\x1b", "\xce\xb1\n", false}, {"utf-8", "g\be\x1b", "\xe2\x89\xa5\n", false},
        {"utf-8", "x\be\x1b", "e\n", false},
    };
    o_digraph[0] = 1;
    for (const Case &c : digraph_cases) {
        SCOPED_TRACE(std::string(c.encoding) + " " + c.keys);
        std::snprintf(o_encoding, sizeof o_encoding, "%s", c.encoding);
        msg_history_clear();
        type("\n", at(1, 0), at(1, 0), c.keys);
        EXPECT_EQ(text(), c.expected);
        bool refused = !msg_history().empty() && msg_history().back() == TEXT_CANNOT_HOLD;
        EXPECT_EQ(refused, c.refused);
    }
}

TEST_F(InputTest, TheWrapMarginMovesTheLastWordToANewLine) {
    o_wrapmargin[0] = 10;
    COLS = 20;
    o_autoindent[0] = 1;
    type("  aaaa bbbb cccc\n", at(1, 16), at(1, 16), "d\x1b");
    // With 20 columns and a margin of 10 the line is too long once the d is typed. Only the last
    // word moves, even though "  aaaa bbbb" is still 11 columns wide. The blank before the word is
    // dropped, and autoindent gives the new line the two blanks of the old one.
    EXPECT_EQ(text(), "  aaaa bbbb\n  ccccd\n");
}

// The a still fits, giving 2046 characters and a line break. The b and c are refused with a
// message, and the input still ends normally at Escape.
TEST_F(InputTest, ALineNeverOutgrowsItsBlock) {
    std::string full(2045, 'x');
    type(full + "\n", at(1, 2045), at(1, 2045), "abc\x1b");
    EXPECT_EQ(text(), full + "a\n");
    EXPECT_EQ(msg_history().back(), "Line too long");
}

TEST_F(InputTest, TextCannotChangeDuringASelection) {
    load("text", "abc\n");
    // A nonzero V_from means that a selection is active. It is global, so it is cleared again
    // below before the checks.
    V_from = at(1, 0);
    press("x\x1b");
    beforedo(false);
    cursor = at(1, 1);
    input(at(1, 1), at(1, 1), KC_INPUT, 0);
    afterdo();
    V_from = 0;
    EXPECT_EQ(text(), "abc\n");
    EXPECT_EQ(msg_history().front(), "Can't modify text during a selection");
}

}  // namespace
}  // namespace quill::test
