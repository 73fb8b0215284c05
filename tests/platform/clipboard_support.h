// The clipboard test fixture: a fresh editor, with text put on and read from the clipboard the
// way the cut buffers do it.
#pragma once

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/clipboard.h"
#include "platform/globalmem.h"
#include "support/fixture.h"

namespace quill {

class ClipboardTest : public test::EditorTest {
protected:
    // A block holding text and its NUL, as the cut buffers build it.
    static HGLOBAL text_block(const std::string &text) {
        HGLOBAL block = GlobalAlloc(GHND, text.size() + 1);
        EXPECT_NE(block, nullptr);
        std::memcpy(GlobalLock(block), text.data(), text.size());
        GlobalUnlock(block);
        return block;
    }

    // The clipboard's text, read as a paste does; "<none>" when it holds none.
    static std::string clipboard_text() {
        if (!OpenClipboard(nullptr)) {
            return "<not opened>";
        }
        std::string text = "<none>";
        HGLOBAL block = GetClipboardData(CF_TEXT);
        if (block != nullptr) {
            text = static_cast<const char *>(GlobalLock(block));
            GlobalUnlock(block);
        }
        CloseClipboard();
        return text;
    }

    static bool put_text(const std::string &text) {
        HGLOBAL block = text_block(text);
        bool handed =
            OpenClipboard(nullptr) && EmptyClipboard() && SetClipboardData(CF_TEXT, block) == block;
        CloseClipboard();
        if (!handed) {
            GlobalFree(block);
        }
        return handed;
    }
};

}  // namespace quill
