// The block store: cache, header, free blocks and line reading.
#include <cstring>
#include <set>
#include <string>
#include <unistd.h>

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

TEST_F(Store, BlockZeroIsTheHeaderAndTouchesNoCache) {
    load(dir, "f", "one\n");
    // Reading a block into the cache raises changes, so an equal value shows that none was read.
    std::int32_t before = changes;
    EXPECT_EQ(blkget(0), &hdr);
    EXPECT_EQ(changes, before);
}

TEST_F(Store, ASixthBlockReusesNeitherOfTheTwoLatestBuffers) {
    load(dir, "f", two_per_block(14));  // seven blocks
    BLK table = hdr;                    // everything is on disk: start from an empty cache
    blkinit();
    // Putting the table back lets blkget find the blocks in the temp file again after blkinit.
    hdr = table;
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
    BLK stored;
    // The header at the start of the temp file still lists the blocks from before the edit, while
    // hdr in memory already lists the new ones.
    ASSERT_EQ(pread(tmpfd, stored.c, BLKSIZE, 0), BLKSIZE);
    EXPECT_NE(stored.n[2], hdr.n[2]) << "block 2 was rewritten in place";
    std::string old_text;
    for (int i = 1; stored.n[i] != 0; i++) {
        // The extra zero byte ends the string even if the block is full to its last byte.
        char block[BLKSIZE + 1] = {};
        ASSERT_EQ(pread(tmpfd, block, BLKSIZE, stored.n[i] * BLKSIZE), BLKSIZE);
        old_text += block;
    }
    EXPECT_EQ(old_text, before);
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
    BLK stored;
    ASSERT_EQ(pread(tmpfd, stored.c, BLKSIZE, 0), BLKSIZE);
    // Blocks 0 and 1 hold the header and the file's name. Unused table entries are 0 and add
    // nothing to the set.
    std::set<int> protected_blocks = {0, 1};
    for (int i = 1; i < MAXBLKS; i++) {
        protected_blocks.insert(hdr.n[i]);
        protected_blocks.insert(stored.n[i]);
    }
    for (int i = 0; i < 20; i++) {
        std::int32_t position = allocate();
        // allocate() returns a byte offset, so it is divided by BLKSIZE to get the block's number
        // in the file.
        EXPECT_EQ(protected_blocks.count(position / BLKSIZE), 0u) << "block " << position / BLKSIZE;
    }
    afterdo();
}

TEST_F(Store, AnEmptyFreeMapAppendsAtTheEndOfTheFile) {
    load(dir, "f", two_per_block(4));
    std::memset(freemap, 0, sizeof freemap);
    off_t end = lseek(tmpfd, 0, SEEK_END);
    EXPECT_EQ(allocate(), end);
}

// With the stored header cut to 100 bytes, garbage() can't tell which blocks the old text needs.
// It leaves the free map all zero, and allocate() then appends.
TEST_F(Store, AnUnreadableStoredHeaderStopsAllReuse) {
    load(dir, "f", "a\n");
    ASSERT_EQ(ftruncate(tmpfd, 100), 0);
    msg_history_clear();
    garbage();
    EXPECT_EQ(msg_history(), std::vector<std::string>{"garbage() failed to read oldhdr??"});
    for (unsigned char byte : freemap) {
        ASSERT_EQ(byte, 0);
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

TEST_F(Store, TheOverflowWarningComesOncePerValueOfChanges) {
    // One line of 2046 bytes fills a block: 1016 blocks reach the warning mark.
    std::string line(2046, 'w');
    std::string text;
    for (int i = 0; i < 1016; i++) {
        text += line + '\n';
    }
    load(dir, "big", text);
    ASSERT_EQ(blocks_in_use(), 1016);
    msg_history_clear();
    std::int32_t value = changes;
    blkdirty(blkadd(1));  // an empty block: added, then removed again
    // Setting the counter back makes the second addition look like part of the same change, so it
    // gives no warning. The third comes after the counter has moved on and warns again.
    changes = value;
    blkdirty(blkadd(1));
    EXPECT_EQ(msg_history(),
              std::vector<std::string>{"WARNING: The edit buffer will overflow soon."});
    blkdirty(blkadd(1));
    EXPECT_EQ(msg_history().size(), 2u);
    EXPECT_EQ(blocks_in_use(), 1016);
    EXPECT_TRUE(store_consistent());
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
