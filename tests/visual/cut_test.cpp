// The cut buffers over a real temp file: cut and paste, appending, the numbered history, blocks
// kept alive across changes and file switches, cb2str, the learn buffer and the clipboard.
#include "visual/cut.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "buffer/misc.h"
#include "buffer/modify.h"
#include "buffer/recycle.h"
#include "buffer/tmp.h"
#include "term/tio.h"
#include "visual/cut_support.h"
#include "visual/vi.h"

namespace quill {
namespace {

using test::at;

// A line of exactly 99 characters (100 with its newline) that says which line it is.
std::string numbered_line(int number) {
    std::string line = "line " + std::to_string(number) + " ";
    line.resize(99, static_cast<char>('a' + number % 26));
    return line + "\n";
}

// Both ends are included, while a cut stops before its end position: numbered_lines(35, 65) is
// what a cut from at(35) to at(66) takes.
std::string numbered_lines(int first, int last) {
    std::string text;
    for (int number = first; number <= last; ++number) {
        text += numbered_line(number);
    }
    return text;
}

// Tests here put text in a buffer with cut_into or delete_into and look at it with contents, or
// with paste_from when the place of the paste matters. Names are characters; the number 0 stands
// for a cut or paste without a name.
class CutTest : public test::CutFixture {
protected:
    // The name has to be chosen anew for each paste, because a paste uses up the selection that
    // cutname makes. The result is the position paste returns, 0 when it was refused.
    static LINEPOS paste_from(int name, LINEPOS pos, bool after, bool want_end = false) {
        cutname(name);
        return paste(pos, after, want_end);
    }

    // What a delete command does: the range goes into the buffer and out of the text.
    static void delete_into(int name, LINEPOS from, LINEPOS to) {
        // The cut comes before del, since afterwards the positions would name other text. Only the
        // deletion changes the file, yet both steps lie between beforedo and afterdo, as one
        // command.
        beforedo(false);
        cut_into(name, from, to);
        del(from, to);
        afterdo();
    }

    // The text of a buffer as a paste at the start of a scratch line shows it.
    std::string contents(int name) {
        // The buffer is pasted in front of an empty scratch line, so whole lines land above it and
        // characters land in it. The scratch line is then removed along with the paste. These are
        // real changes to the file, so a test that checks undo or FILE_MODIFIED does it before
        // calling this.
        std::string before = text();
        beforedo(false);
        add(at(1), "\n");
        afterdo();
        // Counted with the scratch line already in, so that nlines - lines is later the number of
        // newlines pasted.
        std::int32_t lines = nlines;
        // A refused paste leaves just the scratch line to remove. The marker returned cannot be
        // taken for an empty buffer's text, and the reason stays last in msg_history.
        if (paste_from(name, at(1), false) == 0) {
            beforedo(false);
            del(at(1), at(2));
            afterdo();
            return "<failed>";
        }
        std::string pasted;
        // One line more than the newlines pasted is read. For "one\n" that is two lines, "one" and
        // the scratch line, giving "one\n\n"; for the characters "bc" it is one line, giving
        // "bc\n". Dropping the last newline below leaves the buffer's exact text in both cases.
        for (std::int32_t line = 1; line <= 1 + nlines - lines; ++line) {
            pasted += fetchline(line);
            pasted += '\n';
        }
        beforedo(false);
        del(at(1), at(2 + nlines - lines));
        afterdo();
        EXPECT_EQ(text(), before);
        return pasted.substr(0, pasted.size() - 1);
    }

    std::vector<std::string> temp_files() const {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(dir.path())) {
            std::string name = entry.path().filename().string();
            // rfind with position 0 can match only at the start of the name, so this is a prefix
            // test; the files that load writes are passed over.
            if (name.rfind("fch_", 0) == 0) {
                names.push_back(name);
            }
        }
        return names;
    }
};

TEST_F(CutTest, LinesYankedIntoANamedBufferPasteAfterAndBefore) {
    load("f.txt", "one\ntwo\nthree\n");
    cut_into('a', at(1), at(3));
    EXPECT_EQ(rptlines, 2);
    EXPECT_STREQ(rptlabel, "yanked");
    EXPECT_EQ(text(), "one\ntwo\nthree\n");

    EXPECT_EQ(paste_from('a', at(3, 2), true), at(4));
    EXPECT_EQ(text(), "one\ntwo\nthree\none\ntwo\n");
    EXPECT_EQ(rptlines, 2);
    EXPECT_STREQ(rptlabel, "pasted");

    EXPECT_EQ(paste_from('a', at(2, 1), false, true), at(3, 2047));  // just past the newline
    EXPECT_EQ(text(), "one\none\ntwo\ntwo\nthree\none\ntwo\n");
    EXPECT_TRUE(undo());
    EXPECT_EQ(text(), "one\ntwo\nthree\none\ntwo\n");
}

// Unlike a paste of lines, a paste of characters returns its first character, or with want_end its
// last one rather than the place behind it.
TEST_F(CutTest, CharactersPasteAtBeforeOrAfterThePosition) {
    struct Case {
        const char *start;
        LINEPOS pos;
        bool after;
        const char *expected;
        LINEPOS point;
        LINEPOS last;
    };
    const Case cases[] = {
        {"hello\n", at(1, 1), true, "hebcllo\n", at(1, 2), at(1, 3)},
        {"hello\n", at(1, 1), false, "hbcello\n", at(1, 1), at(1, 2)},
        {"hello\n", at(1, 0), true, "hbcello\n", at(1, 1), at(1, 2)},
        {"hello\n", at(1, 4), true, "hellobc\n", at(1, 5), at(1, 6)},
        {"hello\n", at(1, 2047), true, "hellobc\n", at(1, 5), at(1, 6)},  // past the end
        {"\n", at(1, 0), true, "bc\n", at(1, 0), at(1, 1)},               // an empty line
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.start) + " pos col " + std::to_string(pos_col(c.pos)) +
                     (c.after ? " after" : " before"));
        load("f.txt", std::string("abcd\n") + c.start);
        cut_into('z', at(1, 1), at(1, 3));
        beforedo(false);
        del(at(1), at(2));
        afterdo();
        EXPECT_EQ(paste_from('z', c.pos, c.after), c.point);
        EXPECT_EQ(text(), c.expected);
        // Takes the first paste back, so that the second one, with want_end, starts from the same
        // text.
        EXPECT_TRUE(undo());
        EXPECT_EQ(paste_from('z', c.pos, c.after, true), c.last);
        EXPECT_EQ(rptlines, 0);
    }
}

// A paste larger than one piece goes in piece by piece (with a look for Ctrl-C between them)
// and leaves the text one paste of it leaves, as one change.
TEST_F(CutTest, ALargePasteGoesInWholeAsOneChange) {
    std::string lines = numbered_lines(1, 8000);
    load("f.txt", "ab\n" + lines);
    std::string before = text();
    cut_into('z', at(2, 3), at(7000, 2));
    std::string cut = contents('z');
    ASSERT_GT(cut.size(), 100000u);
    ASSERT_EQ(cut.substr(0, 5), "e 1 b");
    paste_from('z', at(1, 0), true);
    EXPECT_EQ(text(), "a" + cut + "b\n" + lines);
    // A single undo has to take back the whole paste, however many pieces it went in as.
    EXPECT_TRUE(undo());
    EXPECT_EQ(text(), before);
}

TEST_F(CutTest, TextAcrossSeveralBlocksComesBackWhole) {
    load("f.txt", numbered_lines(1, 100));  // twenty lines to a block
    // Ending at the start of a block's first line: the previous block is the last.
    std::int32_t first_end = lnum[1];
    cut_into('n', at(1), at(first_end + 1));
    EXPECT_EQ(named_buffers['n' - 'a'].count, 1);
    EXPECT_TRUE(named_buffers['n' - 'a'].blocks.empty()) << "one block's text is held itself";
    EXPECT_EQ(contents('n'), numbered_lines(1, first_end));

    std::string middle = numbered_lines(15, 65);
    // The 51 lines make 5100 bytes. Dropping 7 leaves 5093, and cutting back to 3 characters of
    // the last line leaves 4996, more than two blocks can hold.
    middle.erase(0, 7);                     // from column 7 of line 15 ...
    middle.erase(middle.size() - 100 + 3);  // ... to column 3 of line 65
    cut_into('m', at(15, 7), at(65, 3));
    EXPECT_GE(named_buffers['m' - 'a'].count, 3);
    EXPECT_EQ(contents('m'), middle);

    // Up to a position beyond the last line: the text runs to the end.
    cut_into('o', at(99), at(101));
    EXPECT_EQ(contents('o'), numbered_lines(99, 100));
}

TEST_F(CutTest, UnnamedCutsShiftThroughTheNumberedBuffers) {
    load("f.txt", "first\nsecond\nthird\nrest\n");
    // Each cut without a name pushes the older ones up by one, so after three of them "first" is
    // in buffer 3 and "second" in buffer 2. The pastes made by contents do not shift anything.
    delete_into(0, at(1), at(2));
    delete_into(0, at(1), at(2));
    delete_into(0, at(1), at(2));
    EXPECT_EQ(text(), "rest\n");
    EXPECT_EQ(contents('3'), "first\n");
    EXPECT_EQ(contents('2'), "second\n");
    EXPECT_EQ(contents('1'), "third\n");  // the clipboard, which got the latest cut
    EXPECT_EQ(contents('4'), "<failed>");
    EXPECT_EQ(msg_history().back(), "Cut buffer \"4 is empty");

    // Nine more cuts fill all nine places and push the three deleted lines out. Index 8 of
    // numbered_buffers is the buffer named '9'.
    for (int more = 0; more < 9; ++more) {
        cut_into(0, at(1), at(2));
    }
    EXPECT_EQ(contents('9'), "rest\n");
    EXPECT_EQ(numbered_buffers[8].count, 1);
}

TEST_F(CutTest, DotRepeatOfANumberedPasteStepsThroughTheHistory) {
    load("f.txt", "a\nb\nc\nend\n");
    delete_into(0, at(1), at(2));
    delete_into(0, at(1), at(2));
    delete_into(0, at(1), at(2));
    ASSERT_EQ(text(), "end\n");
    paste_from('1', at(1), true);
    doingdot = 1;
    paste(at(1), true, false);
    paste(at(1), true, false);
    doingdot = 0;
    EXPECT_EQ(text(), "end\na\nb\nc\n");
}

TEST_F(CutTest, DotRepeatOfACutReusesItsBufferName) {
    load("f.txt", "one\ntwo\n");
    cut_into('q', at(1), at(2));
    doingdot = 1;
    // No cutname comes before this cut: while doingdot is set the name is taken from the previous
    // cut, here 'q'. The count of 0 below shows that the repeat did not fall back on the unnamed
    // history.
    cut(at(2), at(3));
    doingdot = 0;
    EXPECT_EQ(contents('q'), "two\n");
    EXPECT_EQ(numbered_buffers[0].count, 0);

    cut_into('.', at(1, 1), at(1, 2));  // the . buffer is never the one repeated
    doingdot = 1;
    cut(at(1), at(2));
    doingdot = 0;
    EXPECT_EQ(contents('.'), "n");
    EXPECT_EQ(contents('q'), "one\n");
}

// A numbered buffer can be pasted but not cut into, so '1' is an invalid name for a cut while '5'
// in a paste is merely empty. The character '0' is no buffer either, unlike the number 0.
TEST_F(CutTest, BadNamesAndEmptyBuffersSayWhyAndChangeNothing) {
    struct Case {
        bool is_cut;
        int name;
        const char *message;
    };
    const Case cases[] = {
        {true, '1', "Invalid cut buffer name: \"1"},  {true, '#', "Invalid cut buffer name: \"#"},
        {false, '#', "Invalid cut buffer name: \"#"}, {false, '0', "Invalid cut buffer name: \"0"},
        {false, 'x', "Cut buffer \"x is empty"},      {false, 'X', "Cut buffer \"X is empty"},
        {false, '5', "Cut buffer \"5 is empty"},      {false, '.', "Cut buffer \". is empty"},
    };
    load("f.txt", "one\ntwo\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.is_cut ? "cut " : "paste ") + static_cast<char>(c.name));
        msg_history_clear();
        // Set to a valid name beforehand, so that the check below proves a refused cut clears it;
        // otherwise a later dot-repeat would write into 'q'.
        cut_previous = 'q';
        cutname(c.name);
        if (c.is_cut) {
            cut(at(1), at(2));
            EXPECT_EQ(cut_previous, 0);
            EXPECT_EQ(numbered_buffers[0].count, 0);
        } else {
            EXPECT_EQ(paste(at(1), true, false), 0);
        }
        // A refused command must use up its selection too, or the name would carry over to the
        // next cut or paste.
        EXPECT_EQ(cut_selected, 0);
        ASSERT_EQ(msg_history().size(), 1u);
        EXPECT_EQ(msg_history()[0], c.message);
        EXPECT_EQ(text(), "one\ntwo\n");
        EXPECT_EQ(viflags & FILE_MODIFIED, 0u);
    }
}

TEST_F(CutTest, UpperCaseAppendsAndKeepsTheFileUnmodified) {
    load("f.txt", "one\ntwo\nthree\n");
    cut_into('a', at(1), at(2));
    cut_into('A', at(3), at(4));
    EXPECT_EQ(text(), "one\ntwo\nthree\n");
    // Checked before the first call of contents, which changes the file itself.
    EXPECT_EQ(viflags & FILE_MODIFIED, 0u);
    EXPECT_EQ(contents('a'), "one\nthree\n");

    // Characters appended to a line-mode buffer take their whole line.
    cut_into('A', at(2, 1), at(2, 2));
    EXPECT_TRUE(named_buffers[0].line_mode);
    EXPECT_EQ(contents('a'), "one\nthree\ntwo\n");

    // Characters appended to characters join them.
    cut_into('b', at(1, 1), at(1, 3));
    // Takes "hr" from "three", which joins the "ne" of "one" with no newline between them.
    cut_into('B', at(3, 1), at(3, 3));
    EXPECT_FALSE(named_buffers[1].line_mode);
    EXPECT_EQ(contents('b'), "nehr");
    cut_into('B', at(2, 2), at(2, 2047));  // to the end of the line
    EXPECT_EQ(contents('b'), "nehro");

    // An upper-case name on an empty buffer is a plain cut.
    cut_into('C', at(2), at(3));
    EXPECT_EQ(contents('c'), "two\n");
    EXPECT_EQ(text(), "one\ntwo\nthree\n");
}

TEST_F(CutTest, AppendingLeavesTheLastChangeToUndo) {
    load("f.txt", "one\ntwo\nthree\n");
    beforedo(false);
    change(at(2), at(2, 3), "TWO");
    afterdo();
    cut_into('a', at(1), at(2));
    cut_into('A', at(3), at(4));
    cut_into('A', at(2, 1), at(3, 2));
    EXPECT_EQ(text(), "one\nTWO\nthree\n");
    // Had one of the appends counted as a change, this undo would take back the append and leave
    // "TWO" standing. The buffer keeps "TWO" after the undo, as it was cut before.
    EXPECT_TRUE(undo());
    EXPECT_EQ(text(), "one\ntwo\nthree\n");
    EXPECT_EQ(contents('a'), "one\nthree\nTWO\nthree\n");
}

TEST_F(CutTest, DeletingIntoAnUpperCaseNameAppendsTheDeletedText) {
    load("f.txt", "one\ntwo\nthree\nfour\n");
    cut_into('a', at(1), at(2));
    delete_into('A', at(3), at(4));
    EXPECT_EQ(text(), "one\ntwo\nfour\n");
    EXPECT_EQ(contents('a'), "one\nthree\n");
    // The clipboard receives the whole buffer as it stands after appending, not just the line
    // deleted last.
    EXPECT_EQ(contents('1'), "one\nthree\n");  // the clipboard too
}

TEST_F(CutTest, BuffersKeepTheirBlocksThroughLaterChanges) {
    load("f.txt", numbered_lines(1, 200));
    cut_into('k', at(35), at(66));
    std::vector<std::uint32_t> kept = named_buffers['k' - 'a'].blocks;
    ASSERT_GE(kept.size(), 2u);

    std::vector<std::uint32_t> needed;
    EXPECT_EQ(cutneeds(needed), static_cast<int>(kept.size()));
    for (std::uint32_t block : kept) {
        EXPECT_NE(std::find(needed.begin(), needed.end(), block), needed.end()) << block;
    }
    cut_into('l', at(35), at(66));  // both buffers name the blocks
    needed.clear();
    // The result counts references, not distinct blocks: two buffers that name the same blocks
    // count them twice.
    EXPECT_EQ(cutneeds(needed), static_cast<int>(2 * kept.size()));

    beforedo(false);
    del(at(30), at(70));
    afterdo();
    // Forty changes spread over the first twenty lines keep the editor in need of blocks to write
    // to. A block of 'k' wrongly given out again would be overwritten, and the paste below would
    // show it.
    for (int round = 0; round < 40; ++round) {
        beforedo(false);
        change(at(1 + round % 20), at(1 + round % 20, 5), "CHANGED");
        afterdo();
    }
    beforedo(false);
    del(at(1), at(nlines + 1));
    afterdo();
    paste_from('k', at(1), false);
    // The newline at the end is the one empty line an emptied file keeps; the paste goes in front
    // of it.
    EXPECT_EQ(text(), numbered_lines(35, 65) + "\n");
}

TEST_F(CutTest, BuffersOfManyBlocksAreSparedWhateverTheirNumbers) {
    load("f.txt", numbered_lines(1, 12000));  // some 800 blocks
    // Replaces the first character of each block's first line, so that each block of the text is
    // rewritten. One character gives way to one, so the line numbers in lnum that steer the loop
    // stay valid. LNUM_END marks the end of lnum.
    auto move_every_block = [](const char *mark_text) {
        beforedo(false);
        for (int block = 1; lnum[block] != LNUM_END; ++block) {
            change(at(lnum[block - 1] + 1), at(lnum[block - 1] + 1, 1), mark_text);
        }
        afterdo();
    };
    cut_into('a', at(1), at(nlines + 1));
    // Moves the text off the blocks that 'a' names, so that 'b' gets blocks of its own. The sum of
    // the two lists is then a count of distinct blocks.
    move_every_block("#");
    cut_into('b', at(1), at(nlines + 1));
    move_every_block("%");
    move_every_block("&");  // now only the buffers keep the blocks of a and b
    std::size_t distinct = named_buffers[0].blocks.size() + named_buffers[1].blocks.size();
    ASSERT_GT(distinct, 1024u);

    garbage();
    int reusable = 0;
    for (const cut_buffer *record : {&named_buffers[0], &named_buffers[1]}) {
        for (std::uint32_t block : record->blocks) {
            ASSERT_LT(block / 64, freemap.size());
            // The map has one bit a block, set when the block may be reused, in words of 64: block
            // 130 is bit 2 of word 2.
            reusable += (freemap[block / 64] >> (block & 63)) & 1;
        }
    }
    EXPECT_EQ(reusable, 0) << "blocks of the buffers left in the free map";
    std::vector<std::uint32_t> list;
    EXPECT_EQ(cutneeds(list), static_cast<int>(distinct));
}

TEST_F(CutTest, AnEarlierFilesTextPastesIntoTheNextFile) {
    load("a.txt", "alpha\nbeta\n" + numbered_lines(1, 60));
    cut_into('a', at(3), at(63));  // three blocks: the buffer names them
    cut_into('s', at(1), at(2));   // within a block: the buffer holds the text
    cut_into(0, at(2), at(3));
    // Copied now, because tmpname names another file once b.txt is loaded.
    std::string a_temp = tmpname;
    ASSERT_TRUE(tmpabort(true));
    EXPECT_TRUE(std::filesystem::exists(a_temp));
    // The length is given because the expected bytes begin with a NUL, at which a plain literal
    // would end.
    EXPECT_EQ(test::read_file(a_temp).substr(BLKSIZE, 2), std::string("\0\x7f", 2));  // nameless

    load("b.txt", "one\ntwo\n");
    EXPECT_NE(std::string(tmpname), a_temp);
    EXPECT_EQ(paste_from('s', at(1), true), at(2));
    EXPECT_EQ(text(), "one\nalpha\ntwo\n");
    EXPECT_EQ(paste_from('a', at(3), true), at(4));
    EXPECT_EQ(text(), "one\nalpha\ntwo\n" + numbered_lines(1, 60));
    EXPECT_EQ(numbered_buffers[0].count, 0);  // the history goes with the file

    // The new cut replaces the last buffer that named blocks of a.txt's temp file. Buffer 's'
    // holds its text itself and so never kept that file alive.
    cut_into('a', at(1), at(2));  // nothing names a.txt's temp file any more
    EXPECT_FALSE(std::filesystem::exists(a_temp));
    EXPECT_EQ(temp_files().size(), 1u);
    // The file left is the one b.txt is being edited in, and cutend removes it without a tmpabort.
    // The fixture's TearDown calls cutend again, so a second call must do no harm.
    cutend();
    EXPECT_TRUE(temp_files().empty());
}

TEST_F(CutTest, ALostTempFileFailsThePasteAndChangesNothing) {
    load("a.txt", numbered_lines(1, 60));
    cut_into('a', at(1), at(61));  // three blocks of the temp file
    std::string a_temp = tmpname;
    ASSERT_TRUE(tmpabort(true));
    std::filesystem::remove(a_temp);
    load("b.txt", "one\n");
    // The buffer holds only block numbers, and the text went with the file. The paste has to
    // notice this before it touches the text, which is why the file must still count as
    // unmodified.
    EXPECT_EQ(paste_from('a', at(1), true), 0);
    EXPECT_EQ(msg_history().back(), "Error reading back from tmp file for pasting!");
    EXPECT_EQ(text(), "one\n");
    EXPECT_EQ(viflags & FILE_MODIFIED, 0u);
}

TEST_F(CutTest, GivingUpAFileNoBufferNeedsDeletesItsTempFile) {
    load("a.txt", "alpha\n");
    // A cut without a name lives only as long as its file, so unlike a named buffer of several
    // blocks it gives no reason to keep the temp file.
    cut_into(0, at(1), at(2));
    std::string a_temp = tmpname;
    ASSERT_TRUE(tmpabort(true));
    EXPECT_FALSE(std::filesystem::exists(a_temp));
    // load tests tmpfd for this value to tell whether there is a file to give up first.
    EXPECT_EQ(tmpfd, -1);
}

// The result is the text's size, capped at the room given, or 0 for an empty buffer and -1 for a
// name that is not accepted. A result below the room means the text was copied with its
// terminator; a result equal to it means it did not fit. So "hello" returns 5 for room 6 and for
// room 5, but is copied only in the first case.
TEST_F(CutTest, Cb2strReportsSizes) {
    load("f.txt", "hello\n0123456789abcdef\n" + numbered_lines(3, 60));
    cut_into('f', at(1), at(1, 5));
    cut_into('g', at(2), at(2, 16));
    cut_into('h', at(2), at(3));
    cut_into('s', at(3), at(40));  // two blocks
    std::int32_t last_of_block = lnum[1];
    cut_into('t', at(last_of_block), at(last_of_block + 1));  // ends with its block
    // This has to be the last cut without a name, as the name 0 in the table reads the latest one:
    // "el" from "hello".
    cut_into(0, at(1, 1), at(1, 3));
    struct Case {
        int name;
        int size;
        int result;
        const char *text;
    };
    const Case cases[] = {
        {'e', 16, 0, nullptr},  {'f', 16, 5, "hello"},
        {'f', 6, 5, "hello"},   {'f', 5, 5, nullptr},  // no room for the terminator
        {'g', 16, 16, nullptr}, {'g', 17, 16, "0123456789abcdef"},
        {'h', 16, 16, nullptr}, {'s', 2048, 2048, nullptr},
        {0, 16, 2, "el"},       {'#', 16, -1, nullptr},
        {'A', 16, -1, nullptr}, {'.', 16, -1, nullptr},
        {'1', 16, -1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("name ") + static_cast<char>(c.name ? c.name : '0') + " size " +
                     std::to_string(c.size));
        // One byte more than the largest room in the table, so that the byte just past the room
        // can be checked in each case.
        char destination[2049];
        std::memset(destination, '?', sizeof destination);
        EXPECT_EQ(cb2str(c.name, destination, c.size), c.result);
        if (c.text != nullptr) {
            EXPECT_STREQ(destination, c.text);
        }
        EXPECT_EQ(destination[c.size], '?');  // nothing written past the room
    }
    char line[256];
    // The range ends where the next block begins but takes nothing from it, so the line is still
    // read as text of one block: 99 characters and a newline.
    EXPECT_EQ(cb2str('t', line, sizeof line), 100);
    EXPECT_EQ(std::string(line), numbered_line(last_of_block));
}

TEST_F(CutTest, LearnBufferRecordsKeysUntilTheClosingBracket) {
    load("f.txt", "text\n");
    // The test plays the part of the command loop: learn holds the letter being recorded, 0 for
    // none, and learnkey gets each key typed. Storing happens on the first learnkey call after
    // learn has changed.
    learn = 'q';
    for (char key : std::string("dw3j]q")) {
        learnkey(key);
    }
    learn = 0;
    learnkey('x');  // the next key stores the recording
    char keys[64];
    // Six keys went in and four come out: the closing ] and its letter are cut off, and the 'x'
    // that set off the storing is not recorded.
    EXPECT_EQ(cb2str('q', keys, sizeof keys), 4);
    EXPECT_STREQ(keys, "dw3j");

    // [q while recording q ends that recording and starts a fresh one.
    learn = 'q';
    for (char key : std::string("ab[q")) {
        learnkey(key);
    }
    learn = 0;
    // Stores "ab" in q. The recording that follows replaces it and is not appended, so the final
    // text is just "cd".
    learnkey(0);
    learn = 'q';
    for (char key : std::string("cd]q")) {
        learnkey(key);
    }
    learn = 0;
    learnkey('x');
    EXPECT_EQ(cb2str('q', keys, sizeof keys), 2);
    EXPECT_STREQ(keys, "cd");
    for (int round = 0; round < 8; ++round) {  // its block outlives later changes
        beforedo(false);
        change(at(1), at(1, 1), round % 2 ? "T" : "X");
        afterdo();
    }
    // Wiped so that the "cd" of the earlier read cannot pass for a successful second one.
    std::memset(keys, 0, sizeof keys);
    EXPECT_EQ(cb2str('q', keys, sizeof keys), 2);
    EXPECT_STREQ(keys, "cd");

    // Starting on another letter stores the first.
    learn = 'r';
    for (char key : std::string("xy[s")) {
        learnkey(key);
    }
    // learn goes straight from one letter to another with no 0 between; the change of letter alone
    // makes the next key store "xy" in r.
    learn = 's';
    learnkey('z');
    EXPECT_EQ(cb2str('r', keys, sizeof keys), 2);
    EXPECT_STREQ(keys, "xy");
}

TEST_F(CutTest, LearnBufferStopsWhenFull) {
    load("f.txt", "text\n");
    learn = 'w';
    // One key short of the limit, where recording must still be on and silent. The next key is
    // kept as well, but it ends the recording by setting learn to 0.
    for (int key = 0; key < LEARN_FULL - 1; ++key) {
        learnkey('k');
    }
    EXPECT_TRUE(msg_history().empty());
    EXPECT_EQ(learn, 'w');
    learnkey('k');
    EXPECT_EQ(learn, 0);
    ASSERT_EQ(msg_history().size(), 1u);
    EXPECT_EQ(msg_history()[0], "Learn buffer full");
    // Filling up only stops the recording; this further key stores it. No bracket closed it, so
    // nothing is cut off the end and all LEARN_FULL keys are there.
    learnkey('z');
    char keys[BLKSIZE];
    EXPECT_EQ(cb2str('w', keys, sizeof keys), LEARN_FULL);
    EXPECT_EQ(std::string(keys), std::string(LEARN_FULL, 'k'));
}

TEST_F(CutTest, PastedLinesNeverGrowPastABlock) {
    std::string long_line(2000, 'L');
    load("f.txt", std::string(300, 'x') + "\n" + long_line + "\n");
    // The range stops before the newline, so the buffer holds characters, which a paste puts
    // inside a line, and not a line of its own.
    cut_into('x', at(1), at(1, 300));
    msg_history_clear();
    // The line would become 2000 + 300 = 2300 characters. The paste is refused as a whole, leaving
    // neither a part of the text nor a split line behind.
    EXPECT_EQ(paste_from('x', at(2, 999), true), 0);  // the line would outgrow its block
    ASSERT_EQ(msg_history().size(), 1u);
    EXPECT_EQ(msg_history()[0], "Line too long");
    ASSERT_EQ(nlines, 2);
    EXPECT_EQ(std::string(fetchline(2)), long_line);
    EXPECT_NE(paste_from('x', at(1, 10), true), 0);  // the short line has room for it
    EXPECT_EQ(std::strlen(fetchline(1)), 600u);
}

}  // namespace
}  // namespace quill
