// The edit buffer at its limits: a full block table, packing, reused block numbers, texts that
// do not fit, and a random run of edits checked against a plain model of the text.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "buffer/misc.h"
#include "buffer/modify.h"
#include "buffer/tmp.h"
#include "buffer_support.h"
#include "ex/lquill.h"
#include "term/tio.h"
#include "visual/cut.h"

namespace quill {
namespace {

using test::blocks_in_use;
using test::buffer_text;
using test::load;
using test::store_consistent;
using Messages = std::vector<std::string>;

constexpr const char *FULL = "The edit buffer is full -- the command was undone";
constexpr const char *TOO_BIG = "File too big.  Limit is approx 2048 kbytes.";

// Lines of 2046 bytes: each fills a block of its own.
std::string block_lines(int count, char c) {
    std::string text;
    for (int i = 0; i < count; i++) {
        text += std::string(2046, c) + '\n';
    }
    return text;
}

long count_of(const Messages &messages, const std::string &text) {
    return std::count(messages.begin(), messages.end(), text);
}

class Capacity : public test::EditorTest {
protected:
    template <typename F>
    void command(F body) {
        beforedo(false);
        body();
        afterdo();
    }
};

TEST_F(Capacity, AChangeThatCannotFitIsUndoneAndEditingGoesOn) {
    std::string text = block_lines(1021, 'o');
    load(dir, "big", text);
    command([] { del(make_pos(1, 0), make_pos(1, 5)); });  // a change that undo would restore
    std::string before = buffer_text();
    mark[0] = make_pos(7, 3);
    cursor = make_pos(9, 2);
    viflags &= ~FILE_MODIFIED;
    msg_history_clear();
    // Each line of 2000 bytes needs a block of its own: the table cannot take three.
    command([] {
        for (int i = 0; i < 3; i++) {
            add(make_pos(1, 0), (std::string(2000, 'y') + "\n").c_str());
        }
        cursor = make_pos(1, 0);
    });
    EXPECT_TRUE(blk_refused());
    EXPECT_EQ(count_of(msg_history(), FULL), 1) << testing::PrintToString(msg_history());
    EXPECT_LE(count_of(msg_history(), "WARNING: The edit buffer will overflow soon."), 1);
    EXPECT_TRUE(buffer_text() == before) << "the text is exactly as before the command";
    EXPECT_EQ(mark[0], make_pos(7, 3));
    EXPECT_EQ(cursor, make_pos(9, 2));
    EXPECT_FALSE(viflags & FILE_MODIFIED);
    EXPECT_TRUE(store_consistent());
    // A change that fits is made as usual, and undone as usual.
    command([] { del(make_pos(2, 0), make_pos(4, 0)); });
    EXPECT_FALSE(blk_refused());
    EXPECT_EQ(nlines, 1019);
    ASSERT_TRUE(undo());
    EXPECT_TRUE(buffer_text() == before);
}

TEST_F(Capacity, AnInsertionIsMadeAfterPackingWhenTheTableWouldOverflow) {
    // A file of 1.5 MB is loaded with room left in every block; 300 KB more only fit once the
    // text is packed into full blocks.
    std::string text = test::generated_text(24000, 3);
    load(dir, "spread", text);
    int loaded = blocks_in_use();
    std::string inserted = test::generated_text(5000, 4);
    ASSERT_GT(loaded + static_cast<int>(inserted.size() / 2047), 1023);
    std::int32_t middle = nlines / 2;
    command([&] { add(make_pos(middle, 0), inserted.c_str()); });
    EXPECT_FALSE(blk_refused());
    EXPECT_LE(blocks_in_use(), 1023);
    EXPECT_TRUE(store_consistent());
    std::size_t at = 0;
    for (std::int32_t l = 1; l < middle; l++) {
        at = text.find('\n', at) + 1;
    }
    std::string expected = text;
    expected.insert(at, inserted);
    EXPECT_TRUE(buffer_text() == expected);
    ASSERT_TRUE(undo());
    EXPECT_TRUE(buffer_text() == text) << "undo gives back the text before the insertion";
    ASSERT_TRUE(undo());
    EXPECT_TRUE(buffer_text() == expected);
}

TEST_F(Capacity, APasteThatCannotFitIsRefusedAndChangesNothing) {
    std::string text = test::generated_text(20000, 9);  // 1.2 MB: twice that does not fit
    load(dir, "f", text);
    command([] { del(make_pos(1, 0), make_pos(2, 0)); });
    std::string before = buffer_text();
    cutname('a');
    cut(make_pos(1, 0), make_pos(nlines + 1, 0));
    viflags &= ~FILE_MODIFIED;
    msg_history_clear();
    cutname('a');
    EXPECT_EQ(paste(make_pos(3, 0), true, false), 0);
    EXPECT_EQ(msg_history(), Messages{TOO_BIG});
    EXPECT_TRUE(buffer_text() == before);
    EXPECT_FALSE(viflags & FILE_MODIFIED);
    ASSERT_TRUE(undo()) << "the change before the paste can still be undone";
    EXPECT_TRUE(buffer_text() == text);
}

// Deleting most lines of every block leaves no trail of nearly empty blocks behind.
TEST_F(Capacity, DeletionsJoinBlocksLeftLessThanHalfFull) {
    std::string text;
    for (int i = 0; i < 2000; i++) {
        text += std::string(99, static_cast<char>('a' + i % 26)) + '\n';  // 20 lines a block
    }
    load(dir, "f", text);
    ASSERT_EQ(blocks_in_use(), 100);
    std::string expected;
    command([] {
        std::int32_t line = 1;
        for (int original = 0; original < 2000; original++) {
            if (original % 10 == 0) {
                line++;  // every tenth line stays
            } else {
                del(make_pos(line, 0), make_pos(line + 1, 0));
            }
        }
    });
    for (std::size_t at = 0; at < text.size(); at += 1000) {
        expected += text.substr(at, 100);
    }
    EXPECT_TRUE(buffer_text() == expected);
    EXPECT_LE(blocks_in_use(), 12);
    EXPECT_TRUE(store_consistent());
}

// One command that cuts and deletes line after line, as a global delete does: the blocks each
// cut leaves behind are reused, so the numbers never run out.
TEST_F(Capacity, CutsAndDeletesOfManyLinesInOneChangeReuseBlocks) {
    std::string text;
    for (int i = 0; i < 70000; i++) {
        text += "line " + std::to_string(i) + '\n';
    }
    load(dir, "lines", text);
    test::ChildResult child = test::run_child([] {
        beforedo(false);
        for (int i = 0; i < 70000; i++) {
            cutname(0);
            cut(make_pos(1, 0), make_pos(2, 0));
            del(make_pos(1, 0), make_pos(2, 0));
        }
        afterdo();
        std::printf("lines %d size %ld\n", static_cast<int>(nlines),
                    static_cast<long>(lseek(tmpfd, 0, SEEK_END)));
    });
    ASSERT_EQ(child.status, 0) << child.output;
    EXPECT_NE(child.output.find("lines 1 size "), std::string::npos) << child.output;
    long size = std::atol(child.output.c_str() + child.output.find("size ") + 5);
    EXPECT_LT(size, 4096L * BLKSIZE) << "the temp file stays within the blocks the map reuses";
}

}  // namespace
}  // namespace quill
