/*
 * Checks a clipboard that holds one text block and the handle-based memory such blocks live in.
 * Text goes in by opening, emptying, handing over a block and closing. A successful hand-over
 * makes the clipboard the block's owner, while a refused one leaves it with the caller, and the
 * count of live blocks shows that none is lost. A fake desktop shows text passing to and from
 * other programs. The memory tests have no fixture, so they reset the shared memory state
 * themselves.
 */
#include "platform/clipboard.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clipboard_support.h"
#include "platform/globalmem.h"

namespace quill {
namespace {

TEST_F(ClipboardTest, OpenAndClosePair) {
    EXPECT_FALSE(CloseClipboard());
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Opening does not nest as locks do: after this refusal a single close is enough, and the next
    // one fails.
    EXPECT_FALSE(OpenClipboard(nullptr));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());

    // Nothing but the format check works on a closed clipboard.
    ASSERT_TRUE(put_text("kept"));
    HGLOBAL block = text_block("refused");
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), nullptr);
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GlobalFree(block), nullptr);  // a refused block is still the caller's
    EXPECT_EQ(clipboard_text(), "kept");
}

TEST_F(ClipboardTest, TextComesBackAsItWasGiven) {
    ASSERT_TRUE(put_text("one\r\ntwo\r\n"));
    EXPECT_EQ(clipboard_text(), "one\r\ntwo\r\n");
    EXPECT_EQ(clipboard_text(), "one\r\ntwo\r\n");  // reading leaves it there
    ASSERT_TRUE(put_text("three"));
    EXPECT_EQ(clipboard_text(), "three");
    // The one live block is the text three, still held by the clipboard.
    EXPECT_EQ(globalmem_live_blocks(), 1u);  // the replaced block was freed
}

TEST_F(ClipboardTest, TheClipboardOwnsWhatItIsHanded) {
    HGLOBAL block = text_block("mine");
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_EQ(SetClipboardData(CF_TEXT, block), block);
    // GlobalFree returns null on success and the handle itself on failure, so this result means
    // the caller may no longer free the block. Resizing it is refused as well.
    EXPECT_EQ(GlobalFree(block), block);
    EXPECT_EQ(GlobalReAlloc(block, 100, GHND), nullptr);
    EXPECT_EQ(GetClipboardData(CF_TEXT), block);
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);  // handing it over again changes nothing
    EXPECT_EQ(GetClipboardData(CF_TEXT), block);
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    // Locking gives null because the handle is no longer valid.
    EXPECT_EQ(GlobalLock(block), nullptr);  // emptying freed it
    CloseClipboard();
    EXPECT_EQ(globalmem_live_blocks(), 0u);
}

TEST_F(ClipboardTest, RefusedHandOversLeaveTheBlockWithTheCaller) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The same block goes through the refusals in turn, so each must leave it usable for the next.
    HGLOBAL block = text_block("text");
    struct Refusal {
        const char *what;
        UINT format;
        HGLOBAL data;
        bool lock_first;
    };
    const Refusal refusals[] = {
        {"another format", 7, block, false},
        {"a locked block", CF_TEXT, block, true},
        {"no block", CF_TEXT, nullptr, false},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.what);
        if (r.lock_first) {
            // The lock is held just for the attempt; left in place it would also make the final
            // GlobalFree fail.
            GlobalLock(r.data);
        }
        EXPECT_EQ(SetClipboardData(r.format, r.data), nullptr);
        if (r.lock_first) {
            GlobalUnlock(r.data);
        }
    }
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    CloseClipboard();
    // Null means the block was really freed, so the caller still owned it after every refusal.
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST_F(ClipboardTest, TheFormatCheckFollowsTheContents) {
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(put_text("x"));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT + 1));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    // The check looks at the present contents, so the answer changes as soon as the clipboard is
    // emptied, before it is closed.
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST_F(ClipboardTest, TextWithoutANulGetsOne) {
    HGLOBAL block = GlobalAlloc(GHND, 3);
    std::memcpy(GlobalLock(block), "abc", 3);
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_EQ(SetClipboardData(CF_TEXT, block), block);
    HGLOBAL held = GetClipboardData(CF_TEXT);
    // The three bytes given have grown to four to make room for the NUL.
    ASSERT_EQ(globalmem_size(held), 4u);
    EXPECT_EQ(std::string(static_cast<const char *>(GlobalLock(held))), "abc");
    GlobalUnlock(held);
    CloseClipboard();

    // When there is no memory for the NUL the block stays the caller's, unchanged.
    block = GlobalAlloc(GHND, 2);
    std::memcpy(GlobalLock(block), "de", 2);
    GlobalUnlock(block);
    // The clipboard's abc takes 4 bytes with its NUL and the new block 2, so the limit of 6 is
    // already reached and one more byte can't be had. The old text must survive the failure.
    globalmem_set_limit(6);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), nullptr);
    CloseClipboard();
    EXPECT_EQ(globalmem_size(block), 2u);
    EXPECT_EQ(std::memcmp(GlobalLock(block), "de", 2), 0);
    GlobalUnlock(block);
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(clipboard_text(), "abc");
}

// A stand-in for a desktop's clipboard: remembers what was published, offers outside text.
class FakeDesktop : public ClipboardBackend {
public:
    explicit FakeDesktop(std::vector<std::string> &published) : published_(published) {}
    void publish_text(const std::string &text) override { published_.push_back(text); }
    // Outside text is handed over once: it is cleared here, and the next call reports that there
    // is nothing new.
    bool take_outside_text(std::string &text) override {
        if (outside.empty()) {
            return false;
        }
        text = outside;
        outside.clear();
        return true;
    }
    // Static because the object itself is given away to the clipboard, and the test must still be
    // able to set this text.
    static inline std::string outside;  // text another program put there, "" for none

private:
    // Refers to the test's own vector, so what was published can be read after the backend has
    // been removed.
    std::vector<std::string> &published_;
};

TEST_F(ClipboardTest, TheBackendCarriesTextBothWays) {
    std::vector<std::string> published;
    FakeDesktop::outside.clear();
    set_clipboard_backend(std::make_unique<FakeDesktop>(published));
    ASSERT_TRUE(put_text("out\r\n"));
    EXPECT_EQ(published, std::vector<std::string>{"out\r\n"});

    FakeDesktop::outside = "in\r\nside";
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(clipboard_text(), "in\r\nside");
    FakeDesktop::outside = "later";
    EXPECT_EQ(clipboard_text(), "later");
    // The backend has nothing more to offer by now, so this second read comes from the clipboard's
    // own block.
    EXPECT_EQ(clipboard_text(), "later");
    EXPECT_EQ(globalmem_live_blocks(), 1u);

    // While the clipboard is open its contents do not change under the reader.
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL held = GetClipboardData(CF_TEXT);
    FakeDesktop::outside = "meanwhile";
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    // The held block must stay the same until the clipboard is closed, since a reader may be using
    // it; the new text is picked up at the next opening.
    EXPECT_EQ(GetClipboardData(CF_TEXT), held);
    CloseClipboard();
    EXPECT_EQ(clipboard_text(), "meanwhile");

    set_clipboard_backend(nullptr);
    ASSERT_TRUE(put_text("inside only"));
    EXPECT_EQ(clipboard_text(), "inside only");
    // One entry means that texts taken from outside were not published back, and that nothing was
    // sent after the backend was removed.
    EXPECT_EQ(published.size(), 1u);
    // The static text would otherwise outlive this test.
    FakeDesktop::outside.clear();
}

TEST(GlobalMemory, LocksNestAndUnlockCounts) {
    globalmem_reset();
    HGLOBAL block = GlobalAlloc(GHND, 16);
    ASSERT_NE(block, nullptr);
    auto *first = static_cast<unsigned char *>(GlobalLock(block));
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(first[i], 0) << "byte " << i;
    }
    EXPECT_EQ(GlobalLock(block), first);
    EXPECT_EQ(GlobalFree(block), block);  // locked blocks are not freed
    // Two locks are held, so the first unlock leaves one and returns true. The second brings the
    // count to zero and returns false, the same answer a surplus unlock gets.
    EXPECT_TRUE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block));  // more unlocks than locks are refused
    EXPECT_EQ(GlobalFree(block), nullptr);

    // A freed handle stays invalid, even after new blocks are made.
    HGLOBAL other = GlobalAlloc(GHND, 16);
    EXPECT_NE(other, block);
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GlobalReAlloc(block, 32, GHND), nullptr);
    // Getting the handle back means failure: the block was freed before. Null, by contrast, is
    // accepted below and returns null.
    EXPECT_EQ(GlobalFree(block), block);
    EXPECT_EQ(GlobalFree(other), nullptr);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
    EXPECT_EQ(GlobalAlloc(GHND, 0), nullptr);
    EXPECT_EQ(globalmem_live_blocks(), 0u);
}

TEST(GlobalMemory, ReAllocationKeepsContentsAndZeroesGrowth) {
    globalmem_reset();
    HGLOBAL block = GlobalAlloc(GHND, 6);
    std::memcpy(GlobalLock(block), "hello", 6);
    GlobalUnlock(block);

    // Growing in steps of 128 bytes, as text is copied to the clipboard.
    for (std::size_t size = 134; size <= 2048 + 6; size += 128) {
        SCOPED_TRACE(size);
        ASSERT_EQ(GlobalReAlloc(block, size, GHND), block);
        const auto *bytes = static_cast<const unsigned char *>(GlobalLock(block));
        EXPECT_EQ(std::memcmp(bytes, "hello", 6), 0);
        EXPECT_EQ(bytes[size - 1], 0);
        EXPECT_EQ(bytes[size - 128], 0);
        GlobalUnlock(block);
    }
    ASSERT_EQ(GlobalReAlloc(block, 3, GHND), block);
    EXPECT_EQ(globalmem_size(block), 3u);
    EXPECT_EQ(std::memcmp(GlobalLock(block), "hel", 3), 0);
    GlobalUnlock(block);
    // A size of 0 is refused and the block keeps its 3 bytes.
    EXPECT_EQ(GlobalReAlloc(block, 0, GHND), nullptr);
    EXPECT_EQ(globalmem_size(block), 3u);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(GlobalMemory, ShortMemoryFailsWithoutChangingTheBlock) {
    globalmem_reset();
    globalmem_set_limit(100);
    EXPECT_EQ(GlobalAlloc(GHND, 101), nullptr);
    HGLOBAL block = GlobalAlloc(GHND, 60);
    ASSERT_NE(block, nullptr);
    // The limit covers all blocks together: 60 + 41 = 101 is one too many.
    EXPECT_EQ(GlobalAlloc(GHND, 41), nullptr);
    std::memcpy(GlobalLock(block), "keep", 5);
    GlobalUnlock(block);
    EXPECT_EQ(GlobalReAlloc(block, 101, GHND), nullptr);
    EXPECT_EQ(globalmem_size(block), 60u);
    EXPECT_STREQ(static_cast<const char *>(GlobalLock(block)), "keep");
    GlobalUnlock(block);
    // The new size replaces the old 60 in the sum and is not added to it, so exactly 100 still
    // fits.
    EXPECT_EQ(GlobalReAlloc(block, 100, GHND), block);  // up to the limit is fine
    // The reset also frees the block still held here, which is why the count drops to 0.
    globalmem_reset();
    EXPECT_EQ(globalmem_live_blocks(), 0u);
    EXPECT_NE(GlobalAlloc(GHND, 1000), nullptr);  // the reset lifted the limit
    globalmem_reset();
}

}  // namespace
}  // namespace quill
