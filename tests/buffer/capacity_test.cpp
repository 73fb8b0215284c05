// The edit buffer at its limits: a temp file that cannot grow (a full disk, a file size limit),
// texts of more blocks and higher block numbers than 16 bits hold, joined blocks and reused
// block numbers.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "buffer/misc.h"
#include "buffer/modify.h"
#include "buffer/recycle.h"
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

constexpr const char *FULL = "The temp file cannot grow (File too large) -- the command was undone";

// Lines of 2046 bytes: each fills a block of its own.
std::string block_lines(int count, char c) {
    std::string text;
    for (int i = 0; i < count; i++) {
        text += std::string(2046, c) + '\n';
    }
    return text;
}

// While it lives, no file can grow past the temp file's present size, as on a full disk.
class TempFileCannotGrow {
public:
    TempFileCannotGrow() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        struct rlimit limit = saved_;
        limit.rlim_cur = static_cast<rlim_t>(lseek(tmpfd, 0, SEEK_END));
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TempFileCannotGrow() { setrlimit(RLIMIT_FSIZE, &saved_); }
    TempFileCannotGrow(const TempFileCannotGrow &) = delete;
    TempFileCannotGrow &operator=(const TempFileCannotGrow &) = delete;

private:
    struct rlimit saved_ {};  // the limit before
};

class Capacity : public test::EditorTest {
protected:
    template <typename F>
    void command(F body) {
        beforedo(false);
        body();
        afterdo();
    }
};

TEST_F(Capacity, AChangeTheTempFileCannotGrowForIsUndoneAndEditingGoesOn) {
    std::string text = block_lines(300, 'o');
    load(dir, "big", text);
    command([] { del(make_pos(1, 0), make_pos(1, 5)); });  // a change that undo would restore
    std::string before = buffer_text();
    mark[0] = make_pos(7, 3);
    cursor = make_pos(9, 2);
    viflags &= ~FILE_MODIFIED;
    msg_history_clear();
    {
        TempFileCannotGrow full;
        // Each line of 2000 bytes needs a block of its own, and the file has no room for one.
        command([] {
            for (int i = 0; i < 3; i++) {
                add(make_pos(1, 0), (std::string(2000, 'y') + "\n").c_str());
            }
            cursor = make_pos(1, 0);
        });
    }
    EXPECT_TRUE(blk_refused());
    EXPECT_EQ(msg_history(), Messages{FULL});
    EXPECT_TRUE(buffer_text() == before) << "the text is exactly as before the command";
    EXPECT_EQ(mark[0], make_pos(7, 3));
    EXPECT_EQ(cursor, make_pos(9, 2));
    EXPECT_FALSE(viflags & FILE_MODIFIED);
    EXPECT_TRUE(store_consistent());
    ASSERT_TRUE(undo()) << "undo still gives back the change before the refused one";
    EXPECT_TRUE(buffer_text() == text);
    ASSERT_TRUE(undo());
    EXPECT_TRUE(buffer_text() == before);
    // With room again a change is made as usual, and undone as usual.
    command([] { del(make_pos(2, 0), make_pos(4, 0)); });
    EXPECT_FALSE(blk_refused());
    EXPECT_EQ(nlines, 298);
    ASSERT_TRUE(undo());
    EXPECT_TRUE(buffer_text() == before);
}

// On a full disk a change still goes into blocks that earlier changes left behind.
TEST_F(Capacity, AChangeOnAFullDiskReusesTheBlocksEarlierChangesFreed) {
    std::string text = block_lines(300, 'o');
    load(dir, "big", text);
    for (const char *letter : {"a", "b", "c"}) {
        if (std::string(letter) == "c") {
            msg_history_clear();
            TempFileCannotGrow full;
            command([&] { change(make_pos(1, 0), make_pos(1, 1), letter); });
        } else {
            command([&] { change(make_pos(1, 0), make_pos(1, 1), letter); });
        }
    }
    EXPECT_FALSE(blk_refused());
    EXPECT_TRUE(msg_history().empty()) << testing::PrintToString(msg_history());
    EXPECT_TRUE(buffer_text() == "c" + text.substr(1));
    ASSERT_TRUE(undo());
    EXPECT_TRUE(buffer_text() == "b" + text.substr(1));
}

TEST_F(Capacity, AnUndoTheTempFileCannotGrowForIsRefusedAndUndoneLater) {
    std::string text = block_lines(600, 'o');  // block 0 and a chain block list the header
    load(dir, "big", text);
    // The last block is listed in the chain, which the undo must write anew.
    command([] { change(make_pos(600, 0), make_pos(600, 1), "X"); });
    std::string after = buffer_text();
    ASSERT_EQ(after, text.substr(0, 599 * 2047) + "X" + text.substr(599 * 2047 + 1));
    {
        TempFileCannotGrow full;
        EXPECT_FALSE(undo());
    }
    EXPECT_TRUE(buffer_text() == after);
    EXPECT_TRUE(store_consistent());
    ASSERT_TRUE(undo());
    EXPECT_TRUE(buffer_text() == text);
}

TEST_F(Capacity, AnInsertionBeyondWhatSixteenBitTablesListIsMadeAndUndone) {
    std::string text = test::generated_text(24000, 3);
    load(dir, "spread", text);
    std::string inserted = test::generated_text(5000, 4);
    std::int32_t middle = nlines / 2;
    command([&] { add(make_pos(middle, 0), inserted.c_str()); });
    EXPECT_FALSE(blk_refused());
    EXPECT_GT(blocks_in_use(), 1023);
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

TEST_F(Capacity, APasteTheTempFileCannotGrowForIsRefusedAndChangesNothing) {
    std::string text = test::generated_text(20000, 9);
    load(dir, "f", text);
    command([] { del(make_pos(1, 0), make_pos(2, 0)); });
    std::string before = buffer_text();
    cutname('a');
    cut(make_pos(1, 0), make_pos(nlines + 1, 0));
    viflags &= ~FILE_MODIFIED;
    msg_history_clear();
    {
        TempFileCannotGrow full;
        cutname('a');
        EXPECT_EQ(paste(make_pos(3, 0), true, false), 0);
    }
    EXPECT_EQ(msg_history(), Messages{FULL});
    EXPECT_TRUE(buffer_text() == before);
    EXPECT_FALSE(viflags & FILE_MODIFIED);
    ASSERT_TRUE(undo()) << "the change before the paste can still be undone";
    EXPECT_TRUE(buffer_text() == text);
    cutname('a');
    EXPECT_NE(paste(make_pos(3, 0), true, false), 0) << "with room the paste is made";
    EXPECT_EQ(nlines, 2 * 19999 + 1);
}

// Block numbers past 16 bits: the text's blocks go beyond block 70,000 of a sparse temp file (a
// buffer holds the blocks before), and edits, undo, cuts, pastes and writes keep every byte.
TEST_F(Capacity, BlockNumbersPastSixteenBitsKeepTheText) {
    std::string text = test::generated_text(3000, 5);
    load(dir, "f", text);
    constexpr std::uint32_t FAR = 70000;
    cut_buffer &holder = named_buffers['z' - 'a'];
    for (auto block = static_cast<std::uint32_t>(lseek(tmpfd, 0, SEEK_END) / BLKSIZE); block < FAR;
         block++) {
        holder.blocks.push_back(block);
    }
    ASSERT_EQ(ftruncate(tmpfd, static_cast<off_t>(FAR) * BLKSIZE), 0);
    holder.count = static_cast<std::uint32_t>(holder.blocks.size());
    holder.end = BLKSIZE;
    holder.tmpnum = tmpnum;
    garbage();  // the file grew behind the store's back
    std::string expected = "start\n" + text;
    command([] {
        add(make_pos(1, 0), "start\n");
        for (int block = 2; lnum[block] != LNUM_END; ++block) {  // every block is written anew
            change(make_pos(lnum[block - 1] + 1, 0), make_pos(lnum[block - 1] + 1, 1), "*");
        }
    });
    for (int block = 2; lnum[block] != LNUM_END; ++block) {
        std::size_t at = 0;
        for (std::int32_t line = 1; line <= lnum[block - 1]; line++) {
            at = expected.find('\n', at) + 1;
        }
        expected[at] = '*';
    }
    for (std::size_t i = 1; i < hdr.n.size(); i++) {
        ASSERT_GE(hdr.n[i], FAR) << "block " << i << " of the text";
    }
    std::int32_t last = nlines;
    command([&] { change(make_pos(last, 0), make_pos(last, 1), "#"); });
    expected[expected.rfind('\n', expected.size() - 2) + 1] = '#';
    EXPECT_TRUE(buffer_text() == expected);
    ASSERT_TRUE(undo());
    ASSERT_TRUE(undo());
    EXPECT_TRUE(buffer_text() == expected);
    cutname('a');
    cut(make_pos(1, 0), make_pos(nlines + 1, 0));
    EXPECT_GE(named_buffers[0].blocks.front(), FAR);
    cutname('a');
    ASSERT_NE(paste(make_pos(nlines, 0), true, false), 0);
    EXPECT_TRUE(buffer_text() == expected + expected);
    EXPECT_TRUE(store_consistent());
    holder = cut_buffer{};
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
