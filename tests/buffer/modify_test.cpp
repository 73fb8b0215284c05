// The line edits add, del and change, the marks that follow them, and undo.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "buffer/misc.h"
#include "buffer/modify.h"
#include "buffer/tmp.h"
#include "buffer_support.h"
#include "term/tio.h"

namespace quill {
namespace {

using test::blocks_in_use;
using test::buffer_lines;
using test::buffer_text;
using test::load;
using test::store_consistent;

class Edit : public test::EditorTest {
protected:
    // One change, bracketed as a command would.
    template <typename F>
    void command(F body) {
        // A single undo() takes back whatever body did between these two calls, however many edits
        // it made.
        beforedo(false);
        body();
        afterdo();
    }
};

// Line n is "<n>:" and then filler up to the given length (newline not counted).
std::string numbered(int lines, int length) {
    std::string text;
    for (int l = 1; l <= lines; l++) {
        std::string line = std::to_string(l) + ":";
        line.resize(length, static_cast<char>('a' + l % 26));
        text += line + '\n';
    }
    return text;
}

TEST_F(Edit, DeletingEveryLineLeavesOneEmptyLine) {
    load(dir, "f", numbered(50, 300));
    cursor = make_pos(40, 3);
    // The end position is column 0 of the line after the last, so the final newline is in the
    // range too. The buffer still keeps one empty line: nlines is 1 afterwards, not 0.
    command([] { del(make_pos(1, 0), make_pos(nlines + 1, 0)); });
    EXPECT_EQ(nlines, 1);
    EXPECT_EQ(buffer_text(), "\n");
    EXPECT_EQ(cursor, make_pos(1, 0));
    // The report counts the 50 lines deleted, not the drop in nlines, which is 49.
    EXPECT_EQ(rptlines, 50);
    EXPECT_STREQ(rptlabel, "deleted");
    EXPECT_TRUE(store_consistent());
}

// Deleting from the middle of line 3 to the middle of line 5, with lines 3 and 5 in one block
// or in different blocks.
TEST_F(Edit, ADeletionAcrossLinesJoinsTheirRestsAndMovesTheMarks) {
    struct Case {
        const char *what;
        int length;  // of each line: 60 keeps lines 1..6 in one block, 1000 puts two per block
    } cases[] = {{"one block", 60}, {"across blocks", 1000}};
    for (const Case &c : cases) {
        // The case before left its text and marks changed, so each case restarts and loads afresh.
        restart();
        load(dir, "f", numbered(8, c.length));
        std::vector<std::string> lines = buffer_lines();
        mark[0] = make_pos(5, 30);  // on line 5 after the deleted part
        mark[1] = make_pos(4, 2);   // inside
        mark[2] = make_pos(3, 9);   // at the start
        mark[3] = make_pos(7, 4);   // below
        mark[4] = make_pos(2, 1);   // above
        command([] { del(make_pos(3, 10), make_pos(5, 20)); });
        std::string joined = lines[2].substr(0, 10) + lines[4].substr(20);
        std::vector<std::string> expected = {lines[0], lines[1], joined,
                                             lines[5], lines[6], lines[7]};
        EXPECT_EQ(buffer_lines(), expected) << c.what;
        // Column 30 is 10 past the end of the deletion, so the mark lands 10 past its start: 10 +
        // (30 - 20) = 20.
        EXPECT_EQ(mark[0], make_pos(3, 20)) << c.what;
        EXPECT_EQ(fetchline(3)[20], lines[4][30]) << c.what;
        EXPECT_EQ(mark[1], make_pos(3, 10)) << c.what;
        EXPECT_EQ(mark[2], make_pos(3, 9)) << c.what;
        EXPECT_EQ(mark[3], make_pos(5, 4)) << c.what;
        EXPECT_EQ(mark[4], make_pos(2, 1)) << c.what;
        EXPECT_TRUE(store_consistent()) << c.what;
    }
}

TEST_F(Edit, DeletingToTheEndOfTheTextKeepsTheHeadOfTheFirstLine) {
    load(dir, "f", numbered(6, 1000));
    command([] { del(make_pos(4, 5), make_pos(7, 0)); });
    EXPECT_EQ(nlines, 4);
    EXPECT_EQ(std::string(fetchline(4)), numbered(4, 1000).substr(3 * 1001, 5));
    EXPECT_TRUE(store_consistent());
}

TEST_F(Edit, MarksBehindTheEndGoToTheLastLineAndMarksOnItKeepTheirColumn) {
    load(dir, "f", "one\ntwo\nthree\nfour\n");
    mark[5] = make_pos(3, 2);  // "r" of "three"
    mark[6] = make_pos(2, 2);  // inside the deleted line
    command([] { del(make_pos(2, 0), make_pos(3, 0)); });
    EXPECT_EQ(mark[5], make_pos(2, 2));
    // The mark's own text is gone, so it falls to the start of the deletion.
    EXPECT_EQ(mark[6], make_pos(2, 0));
    mark[7] = make_pos(3, 3);  // on the last line, "four"
    command([] { del(make_pos(1, 0), make_pos(2, 0)); });
    EXPECT_EQ(mark[7], make_pos(2, 3));
    mark[8] = make_pos(5, 1);                              // left behind the end before
    command([] { del(make_pos(1, 2), make_pos(3, 0)); });  // to the end of the text
    EXPECT_EQ(buffer_text(), "th\n");
    // This mark was inside the deleted range and goes to its start, column 2; the one behind the
    // end goes to the last line and loses its column.
    EXPECT_EQ(mark[7], make_pos(1, 2));
    EXPECT_EQ(mark[8], make_pos(1, 0)) << "behind the end";
}

TEST_F(Edit, InsertionMovesMarksAtOrAfterThePoint) {
    struct Case {
        const char *text;
        LINEPOS at_col1, at_col2, at_col5, next_line;  // where marks at columns 1, 2, 5 of line 2
                                                       // and column 3 of line 3 end up
    } cases[] = {
        {"xyz", make_pos(2, 1), make_pos(2, 5), make_pos(2, 8), make_pos(3, 3)},
        {"a\nb", make_pos(2, 1), make_pos(3, 1), make_pos(3, 4), make_pos(4, 3)},
        {"\n\n", make_pos(2, 1), make_pos(4, 0), make_pos(4, 3), make_pos(5, 3)},
    };
    for (const Case &c : cases) {
        restart();
        load(dir, "f", "first\nsecond line\nthird\n");
        mark[0] = make_pos(2, 1);
        mark[1] = make_pos(2, 2);
        mark[2] = make_pos(2, 5);
        mark[3] = make_pos(3, 3);
        command([&] { add(make_pos(2, 2), c.text); });
        EXPECT_EQ(mark[0], c.at_col1) << c.text;
        EXPECT_EQ(mark[1], c.at_col2) << c.text;
        EXPECT_EQ(mark[2], c.at_col5) << c.text;
        EXPECT_EQ(mark[3], c.next_line) << c.text;
        std::string expected = "first\nse" + std::string(c.text) + "cond line\nthird\n";
        EXPECT_EQ(buffer_text(), expected) << c.text;
    }
}

TEST_F(Edit, WholeLineInsertionsAreReportedAsAdded) {
    load(dir, "f", "a\nb\n");
    command([] { add(make_pos(2, 0), "x\ny\nz\n"); });
    EXPECT_EQ(rptlines, 3);
    EXPECT_STREQ(rptlabel, "added");
    EXPECT_EQ(buffer_text(), "a\nx\ny\nz\nb\n");
}

TEST_F(Edit, AnInsertionLargerThanABlockSpillsIntoNewBlocks) {
    load(dir, "f", numbered(40, 40));
    std::string big;
    for (int i = 0; i < 100; i++) {
        big += std::string(59, static_cast<char>('A' + i % 26)) + '\n';
    }
    std::string before = buffer_text();
    // The loaded text has 40 * 41 = 1640 bytes and the insertion 6000. Together that is more than
    // three blocks can hold, hence the bound of four below.
    command([&] { add(make_pos(10, 3), big.c_str()); });
    std::string expected = before;
    std::size_t line10 = 9 * 41;
    expected.insert(line10 + 3, big);
    EXPECT_EQ(buffer_text(), expected);
    EXPECT_GE(blocks_in_use(), 4);
    EXPECT_TRUE(store_consistent());
}

TEST_F(Edit, AnInsertionMergesTheBlockWithASmallSuccessor) {
    // Lines of 600 bytes: three per block; then blocks 1 and 2 are cut down to one line each.
    load(dir, "f", numbered(9, 599));
    command([] {
        del(make_pos(2, 0), make_pos(4, 0));
        del(make_pos(3, 0), make_pos(5, 0));
    });
    ASSERT_EQ(blocks_in_use(), 3);
    ASSERT_EQ(lnum[1], 1);
    ASSERT_EQ(lnum[2], 2);
    std::string before = buffer_text();
    // Block 1 grows to 601 bytes and can take in the 600 of block 2. The 1800 bytes of the third
    // block would not fit as well, so two blocks remain.
    command([] { add(make_pos(1, 2), "+"); });
    EXPECT_EQ(blocks_in_use(), 2);
    EXPECT_EQ(lnum[1], 2);
    before.insert(before.begin() + 2, '+');
    EXPECT_EQ(buffer_text(), before);
    EXPECT_TRUE(store_consistent());
}

TEST_F(Edit, ReplacingACharacterWithItselfIsNoChange) {
    load(dir, "f", "abc\n");
    fetchline(1);  // the block is in the cache: a fetch from the file would count as a change
    std::int32_t before = changes;
    change(make_pos(1, 1), make_pos(1, 2), "b");
    // Replacing text with equal text must not count as a change, or a command that alters nothing
    // would mark the file as modified.
    EXPECT_EQ(changes, before);
    EXPECT_EQ(viflags & FILE_MODIFIED, 0u);
    EXPECT_EQ(significant, 0);
}

TEST_F(Edit, ReplacingOneCharacterChangesItInPlaceAndCanBeUndone) {
    load(dir, "f", "abc\ndef\n");
    // There is no beforedo around this call, yet undo() works after it: change has to save the
    // undo state itself when no bracket is open.
    change(make_pos(2, 1), make_pos(2, 2), "X");
    EXPECT_EQ(buffer_text(), "abc\ndXf\n");
    EXPECT_NE(viflags & FILE_MODIFIED, 0u);
    EXPECT_TRUE(undo());
    EXPECT_EQ(buffer_text(), "abc\ndef\n");
}

TEST_F(Edit, ReplacingANewlineJoinsTheLines) {
    load(dir, "f", "abc\ndef\n");
    change(make_pos(1, 3), make_pos(2, 0), "-");
    EXPECT_EQ(buffer_text(), "abc-def\n");
    EXPECT_STREQ(rptlabel, "changed");
}

TEST_F(Edit, ChangeReplacesARangeAndMovesMarksWithTheirText) {
    load(dir, "f", "one two three\nfour\n");
    mark[0] = make_pos(1, 10);  // in "three"
    mark[1] = make_pos(2, 1);
    command([] { change(make_pos(1, 4), make_pos(1, 7), "2\n2"); });
    EXPECT_EQ(buffer_text(), "one 2\n2 three\nfour\n");
    EXPECT_EQ(mark[0], make_pos(2, 4));
    EXPECT_EQ(mark[1], make_pos(3, 1));
    EXPECT_STREQ(rptlabel, "changed");
}

TEST_F(Edit, UndoWithoutAChangeSaysSo) {
    load(dir, "f", "a\n");
    // Clearing first makes the message from undo() the only one the comparison can find.
    msg_history_clear();
    EXPECT_FALSE(undo());
    EXPECT_EQ(msg_history(), std::vector<std::string>{"You haven't modified this file yet."});
}

TEST_F(Edit, UndoRestoresTextMarksAndCursorAndASecondUndoRedoes) {
    load(dir, "f", numbered(30, 100));  // two blocks and a bit
    std::string original = buffer_text();
    mark[0] = make_pos(20, 4);
    cursor = make_pos(12, 7);
    // A line this long does not fit in one block, and store_consistent demands whole lines in each
    // block. The result is therefore read back from the buffer as changed instead of being written
    // out by hand.
    std::string big(3000, 'q');
    command([&] {
        del(make_pos(5, 0), make_pos(9, 0));
        add(make_pos(10, 2), (big + "\n").c_str());
        cursor = make_pos(1, 0);
    });
    std::string changed = buffer_text();
    // Kept so that the second undo can be held to the mark position the command itself produced.
    LINEPOS changed_mark = mark[0];
    ASSERT_NE(changed, original);
    std::int32_t lines_changed = nlines;

    // One undo reverses the deletion, the insertion and the cursor move together, since they share
    // one bracket.
    EXPECT_TRUE(undo());
    EXPECT_EQ(buffer_text(), original);
    EXPECT_EQ(mark[0], make_pos(20, 4));
    EXPECT_EQ(cursor, make_pos(12, 7));
    EXPECT_TRUE(store_consistent());

    // The first undo keeps the state it replaces, so undoing again returns to the changed text and
    // its marks.
    EXPECT_TRUE(undo());
    EXPECT_EQ(buffer_text(), changed);
    EXPECT_EQ(mark[0], changed_mark);
    EXPECT_EQ(nlines, lines_changed);
    EXPECT_TRUE(store_consistent());
}

TEST_F(Edit, OnlyTheOutermostBracketSavesTheUndoState) {
    load(dir, "f", "a\nb\n");
    beforedo(false);
    add(make_pos(1, 0), "1");
    // This inner bracket must not save again. If it did, undo would return to "1a\nb\n", with the
    // first insertion still in the text.
    beforedo(false);
    add(make_pos(2, 0), "2");
    afterdo();
    EXPECT_EQ(do_depth, 1);
    afterdo();
    afterdo();  // unmatched: the depth stays 0
    EXPECT_EQ(do_depth, 0);
    EXPECT_TRUE(undo());
    EXPECT_EQ(buffer_text(), "a\nb\n");
}

TEST_F(Edit, AbortdoClosesAnOpenChange) {
    load(dir, "f", "a\n");
    beforedo(false);
    beforedo(false);
    add(make_pos(1, 0), "x");
    mode = MODE_COLON;
    // One call closes both open levels, taking the depth from 2 to 0, and leaves the colon mode.
    // The insertion made so far stays undoable.
    abortdo();
    EXPECT_EQ(do_depth, 0);
    EXPECT_EQ(mode, MODE_VI);
    EXPECT_NE(viflags & FILE_UNDOABLE, 0u);
}

// Rewriting every line of a large file, as a substitute over the whole file does, must not
// fill the block table: the file's blocks were packed full by the loader.
TEST_F(Edit, ChangingEveryLineOfALargeFileKeepsTheBlockCount) {
    std::string text = test::generated_text(30000, 7);
    // Guards the premise: if the generator made a shorter text, the test would still pass but
    // would no longer exercise a large file.
    ASSERT_GT(text.size(), 1800000u);
    load(dir, "big", text);
    int loaded = blocks_in_use();
    command([] {
        for (std::int32_t l = 1; l <= nlines; l++) {
            // Four bytes replace four, so the text does not grow, and any rise in the block count
            // comes from blocks being split. Lines need at least six bytes before the newline, or
            // the range here and the replace below would run past the line.
            change(make_pos(l, 2), make_pos(l, 6), "WXYZ");
        }
    });
    // The few extra blocks allow for an occasional split. One split per rewritten block would far
    // exceed them.
    EXPECT_LE(blocks_in_use(), loaded + 8);
    EXPECT_TRUE(store_consistent());
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        text.replace(at + 2, 4, "WXYZ");
    }
    EXPECT_EQ(buffer_text(), text);
}

// A file small enough to be packed full: rewriting a line must not leave its block split.
TEST_F(Edit, RewritingEveryLineOfAFullyPackedFileKeepsTheBlockCount) {
    std::string text = test::generated_text(8000, 5);
    ASSERT_LT(text.size(), 512u * 1024);
    load(dir, "packed", text);
    int loaded = blocks_in_use();
    command([] {
        for (std::int32_t i = 0; i < nlines; i++) {
            // 7919 is prime, so the remainders do not repeat unless nlines is a multiple of it.
            // With 8000 lines the walk begins 1, 7920, 7839. The product fits 32 bits up to about
            // 271,000 lines.
            std::int32_t l = 1 + (i * 7919) % nlines;  // spread: every line once, in no order
            change(make_pos(l, 1), make_pos(l, 4), "ABC");
        }
    });
    EXPECT_LE(blocks_in_use(), loaded + 8);
    EXPECT_TRUE(store_consistent());
}

// Text that grows in many places of a large file finds room in the blocks it is in.
TEST_F(Edit, GrowingEveryLineOfALargeFileByOneByteKeepsTheBlockCount) {
    std::string text = test::generated_text(30000, 11);
    load(dir, "big", text);
    int loaded = blocks_in_use();
    command([] {
        for (std::int32_t l = 1; l <= nlines; l++) {
            // Five bytes replace four. Over 30,000 lines that adds 30,000 bytes, more than the
            // eight extra blocks allowed below can hold, so most of the growth has to go into free
            // room in existing blocks.
            change(make_pos(l, 2), make_pos(l, 6), "WIDER");
        }
    });
    EXPECT_LE(blocks_in_use(), loaded + 8);
    EXPECT_TRUE(store_consistent());
    std::string expected;
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        // Two bytes are kept, four are skipped, and the rest of the line is copied with its
        // newline.
        expected +=
            text.substr(at, 2) + "WIDER" + text.substr(at + 6, text.find('\n', at) + 1 - at - 6);
    }
    EXPECT_TRUE(buffer_text() == expected);
}

// Lines with indentation of every kind: tabs, spaces, both and none, and text of many lengths.
std::string indented(int lines) {
    static const char *const indents[] = {"", "\t", "    ", "\t\t  ", " \t", "\t\t\t\t\t\t"};
    std::string text;
    for (int l = 1; l <= lines; l++) {
        std::string line = indents[l % 6] + std::to_string(l) + ":";
        line.resize(line.size() + (l * 37) % 90, static_cast<char>('a' + l % 26));
        // Every seventeenth line is empty, so the edits below also meet a length of 0.
        text += (l % 17 == 0 ? std::string() : line) + '\n';
    }
    return text;
}

// Rewriting the starts of many lines at once gives the text, marks and undo that changing each
// start in turn gives, over ranges that begin and end inside blocks and cross dozens of them.
TEST_F(Edit, ChangingTheStartsOfManyLinesActsAsChangingEachInTurn) {
    using Edit = int (*)(std::int32_t line, const char *text, int length, char *out, int *replaced);
    // An edit writes the new start of a line to out and returns its length, with no closing NUL.
    // It sets *replaced to the number of old bytes that start stands for. A negative result leaves
    // the line as it is.
    struct Case {
        const char *what;
        std::int32_t first, last;
        Edit edit;
    } cases[] = {
        {"every line gains a tab", 1, 3000,
         [](std::int32_t, const char *text, int length, char *out, int *replaced) {
             *replaced = static_cast<int>(std::strspn(text, "\t "));
             *replaced = std::min(*replaced, length);
             out[0] = '\t';
             // The old indentation is copied behind the tab and counted as replaced, so "\t\t  "
             // gives 4 replaced and 5 made. An indented line thus takes the replacing path, and
             // one without indentation the inserting path.
             std::memcpy(out + 1, text, *replaced);
             return *replaced + 1;
         }},
        {"indentation removed in the middle", 777, 2222,
         [](std::int32_t, const char *text, int length, char *, int *replaced) {
             *replaced = std::min(static_cast<int>(std::strspn(text, "\t ")), length);
             // 0 means delete the indentation and put nothing in its place; -1 means there was
             // none to remove.
             return *replaced == 0 ? -1 : 0;
         }},
        {"inserted before the text, some lines left", 40, 2961,
         [](std::int32_t line, const char *, int, char *out, int *replaced) {
             *replaced = 0;
             std::memset(out, ' ', 40);
             // out is already filled when -1 is returned, and its contents must then be ignored.
             // The first line, 40, is changed; the last, 2961, is a multiple of 3 and is left
             // alone.
             return line % 3 == 0 ? -1 : 40;
         }},
        {"grown and shrunk by turns", 2, 2999,
         [](std::int32_t line, const char *text, int length, char *out, int *replaced) {
             *replaced = std::min(length, 3);
             // Even lines of three bytes or more grow by 57 and odd ones shrink by 2, so
             // neighbouring lines in a block pull its size in opposite directions. Empty lines
             // replace nothing and just gain bytes.
             int made = line % 2 == 0 ? 60 : 1;
             std::memset(out, '>', made);
             (void)text;
             return made;
         }},
        {"one line", 1500, 1500,
         [](std::int32_t, const char *, int length, char *out, int *replaced) {
             *replaced = std::min(length, 2);
             out[0] = '#';
             return 1;
         }},
    };
    const std::string text = indented(3000);
    const LINEPOS marks[] = {make_pos(1, 0),    make_pos(40, 0),   make_pos(41, 1),
                             make_pos(777, 3),  make_pos(1000, 2), make_pos(1500, 0),
                             make_pos(1500, 1), make_pos(1500, 9), make_pos(2222, 40),
                             make_pos(2961, 5), make_pos(2999, 2), make_pos(3000, 20)};
    for (const Case &c : cases) {
        // What changing each start in turn gives.
        restart();
        load(dir, "f", text);
        std::copy(std::begin(marks), std::end(marks), mark);
        command([&] {
            // The edits put in no newline and remove none, so line numbers stay valid while the
            // loop runs.
            for (std::int32_t l = c.first; l <= c.last; l++) {
                std::string line = fetchline(l);
                char out[BLKSIZE];
                int replaced = 0;
                int made = c.edit(l, line.c_str(), static_cast<int>(line.size()), out, &replaced);
                if (made < 0) {
                    continue;
                }
                // add and change receive out without a length, so the text must be closed here;
                // made has to stay below BLKSIZE for that.
                out[made] = '\0';
                LINEPOS start = make_pos(l, 0);
                // Nothing replaced and nothing made does not occur in these cases: the one edit
                // that returns 0 does so after finding indentation to remove.
                if (replaced == 0) {
                    add(start, out);
                } else if (made == 0) {
                    del(start, start + replaced);
                } else {
                    change(start, start + replaced, out);
                }
            }
        });
        const std::string expected = buffer_text();
        // The whole mark table is kept, including entries this test does not set, so a stray
        // change to one of those shows up too.
        const std::vector<LINEPOS> expected_marks(mark, mark + NMARKS);
        // If the edits changed nothing, the comparisons below would pass without testing anything.
        ASSERT_NE(expected, text) << c.what;

        restart();
        load(dir, "f", text);
        std::copy(std::begin(marks), std::end(marks), mark);
        // The same edit now runs over the whole range in one call, from the same text and marks as
        // the loop above.
        command([&] { change_line_starts(c.first, c.last, c.edit); });
        EXPECT_TRUE(buffer_text() == expected) << c.what;
        EXPECT_EQ(std::vector<LINEPOS>(mark, mark + NMARKS), expected_marks) << c.what;
        EXPECT_TRUE(store_consistent()) << c.what;
        // Blocks must be filled to within about 200 bytes on average, with two to spare. With
        // 2048-byte blocks, a text of 184,800 bytes may use 100 + 2.
        EXPECT_LE(blocks_in_use(), static_cast<int>(expected.size()) / (BLKSIZE - 200) + 2)
            << c.what;
        ASSERT_TRUE(undo()) << c.what;
        EXPECT_TRUE(buffer_text() == text) << c.what;
        // Undo must bring back the positions set before the command; just the entries placed by
        // this test are compared.
        EXPECT_EQ(std::vector<LINEPOS>(marks, marks + std::size(marks)),
                  std::vector<LINEPOS>(mark, mark + std::size(marks)))
            << c.what;
        ASSERT_TRUE(undo()) << c.what;
        EXPECT_TRUE(buffer_text() == expected) << c.what;
        EXPECT_TRUE(store_consistent()) << c.what;
    }
}

}  // namespace
}  // namespace quill
