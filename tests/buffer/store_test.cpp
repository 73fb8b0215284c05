// The block store: cache, header, free blocks and line reading.
#include <cstring>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "buffer/misc.h"
#include "buffer/modify.h"
#include "buffer/recycle.h"
#include "buffer/tmp.h"
#include "buffer_support.h"
#include "term/tio.h"

namespace quill {
namespace {

using test::blocks_in_use;
using test::buffer_text;
using test::load;
using test::store_consistent;

// Lines of 1000 bytes: two fill a block, so line n is in block (n + 1) / 2.
std::string two_per_block(int lines) {
    std::string text;
    for (int l = 1; l <= lines; l++) {
        text += std::string(999, static_cast<char>('a' + l % 26)) + '\n';
    }
    return text;
}

class Store : public test::EditorTest {};

TEST_F(Store, LoadedTextFillsBlocksWithWholeLines) {
    load(dir, "f", two_per_block(9));
    EXPECT_EQ(nlines, 9);
    EXPECT_EQ(blocks_in_use(), 5);
    EXPECT_TRUE(store_consistent());
    EXPECT_EQ(lnum[1], 2);
    EXPECT_EQ(lnum[5], 9);
    EXPECT_EQ(lnum[6], LNUM_END);
}

// The text before the change, as the header stored in block 0 of the temp file leads to it.
std::string stored_text(std::int32_t *lines = nullptr) {
    HEADER stored;
    std::int32_t stored_lines = 0;
    if (!blk_read_stored_header(tmpfd, stored, &stored_lines)) {
        return "(block 0 unreadable)";
    }
    if (lines != nullptr) {
        *lines = stored_lines;
    }
    std::string text;
    for (std::size_t i = 1; i < stored.n.size(); i++) {
        char block[BLKSIZE + 1] = {};
        if (pread(tmpfd, block, BLKSIZE, static_cast<off_t>(stored.n[i]) * BLKSIZE) != BLKSIZE) {
            return "(block " + std::to_string(i) + " unreadable)";
        }
        text += block;
    }
    return text;
}

TEST_F(Store, BlockZeroLeadsToTheTextBeforeTheLastChangeHoweverManyBlocksItHas) {
    for (int lines : {4, 1100, 2600}) {  // block 0 alone, one chain block, several
        load(dir, "f", two_per_block(lines));
        std::string before = buffer_text();
        beforedo(false);
        del(make_pos(1, 0), make_pos(2, 0));
        afterdo();
        std::int32_t stored_lines = 0;
        EXPECT_EQ(stored_text(&stored_lines), before) << lines << " lines";
        EXPECT_EQ(stored_lines, lines);
        ASSERT_TRUE(undo());
        EXPECT_EQ(buffer_text(), before);
        EXPECT_EQ(stored_text(), before.substr(1000)) << "undo stores the text it undid";
        // A change in the first block alone leaves the chain's entries as they were: it is kept.
        beforedo(false);
        change(make_pos(1, 0), make_pos(1, 1), "#");
        afterdo();
        beforedo(false);
        change(make_pos(2, 0), make_pos(2, 1), "%");
        afterdo();
        EXPECT_EQ(stored_text(), "#" + before.substr(1)) << lines << " lines, the chain kept";
    }
}

TEST_F(Store, ASixthBlockReusesNeitherOfTheTwoLatestBuffers) {
    load(dir, "f", two_per_block(14));  // seven blocks
    blk_drop_cache();                   // everything is on disk: start from an empty cache
    for (int i = 1; i <= 5; i++) {
        blkget(i);  // fills the five buffers; the reuse cursor is back on block 1's buffer
    }
    BLK *two = blkget(2);
    BLK *one = blkget(1);  // the two latest: 1 and 2, and the cursor points at 1
    blkget(6);
    EXPECT_NE(blk_cached(1), nullptr);
    EXPECT_NE(blk_cached(2), nullptr);
    EXPECT_EQ(blk_cached(3), nullptr) << "the first buffer that is not one of the latest two goes";
    EXPECT_EQ(one->c[0], 'b');  // line 1
    EXPECT_EQ(two->c[0], 'd');  // line 3
    EXPECT_STREQ(fetchline(13), std::string(999, 'n').c_str());
}

TEST_F(Store, AChangedBlockGoesToANewPlaceAndTheStoredHeaderKeepsTheOldText) {
    load(dir, "f", two_per_block(6));
    std::string before = buffer_text();
    beforedo(false);
    add(make_pos(3, 0), "new line\n");
    afterdo();
    blksync();
    HEADER stored;
    std::int32_t lines = 0;
    ASSERT_TRUE(blk_read_stored_header(tmpfd, stored, &lines));
    EXPECT_NE(stored.n[2], hdr.n[2]) << "block 2 was rewritten in place";
    EXPECT_EQ(stored_text(), before);
    EXPECT_EQ(fetchline(3), std::string("new line"));
}

TEST_F(Store, RemovingAnEmptiedBlockRenumbersTheBlocksAfterIt) {
    load(dir, "f", two_per_block(8));  // blocks 1..4
    // All four blocks are cached first, so the deletion has nothing to read and the count of
    // changes can be compared exactly.
    for (int i = 1; i <= 4; i++) {
        blkget(i);
    }
    std::int32_t before = changes;
    BLK *three = const_cast<BLK *>(blk_cached(3));
    del(make_pos(3, 0), make_pos(5, 0));  // all of block 2
    EXPECT_EQ(blocks_in_use(), 3);
    EXPECT_EQ(blk_cached(2), three) << "the old block 3 is cached as block 2";
    EXPECT_EQ(changes, before + 1) << "only the edit itself counts: no block was read";
    EXPECT_EQ(fetchline(3)[0], 'f');
    EXPECT_EQ(nlines, 6);
    EXPECT_TRUE(store_consistent());
}

TEST_F(Store, NewBlocksNeverOverwriteBlocksOfEitherHeader) {
    load(dir, "f", two_per_block(6));
    for (int round = 0; round < 3; round++) {
        beforedo(false);
        change(make_pos(2 * round + 1, 0), make_pos(2 * round + 1, 3), "XYZW");
        afterdo();
    }
    beforedo(false);
    HEADER stored;
    std::int32_t lines = 0;
    ASSERT_TRUE(blk_read_stored_header(tmpfd, stored, &lines));
    std::set<off_t> protected_blocks = {0, 1};
    protected_blocks.insert(hdr.n.begin(), hdr.n.end());
    protected_blocks.insert(stored.n.begin(), stored.n.end());
    for (int i = 0; i < 20; i++) {
        off_t position = allocate();
        EXPECT_EQ(protected_blocks.count(position / BLKSIZE), 0u) << "block " << position / BLKSIZE;
    }
    afterdo();
}

TEST_F(Store, AnEmptyFreeMapAppendsAtTheEndOfTheFile) {
    load(dir, "f", two_per_block(4));
    std::fill(freemap.begin(), freemap.end(), 0);
    off_t end = lseek(tmpfd, 0, SEEK_END);
    EXPECT_EQ(allocate(), end);
}

TEST_F(Store, TheFreeMapSparesTheBlocksOfTheHeadersAndNothingElse) {
    load(dir, "f", two_per_block(6));  // blocks 2..4
    beforedo(false);
    change(make_pos(1, 0), make_pos(1, 1), "X");  // block 1 moves to a new place
    afterdo();
    beforedo(false);
    change(make_pos(3, 0), make_pos(3, 1), "Y");  // and block 2: its first place is free again
    afterdo();
    garbage();
    std::set<std::uint32_t> spared = {0, 1};
    spared.insert(hdr.n.begin(), hdr.n.end());
    spared.insert(blk_saved_header().n.begin(), blk_saved_header().n.end());
    spared.insert(blk_prior_header().n.begin(), blk_prior_header().n.end());
    off_t end = lseek(tmpfd, 0, SEEK_END) / BLKSIZE;
    for (std::uint32_t block = 0; block < end; block++) {
        bool reusable = (freemap[block / 64] >> (block & 63)) & 1;
        EXPECT_EQ(reusable, spared.count(block) == 0) << "block " << block;
    }
}

TEST_F(Store, SequentialFetchesContinueFromTheLastLineWithoutRescanning) {
    load(dir, "f", "aa\nbb\ncc\n");
    EXPECT_STREQ(fetchline(1), "aa");
    BLK *block = const_cast<BLK *>(blk_cached(1));
    block->c[2] = 'X';  // behind the store's back: a rescan would now see "aaXbb" as line 1
    EXPECT_STREQ(fetchline(2), "bb") << "line 2 was located afresh";
    EXPECT_STREQ(fetchline(3), "cc");
    changes++;  // any change makes the next read locate its line from the block's start
    EXPECT_STREQ(fetchline(2), "cc");
    block->c[2] = '\n';
}

TEST_F(Store, PfetchOfTheSameLineTwiceDoesNotFetch) {
    load(dir, "f", "aa\nbb\n");
    pfetch(2);
    EXPECT_STREQ(ptext, "bb");
    BLK *block = const_cast<BLK *>(blk_cached(1));
    block->c[3] = 'Q';
    pfetch(2);
    EXPECT_STREQ(ptext, "bb");
    EXPECT_EQ(plen, 2);
    changes++;
    pfetch(2);
    EXPECT_STREQ(ptext, "Qb");
    fetchline(1);  // overwrites the line buffer, so pfetch must fetch again
    pfetch(2);
    EXPECT_STREQ(ptext, "Qb");
}

// A change that goes block by block through the text writes the blocks it leaves behind a few
// at a time: each is then in the file where the header says, and undo gives back the text.
TEST_F(Store, BlocksWrittenTogetherAreEachWhereTheHeaderSays) {
    load(dir, "f", two_per_block(120));
    std::string before = buffer_text();
    std::string expected = before;
    for (std::size_t at = 0; at < expected.size(); at += 2 * 1000) {
        expected.replace(at + 10, 10, "0123456789");  // on lines 1, 3, 5 ...
    }
    beforedo(false);
    for (std::int32_t l = 1; l <= nlines; l += 2) {
        change(make_pos(l, 10), make_pos(l, 20), "0123456789");
    }
    afterdo();
    blk_drop_cache();  // every block is read back from where the header says
    EXPECT_EQ(buffer_text(), expected);
    EXPECT_TRUE(store_consistent());
    ASSERT_TRUE(undo());
    EXPECT_EQ(buffer_text(), before);
    ASSERT_TRUE(undo());
    EXPECT_EQ(buffer_text(), expected);
}

// Finding the line that holds some bytes, forward and backward, within blocks and across them,
// against the plain answer of reading every line. Each hit line is then fetched whole.
TEST_F(Store, FindingALineThatHoldsBytesAgreesWithReadingEveryLine) {
    std::string text;
    std::vector<std::string> lines;
    for (int l = 1; l <= 400; l++) {
        std::string line = std::to_string(l) + ":" + std::string(10 + (l * 53) % 140, '.');
        if (l % 37 == 0 || l == 1 || l == 400) {
            line.replace(line.size() / 2, 3, "qzx");
        }
        if (l % 91 == 0) {
            line += "qz";  // the needle cut short at the line's end: no hit
        }
        lines.push_back(line);
        text += line + '\n';
    }
    load(dir, "f", text);
    ASSERT_GT(blocks_in_use(), 10);
    auto expected = [&](std::int32_t from, std::int32_t to) -> std::int32_t {
        for (std::int32_t l = from; from <= to ? l <= to : l >= to; l += from <= to ? 1 : -1) {
            if (lines[l - 1].find("qzx") != std::string::npos) {
                return l;
            }
        }
        return 0;
    };
    struct Case {
        std::int32_t from, to;
    } cases[] = {{1, 400},   {2, 400}, {38, 38},   {39, 73},   {39, 74},  {400, 1},   {399, 1},
                 {73, 39},   {74, 39}, {300, 300}, {2, 36},    {36, 2},   {100, 400}, {1, 1},
                 {400, 400}, {90, 93}, {93, 90},   {185, 222}, {222, 185}};
    for (const Case &c : cases) {
        std::int32_t found = find_line_holding(c.from, c.to, "qzx", 3);
        EXPECT_EQ(found, expected(c.from, c.to)) << c.from << " to " << c.to;
        if (found != 0) {
            EXPECT_EQ(fetchline(found), lines[found - 1]) << c.from << " to " << c.to;
        }
    }
}

// Block 0 in the older layout (a 16-bit 0, then 16-bit block numbers up to a 0) is still read,
// as is the present one; block 0 that makes no sense is refused.
TEST_F(Store, BlockZeroIsReadInEitherLayout) {
    load(dir, "f", two_per_block(6));
    struct Case {
        std::vector<std::uint16_t> words;   // block 0 of the older layout
        bool readable;                      // whether it is taken
        std::vector<std::uint32_t> blocks;  // the header it gives
    } cases[] = {
        {{0, 2, 3, 4}, true, {0, 2, 3, 4}},
        {{0, 7, 65535, 9, 0, 12}, true, {0, 7, 65535, 9}},  // the first 0 ends the table
        {{0}, true, {0}},
        {{5, 2, 3}, false, {0}},  // entry 0 is always 0
    };
    for (const Case &c : cases) {
        BLK old = {};
        std::memcpy(old.c, c.words.data(), c.words.size() * sizeof c.words[0]);
        ASSERT_EQ(pwrite(tmpfd, old.c, BLKSIZE, 0), BLKSIZE);
        HEADER read;
        std::int32_t lines = 0;
        EXPECT_EQ(blk_read_stored_header(tmpfd, read, &lines), c.readable);
        if (c.readable) {
            EXPECT_EQ(read.n, c.blocks);
            EXPECT_EQ(lines, -1) << "the older layout does not count lines";
        }
    }
    ASSERT_TRUE(blk_store_header());
    HEADER read;
    std::int32_t lines = 0;
    ASSERT_TRUE(blk_read_stored_header(tmpfd, read, &lines));
    EXPECT_EQ(read.n, blk_saved_header().n);
}

// The line table's pending additions: counts changed in one block after another, forwards and
// backwards, with blocks added and removed between, leave every entry right.
TEST_F(Store, LineCountsChangedAllOverTheTableStayRight) {
    LineTable table;
    std::vector<std::int32_t> plain = {0};
    for (int i = 1; i <= 50; i++) {
        table.push_back(plain.back() + i % 7 + 1);
        plain.push_back(table[i]);
    }
    auto add_from = [&](std::size_t from, std::int32_t d) {
        table.add_from(from, d);
        for (std::size_t j = from; j < plain.size(); j++) {
            plain[j] += d;
        }
    };
    struct Step {
        char what;       // 'a' add to the counts from an entry on, 'i' insert, 'e' erase
        std::size_t at;  // the entry
        std::int32_t d;  // the addition ('a')
    } steps[] = {{'a', 10, 3}, {'a', 20, -1}, {'a', 5, 2},  {'i', 7, 0},  {'a', 30, 4},
                 {'e', 12, 0}, {'a', 1, -2},  {'a', 49, 1}, {'i', 40, 0}, {'e', 3, 0},
                 {'a', 25, 0}, {'a', 26, -3}, {'e', 47, 0}, {'a', 2, 5}};
    for (const Step &step : steps) {
        if (step.what == 'a') {
            add_from(step.at, step.d);
        } else if (step.what == 'i') {
            table.insert(step.at, table[step.at - 1]);
            plain.insert(plain.begin() + static_cast<std::ptrdiff_t>(step.at), plain[step.at - 1]);
        } else {
            table.erase(step.at);
            plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(step.at));
        }
        ASSERT_EQ(table.size(), plain.size());
        for (std::size_t j = 0; j < plain.size(); j++) {
            ASSERT_EQ(table[j], plain[j]) << "entry " << j << " after " << step.what << step.at;
        }
        EXPECT_EQ(table[plain.size()], LNUM_END);
        std::int32_t probe = plain[plain.size() / 2];
        EXPECT_EQ(plain[table.lower_bound(probe)], probe);
    }
}

TEST_F(Store, NoWarningWhileTheTableHasRoom) {
    load(dir, "f", two_per_block(40));
    msg_history_clear();
    beforedo(false);
    // The 20 blocks and the few more that 5000 bytes need stay far below the 1016 at which the
    // warning starts.
    add(make_pos(1, 5), std::string(5000, 'z').c_str());
    afterdo();
    EXPECT_TRUE(msg_history().empty());
}

}  // namespace
}  // namespace quill
