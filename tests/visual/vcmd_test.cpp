// The visual commands called directly on fixture text: the small changes, U, # and its memory,
// the input commands through the small input mode, the cut-buffer and line operators, K and =
// with fake programs, and the pop-up menu.
#include "visual/vcmd.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "buffer/misc.h"
#include "ex/ex.h"
#include "ex/optvar.h"
#include "term/curses.h"
#include "term/pcwin.h"
#include "term/tio.h"
#include "visual/cut.h"
#include "visual/cut_support.h"
#include "visual/input.h"
#include "visual/vi.h"

namespace quill {
namespace {

using test::at;

// Fixture for commands called without the visual loop: a test queues keys, calls a v_ function
// with a position, and checks the text, the returned position and the messages. What the loop
// would hand over, such as doingdot, U_text or a cursor word, is set up by the test.
class VisualCommands : public test::CutFixture {
protected:
    void SetUp() override {
        test::CutFixture::SetUp();
        ttyread_fake(true);
        o_pcbios[0] = 0;
        curses_capture(&screen);
        LINES = 24;
        COLS = 80;
    }
    void TearDown() override {
        // The capture points at the screen member, so it ends before the fixture is destroyed.
        curses_capture(nullptr);
        test::CutFixture::TearDown();
    }
    // Loads text and puts the editor in visual mode with the cursor at pos.
    void start(const std::string &text, LINEPOS pos = at(1)) {
        // Mode and cursor are set after loading, so nothing done while loading can replace them.
        load("f.txt", text);
        mode = MODE_VI;
        cursor = pos;
    }
    // Keys must be queued before the command that reads them is called.
    static void keys(const std::string &typed) { ttyread_push(typed); }
    // A shell script in the test folder, made executable.
    std::string script(const std::string &name, const std::string &body) {
        // The text gets a #! line and the execute permission, so the path alone can be used as a
        // command.
        std::string path = dir.file(name);
        test::write_file(path, "#!/bin/sh\n" + body);
        chmod(path.c_str(), 0700);
        return path;
    }
    // Looks for part of a message anywhere in the history, so an older message can also satisfy
    // it; a test that needs a new one clears the history first.
    bool said(const std::string &message) {
        for (const std::string &shown : msg_history()) {
            if (shown.find(message) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::string screen;
};

// --- Small changes.

TEST_F(VisualCommands, XDeletesCharactersIntoTheCutBuffer) {
    struct Case {
        const char *name;
        LINEPOS pos;
        long count;
        int key;
        const char *expected;
        LINEPOS result;  // 0: the command fails and changes nothing
    };
    // x takes what is left when the count is too large, while X fails as a whole: 5x at column 2
    // removes cde, but 3X at column 2 has two characters before it and changes nothing. After x on
    // the last character the result is column 4 of a line of four, one past its end.
    const Case cases[] = {
        {"x at the last character", at(1, 4), 0, 'x', "abcd\n", at(1, 4)},
        {"5x with three left", at(1, 2), 5, 'x', "ab\n", at(1, 2)},
        {"x in the middle", at(1, 1), 1, 'x', "acde\n", at(1, 1)},
        {"X in column 0", at(1, 0), 1, 'X', "abcde\n", 0},
        {"2X from column 3", at(1, 3), 2, 'X', "ade\n", at(1, 1)},
        {"3X past the start", at(1, 2), 3, 'X', "abcde\n", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start("abcde\n", c.pos);
        EXPECT_EQ(v_xchar(c.pos, c.count, c.key), c.result);
        EXPECT_EQ(text(), c.expected);
    }
    start("\n");
    EXPECT_EQ(v_xchar(at(1), 1, 'x'), 0) << "x on an empty line";

    start("abcde\n", at(1, 1));
    // cutname chooses the buffer for the cut that v_xchar makes, so the deleted bc can be read
    // back from q.
    cutname('q');
    ASSERT_EQ(v_xchar(at(1, 1), 2, 'x'), at(1, 1));
    char held[16];
    EXPECT_EQ(cb2str('q', held, sizeof held), 2);
    EXPECT_STREQ(held, "bc");
    EXPECT_TRUE(undo());
    EXPECT_EQ(text(), "abcde\n");
}

// A character without case still uses up the count: 3~ on aB1 changes two letters and moves three
// columns. With 50 from column 5 the result is column 7, just past the last character.
TEST_F(VisualCommands, TildeFlipsTheCaseOfCountCharacters) {
    start("aB1 xyz\n");
    EXPECT_EQ(v_ulcase(at(1), 3, '~'), at(1, 3));
    EXPECT_EQ(text(), "Ab1 xyz\n");
    EXPECT_EQ(v_ulcase(at(1, 4), 0, '~'), at(1, 5)) << "no count: one character";
    EXPECT_EQ(text(), "Ab1 Xyz\n");
    EXPECT_EQ(v_ulcase(at(1, 5), 50, '~'), at(1, 7)) << "stops at the end of the line";
    EXPECT_EQ(text(), "Ab1 XYZ\n");
    EXPECT_TRUE(undo());
    EXPECT_EQ(text(), "Ab1 Xyz\n");
}

TEST_F(VisualCommands, RReplacesCharactersAndMaySplitTheLine) {
    struct Case {
        const char *name;
        LINEPOS pos;
        long count;
        int key;
        const char *expected;
        LINEPOS result;
    };
    // A count may run past the end, and the line then grows: 3rx at column 8 replaces two
    // characters and adds a third. Return puts in one line break however many characters it
    // replaces. The key -23 is the byte 0xe9 as a signed char (256 - 23 = 233); the expected
    // string is split after \xe9 because the b that follows would otherwise be read as part of the
    // hex number.
    const Case cases[] = {
        {"r one character", at(1, 2), 0, 'x', "abxdefghij\n", at(1, 2)},
        {"3rx over the last two", at(1, 8), 3, 'x', "abcdefghxxx\n", at(1, 10)},
        {"r Return splits", at(1, 3), 1, '\r', "abc\nefghij\n", at(2)},
        {"2r Return replaces two", at(1, 3), 2, '\r', "abc\nfghij\n", at(2)},
        {"an 8-bit character", at(1, 0), 1, -23,
         "\xe9"
         "bcdefghij\n",
         at(1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start("abcdefghij\n", c.pos);
        EXPECT_EQ(v_replace(c.pos, c.count, c.key), c.result);
        EXPECT_EQ(text(), c.expected);
        EXPECT_TRUE(undo());
        EXPECT_EQ(text(), "abcdefghij\n");
    }
    // The line never outgrows its block.
    start(std::string(2040, 'a') + "\n", at(1, 2040 - 1));
    // Of the 100 characters asked for, 7 fit: columns 2039 to 2045 bring the line to 2046
    // characters, the longest one the editor keeps.
    EXPECT_EQ(v_replace(at(1, 2039), 100, 'b'), at(1, 2045));
    EXPECT_EQ(text(), std::string(2039, 'a') + std::string(7, 'b') + "\n");
}

TEST_F(VisualCommands, MarksAreOnlyLetters) {
    start("one\ntwo\n");
    EXPECT_EQ(v_mark(at(2, 1), 0, 'c'), at(2, 1));
    EXPECT_EQ(mark['c' - 'a'], at(2, 1));
    // A bad mark name gives a message but returns the position, not 0 as a failing command does.
    EXPECT_EQ(v_mark(at(2, 1), 0, '1'), at(2, 1));
    EXPECT_TRUE(said("Marks must be from a to z"));
}

TEST_F(VisualCommands, HashChangesTheNumberUnderTheCursor) {
    struct Case {
        const char *start;
        LINEPOS pos;
        long count;
        const char *keys;
        const char *expected;
        bool works;
    };
    // + and # add the count, - subtracts it and = stores it; a count of 0 acts as 1 for + and #.
    // The cursor may be anywhere in the word, since the whole number is replaced. The last case is
    // the largest signed 64-bit number: adding 1 would overflow, so the command fails and the text
    // stays.
    const Case cases[] = {
        {"x 41 y\n", at(1, 2), 0, "+", "x 42 y\n", true},
        {"x 41 y\n", at(1, 2), 0, "#", "x 42 y\n", true},
        {"x 41 y\n", at(1, 2), 5, "-", "x 36 y\n", true},
        {"x 41 y\n", at(1, 2), 7, "=", "x 7 y\n", true},
        {"x 41 y\n", at(1, 3), 0, "+", "x 42 y\n", true},     // the cursor inside the number
        {"x 9 y\n", at(1, 2), 0, "+", "x 10 y\n", true},      // the line grows
        {"x 3 y\n", at(1, 2), 5, "-", "x -2 y\n", true},      // a negative result
        {"12px\n", at(1, 2), 0, "+", "13px\n", true},         // the letters after it stay
        {"x abc y\n", at(1, 2), 0, "+", "x abc y\n", false},  // no number
        {"x 41 y\n", at(1, 2), 0, "q", "x 41 y\n", false},    // an unknown key
        {"9223372036854775807\n", at(1), 0, "+", "9223372036854775807\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.start) + " keys " + c.keys);
        start(c.start, c.pos);
        // v_increment reads the operator key itself, after it has been given the word.
        keys(c.keys);
        char *word = get_cursor_word(c.pos);
        ASSERT_NE(word, nullptr);
        EXPECT_EQ(v_increment(word, c.pos, c.count) != 0, c.works);
        EXPECT_EQ(text(), c.expected);
    }
    // A repeat by . reuses the key without reading one.
    start("n 41\n", at(1, 2));
    // The first call reads - and makes 41 - 2 = 39. The second finds no key waiting and reuses the
    // -, giving 37. One undo takes back just the repeat.
    keys("-");
    ASSERT_NE(v_increment(get_cursor_word(at(1, 2)), at(1, 2), 2), 0);
    doingdot = 1;
    ASSERT_NE(v_increment(get_cursor_word(at(1, 2)), at(1, 2), 2), 0);
    // doingdot is shared by the commands, so it is cleared at once; left on, the next command
    // would reuse old input.
    doingdot = 0;
    EXPECT_EQ(text(), "n 37\n");
    EXPECT_TRUE(undo());
    EXPECT_EQ(text(), "n 39\n");
}

// --- U and u.

TEST_F(VisualCommands, UndoLineRestoresTheLineOnce) {
    start("first\nsecond\n", at(1, 2));
    // The copy of the line that U restores is filled in by hand here, as it was before the two
    // changes below.
    U_line = 1;
    std::snprintf(U_text, sizeof U_text, "%s", "first");
    v_xchar(at(1, 2), 2, 'x');
    v_replace(at(1, 0), 1, 'F');
    ASSERT_EQ(text(), "Fit\nsecond\n");
    EXPECT_EQ(v_undoline(at(1, 1), 0, 'U'), at(1));
    EXPECT_EQ(text(), "first\nsecond\n");
    // The first U uses up the saved copy, so a second one has nothing to restore.
    EXPECT_EQ(v_undoline(at(1, 1), 0, 'U'), 0) << "a second U";
    EXPECT_EQ(v_undoline(at(2), 0, 'U'), 0) << "another line";
    EXPECT_TRUE(undo()) << "U is one change";
    EXPECT_EQ(text(), "Fit\nsecond\n");
}

// The copy needs room for 2046 characters and the ending zero; with less, snprintf would cut it
// and the restored line would come back short.
TEST_F(VisualCommands, UndoLineRestoresALineOfTheGreatestLength) {
    std::string longest(2046, 'w');
    start(longest + "\nnext\n");
    U_line = 1;
    std::snprintf(U_text, sizeof U_text, "%s", longest.c_str());
    v_xchar(at(1, 10), 100, 'x');
    EXPECT_EQ(v_undoline(at(1), 0, 'U'), at(1));
    EXPECT_EQ(text(), longest + "\nnext\n");
}

TEST_F(VisualCommands, UUndoesTheLastCommand) {
    start("alpha beta\n");
    v_xchar(at(1), 6, 'x');
    EXPECT_EQ(v_undo(at(1), 0, 'u'), at(1));
    EXPECT_EQ(text(), "alpha beta\n");
}

// --- Input commands (keys typed into the small input mode).

TEST_F(VisualCommands, InsertCommandsTypeAtTheirPlace) {
    struct Case {
        int key;
        LINEPOS pos;
        long count;
        const char *typed;
        const char *expected;
        LINEPOS result;
    };
    const Case cases[] = {
        {'i', at(1, 3), 0, "XY\x1b", "  aXYbc\nnext\n", at(1, 4)},
        {'a', at(1, 3), 0, "XY\x1b", "  abXYc\nnext\n", at(1, 5)},
        {'A', at(1, 0), 0, "XY\x1b", "  abcXY\nnext\n", at(1, 6)},
        {'I', at(1, 4), 0, "XY\x1b", "  XYabc\nnext\n", at(1, 3)},
        {'o', at(1, 4), 0, "new\x1b", "  abc\nnew\nnext\n", at(2, 2)},
        {'O', at(2, 1), 0, "new\x1b", "  abc\nnew\nnext\n", at(2, 2)},
        {'i', at(1, 2), 3, "hi\x1b", "  hihihiabc\nnext\n", at(1, 7)},
        {'A', at(1, 0), 0, "one\rtwo\x1b", "  abcone\ntwo\nnext\n", at(2, 2)},
        {'i', at(1, 2), 0, "\x1b", "  abc\nnext\n", at(1, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.key)) + " typing " + c.typed);
        start("  abc\nnext\n", c.pos);
        keys(c.typed);
        EXPECT_EQ(v_insert(c.pos, c.count, c.key), c.result);
        EXPECT_EQ(text(), c.expected);
        // The case with nothing typed made no change, so it has nothing of its own to undo.
        if (std::string(c.expected) != "  abc\nnext\n") {
            EXPECT_TRUE(undo()) << "one change";
            EXPECT_EQ(text(), "  abc\nnext\n");
        }
    }
}

// A command must not start a new undo step until it really changes something. If one of those
// below did, the undo at the end would bring back "two" instead of the text before the x.
TEST_F(VisualCommands, CommandsThatChangeNothingKeepTheUndoOfTheChangeBefore) {
    start("one two\n");
    ASSERT_NE(v_xchar(at(1), 4, 'x'), 0);
    ASSERT_EQ(text(), "two\n");
    for (int key : {'i', 'a', 'A', 'I', 'R'}) {
        keys("\x1b");
        if (key == 'R') {
            v_overtype(at(1, 1), 0, key);
        } else {
            v_insert(at(1, 1), 0, key);
        }
    }
    cutname('k');
    EXPECT_EQ(v_paste(at(1), 0, 'p'), 0) << "an empty buffer";
    // Replacing t with t counts as no change too.
    v_replace(at(1, 0), 1, 't');
    EXPECT_EQ(v_xchar(at(1), 1, 'X'), 0);
    EXPECT_EQ(v_join(at(1), 0, 'J'), 0);
    EXPECT_EQ(v_undoline(at(1), 0, 'U'), 0);
    keys("q");
    EXPECT_EQ(v_increment(get_cursor_word(at(1)), at(1), 0), 0);
    ASSERT_EQ(text(), "two\n");
    EXPECT_TRUE(undo());
    EXPECT_EQ(text(), "one two\n");
}

TEST_F(VisualCommands, TypedTextIsKeptForTheDotCommandButNotForTheClipboard) {
    start("one\ntwo\n");
    cut(at(1), at(2));  // yy: the line is on the clipboard
    keys("abc\x1b");
    ASSERT_EQ(v_insert(at(2), 0, 'i'), at(2, 2));
    char held[16];
    // The cut holds "one" and its newline, four characters; the typed abc would have given three.
    EXPECT_EQ(cb2str(0, held, sizeof held), 4) << "the yanked line is still the latest cut";
    doingdot = 1;
    // No keys are queued: the text comes from what the insert before remembered.
    EXPECT_EQ(v_insert(at(1), 0, 'i'), at(1, 2));
    doingdot = 0;
    EXPECT_EQ(text(), "abcone\nabctwo\n");
    // p without a buffer name pastes the yanked line, not what was typed.
    EXPECT_EQ(v_paste(at(1), 0, 'p'), at(2));
    EXPECT_EQ(text(), "abcone\none\nabctwo\n");
}

TEST_F(VisualCommands, ChangeReplacesTheRangeWithWhatIsTyped) {
    start("one two three\nsecond\nthird\n");
    keys("2\x1b");
    // The end of the range is not part of it: columns 4 to 7 cover the three letters of two.
    EXPECT_EQ(v_change(at(1, 4), at(1, 7)), at(1, 4));
    EXPECT_EQ(text(), "one 2 three\nsecond\nthird\n");
    // cc: whole lines, the last newline stays.
    keys("joined\x1b");
    EXPECT_EQ(v_change(at(2), at(4)), at(2, 5));
    EXPECT_EQ(text(), "one 2 three\njoined\n");
    EXPECT_TRUE(undo());
    EXPECT_EQ(text(), "one 2 three\nsecond\nthird\n");
    // . repeats the change with the typed text, and the replaced lines went to the cut buffer.
    doingdot = 1;
    // The undo before did not touch the remembered typing, so joined is put in place of the 2. Its
    // six letters from column 4 end at 9.
    EXPECT_EQ(v_change(at(1, 4), at(1, 5)), at(1, 9));
    doingdot = 0;
    EXPECT_EQ(text(), "one joined three\nsecond\nthird\n");
    // s: count characters.
    keys("S\x1b");
    EXPECT_EQ(v_subst(at(2), 3, 's'), at(2));
    EXPECT_EQ(text(), "one joined three\nSond\nthird\n");
}

TEST_F(VisualCommands, OvertypeRemembersItsLengthForTheDotCommand) {
    start("abcdef\nabcdef\n");
    keys("XY\x1b");
    EXPECT_EQ(v_overtype(at(1, 1), 0, 'R'), at(1, 2));
    EXPECT_EQ(text(), "aXYdef\nabcdef\n");
    EXPECT_EQ(overtype_length, 2);
    doingdot = 1;
    // The stored length of 2 tells how many characters the repeat covers: d and e at columns 3 and
    // 4 become X and Y.
    EXPECT_EQ(v_overtype(at(2, 3), 0, 'R'), at(2, 4));
    doingdot = 0;
    EXPECT_EQ(text(), "aXYdef\nabcXYf\n");
    // Over two lines: . refuses.
    keys("1\r2\x1b");
    ASSERT_NE(v_overtype(at(1, 0), 0, 'R'), 0);
    // A length of -1 marks typing that crossed a line break, and the repeat tests for it by
    // failing with a message.
    EXPECT_EQ(overtype_length, -1);
    doingdot = 1;
    EXPECT_EQ(v_overtype(at(1, 0), 0, 'R'), 0);
    doingdot = 0;
    EXPECT_TRUE(said("Can't repeat a multi-line overtype command"));
}

TEST_F(VisualCommands, TypingPastTheLongestLineIsRefused) {
    batchmode = 1;  // a beep keeps the keys that follow
    start(std::string(2045, 'a') + "\n", at(1, 2044));
    keys("xyz\x1b");
    v_insert(at(1, 2044), 0, 'A');
    // One x brings the line to 2046 characters; y and z are refused, and what was typed before
    // them stays.
    EXPECT_EQ(text(), std::string(2045, 'a') + "x\n");
    EXPECT_TRUE(said("Line too long"));
}

// --- Cut buffers and line operators.

TEST_F(VisualCommands, DeleteYankAndPaste) {
    start("one\ntwo\nthree\n");
    EXPECT_EQ(v_delete(at(2), at(2)), 0) << "an empty range";
    EXPECT_EQ(v_selcut(at(1), 0, 'a'), at(1));
    EXPECT_EQ(v_yank(at(1), at(2)), at(1));
    EXPECT_EQ(v_delete(at(2), at(3)), at(2));
    EXPECT_EQ(text(), "one\nthree\n");
    // A line-mode paste goes to the first non-blank of the new line.
    v_selcut(at(1), 0, 'a');
    force_flags = 0;
    EXPECT_EQ(v_paste(at(2, 3), 0, 'p'), at(3));
    // The flag asks the caller to move to the first non-blank; the returned position itself is
    // just the start of the pasted line.
    EXPECT_EQ(force_flags & TO_FRONT, TO_FRONT);
    EXPECT_EQ(text(), "one\nthree\none\n");
    v_selcut(at(1), 0, 'a');
    EXPECT_EQ(v_paste(at(2, 3), 0, 'P'), at(2));
    EXPECT_EQ(text(), "one\none\nthree\none\n");
    // Characters: the cursor on the last one pasted.
    cutname('b');
    // Columns 1 and 2 of three, hr, are cut without a newline, so p puts them inside the line
    // after the o and leaves force_flags alone.
    cut(at(3, 1), at(3, 3));
    force_flags = 0;
    v_selcut(at(1), 0, 'b');
    EXPECT_EQ(v_paste(at(1, 0), 0, 'p'), at(1, 2));
    EXPECT_EQ(force_flags, 0);
    EXPECT_EQ(text(), "ohrne\none\nthree\none\n");
    EXPECT_TRUE(undo());
    EXPECT_EQ(text(), "one\none\nthree\none\n");
}

TEST_F(VisualCommands, AtFeedsABufferToTheKeyReader) {
    start("one\n");
    cutname('m');
    cut(at(1, 0), at(1, 2));
    EXPECT_EQ(v_at(at(1), 0, 'm'), at(1));
    // The cut left out column 2, so on is what the key reader hands out, in the order it was cut.
    EXPECT_EQ(getkey(0), 'o');
    EXPECT_EQ(getkey(0), 'n');
    EXPECT_EQ(v_at(at(1), 0, 'k'), 0) << "an empty buffer";
}

// The count is the number of lines added to the first, with 0 acting as 1, so 3J takes c, d and e.
// The cursor goes to the first space put in: column 1 after a, column 3 after "a b".
TEST_F(VisualCommands, JoinTakesCountMoreLines) {
    start("a\nb\nc\nd\ne\n");
    EXPECT_EQ(v_join(at(1), 0, 'J'), at(1, 1));
    EXPECT_EQ(text(), "a b\nc\nd\ne\n");
    EXPECT_EQ(v_join(at(1), 3, 'J'), at(1, 3));
    EXPECT_EQ(text(), "a b c d e\n");
    EXPECT_EQ(v_join(at(1), 0, 'J'), 0) << "nothing below";
    EXPECT_TRUE(undo());
    EXPECT_EQ(text(), "a b\nc\nd\ne\n");
    EXPECT_EQ(v_join(at(3), 9, 'J'), at(3, 1)) << "a count past the end joins what there is";
    EXPECT_EQ(text(), "a b\nc\nd e\n");
}

TEST_F(VisualCommands, ShiftsAndTheLastSubstitutionOverLines) {
    start("a\nb\nc\n");
    o_shiftwidth[0] = 4;
    EXPECT_EQ(v_rshift(at(1), at(3)), at(1));
    EXPECT_EQ(text(), "    a\n    b\nc\n");
    EXPECT_EQ(v_lshift(at(2), at(3)), at(2));
    EXPECT_EQ(text(), "    a\nb\nc\n");
    char command[] = "s/b/B/";
    doexcmd(command, '\\');
    EXPECT_EQ(text(), "    a\nB\nc\n");
    start("b b\nab\nb\n");
    v_again(at(1), at(3));
    EXPECT_EQ(text(), "B b\naB\nb\n");
}

TEST_F(VisualCommands, EqualsFiltersThroughEqualprg) {
    start("b\na\nc\nz\n");
    // The extra echo shows that the program gets no arguments, and that the number of lines may
    // change: three go in and four come back. z lies outside the range and stays.
    std::string program = script("order", "sort\necho \"args $#\"\n");
    std::snprintf(o_equalprg, sizeof o_equalprg, "%s", program.c_str());
    EXPECT_EQ(v_reformat(at(1), at(4)), at(1));
    EXPECT_EQ(text(), "a\nb\nc\nargs 0\nz\n");
    EXPECT_TRUE(undo());
    EXPECT_EQ(text(), "b\na\nc\nz\n");
    o_equalprg[0] = '\0';
    EXPECT_EQ(v_reformat(at(1), at(3)), 0);
}

// The safer option stops the three ways these commands can start a program: !, = and K.
TEST_F(VisualCommands, FilteringIsRefusedUnderSafer) {
    start("b\na\n");
    o_safer[0] = 1;
    EXPECT_EQ(v_filter(at(1), at(3)), 0);
    EXPECT_TRUE(said("visual ! command is unsafe"));
    std::string program = script("order", "sort\n");
    std::snprintf(o_equalprg, sizeof o_equalprg, "%s", program.c_str());
    v_reformat(at(1), at(3));
    EXPECT_EQ(text(), "b\na\n");
    // The message from the ! command also contains "unsafe" and would satisfy the check for K.
    msg_history_clear();
    EXPECT_EQ(v_keyword(get_cursor_word(at(1)), at(1), 0), 0);
    EXPECT_TRUE(said("unsafe"));
}

TEST_F(VisualCommands, FilterReadsTheCommandOnTheBottomRow) {
    start("b\na\nc\n");
    keys("sort\r");
    EXPECT_EQ(v_filter(at(1), at(3)), at(1));
    EXPECT_EQ(text(), "a\nb\nc\n");
}

// --- K.

TEST_F(VisualCommands, KGivesTheWordToKeywordprgAsOneArgument) {
    batchmode = 1;
    std::string log = dir.file("asked");
    // The script writes a | after each argument, so the log shows how many it got as well as what
    // they were.
    std::string program = script("help", "printf '%s|' \"$@\" > " + log + "\n");
    std::snprintf(o_keywordprg, sizeof o_keywordprg, "%s", program.c_str());
    start("call printf now\n");
    EXPECT_EQ(v_keyword(get_cursor_word(at(1, 6)), at(1, 6), 0), at(1, 6));
    EXPECT_EQ(test::read_file(log), "printf|");
    EXPECT_EQ(mode, MODE_VI);
    // The option's own text is a command line; the word never is.
    std::snprintf(o_keywordprg, sizeof o_keywordprg, "%s extra", program.c_str());
    // A shell would end the command at the ; and turn ${IFS} into a blank. The option's extra is
    // split off as its own argument, but the word arrives in one piece and unchanged.
    char word[] = "a;touch${IFS}hacked";
    v_keyword(word, at(1), 0);
    EXPECT_EQ(test::read_file(log), "extra|a;touch${IFS}hacked|");
    EXPECT_FALSE(std::filesystem::exists(dir.file("hacked")));
}

// --- Mode and files.

TEST_F(VisualCommands, ColonRunsOneExCommand) {
    start("one\ntwo\nthree\n");
    // The line is a writable array because v_1ex takes a char pointer, and it includes the colon.
    char line[] = ":3";
    EXPECT_EQ(v_1ex(at(1), line), at(3));
    EXPECT_EQ(mode, MODE_VI);
    char quit[] = ":q";
    v_1ex(at(3), quit);
    EXPECT_EQ(mode, MODE_QUIT);
}

// The command goes to the file named in prevorig; as long as that is not set it fails with a
// message and the text stays.
TEST_F(VisualCommands, SwitchNeedsAPreviousFile) {
    start("one\n");
    EXPECT_EQ(v_switch(at(1), 0, 30), 0);
    EXPECT_TRUE(said("No previous file"));
    test::write_file(dir.file("other.txt"), "other\n");
    prevorig.set_fullpath(dir.file("other.txt").c_str());
    v_switch(at(1), 0, 30);
    EXPECT_EQ(text(), "other\n");
}

TEST_F(VisualCommands, ZNeedsASecondZ) {
    start("one\n");
    // The first Z is what led here, so the key passed is the second one; anything but Z leaves the
    // mode alone.
    EXPECT_EQ(v_xit(at(1), 0, 'x'), 0);
    EXPECT_EQ(mode, MODE_VI);
    v_xit(at(1), 0, 'Z');
    EXPECT_EQ(mode, MODE_QUIT);
}

TEST_F(VisualCommands, QuitGoesToExMode) {
    start("one\n");
    v_quit();
    EXPECT_EQ(mode, MODE_EX);
}

// V_from holds where the selection began, and 0 means there is none. With a selection open, v
// closes it whatever key opened it; the next v opens a new one by characters, which clears
// V_linemd.
TEST_F(VisualCommands, StartTogglesTheSelection) {
    start("one\n");
    EXPECT_EQ(v_start(at(1, 2), 0, 'V'), at(1, 2));
    EXPECT_EQ(V_from, at(1, 2));
    EXPECT_TRUE(V_linemd);
    v_start(at(1, 1), 0, 'v');
    EXPECT_EQ(V_from, 0);
    v_start(at(1, 1), 0, 'v');
    EXPECT_FALSE(V_linemd);
    // The selection is shared state, so it is closed again before the next test.
    V_from = 0;
}

// --- The pop-up menu.

TEST_F(VisualCommands, PopupMenuAppliesTheChosenOperator) {
    struct Case {
        const char *keys;
        const char *expected;
        int remembered;
    };
    const Case cases[] = {
        {"\x1b", "one\ntwo\nthree\n", 0},           // Escape: nothing
        {"d", "one\nthree\n", 3},                   // an entry's key acts at once
        {"jj\r", "one\ntwo\nthree\n", 3},           // down to yank, Return
        {"jjjjjjk\\", "one\n    two\nthree\n", 5},  // down past >, back up to it
        {"x>", "one\n    two\nthree\n", 5},         // other keys are ignored
        {"kkkk\r", "one\ntwo\nthree\n", 0},         // k stops at the first entry
    };
    o_shiftwidth[0] = 4;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        start("one\ntwo\nthree\n", at(2));
        // j and k start from the remembered entry, so it goes back to 0 or the key counts of the
        // cases would not fit.
        popup_selection = 0;
        keys(c.keys);
        EXPECT_NE(v_popup(at(2), at(3)), 0);
        EXPECT_EQ(text(), c.expected);
        EXPECT_EQ(popup_selection, c.remembered);
    }
}

TEST_F(VisualCommands, PopupMenuIsDrawnInThePopupColour) {
    start("one\ntwo\n", at(1, 2));
    // Plain text stands in for the colour sequences, so the captured output shows where the popup
    // colour starts and ends on each row. The arrow marks the selected entry, here entry 0.
    std::snprintf(POPUPcolor, sizeof POPUPcolor, "%s", "<P>");
    std::snprintf(SEcolor, sizeof SEcolor, "%s", "<E>");
    popup_selection = 0;
    keys("\x1b");
    screen.clear();
    v_popup(at(1), at(2));
    EXPECT_NE(screen.find("<P>-->ESC cancel!         <E>"), std::string::npos) << screen;
    EXPECT_NE(screen.find("<P>    u  undo previous   <E>"), std::string::npos) << screen;
}

}  // namespace
}  // namespace quill
