// Every cut goes to the clipboard with carriage returns before its newlines, and a paste without
// a buffer name takes the clipboard's text, whoever put it there.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "buffer/chars.h"
#include "buffer/misc.h"
#include "buffer/modify.h"
#include "buffer/tmp.h"
#include "ex/ex.h"
#include "ex/optvar.h"
#include "platform/clipboard.h"
#include "platform/desktop_clipboard.h"
#include "platform/globalmem.h"
#include "term/pcwin.h"
#include "term/tio.h"
#include "visual/cut.h"
#include "visual/cut_support.h"

namespace quill {
namespace {

using test::at;

class CutClipboardTest : public test::CutFixture {
protected:
    // What another program reads from the clipboard; "<none>" when it holds no text.
    static std::string clipboard() {
        EXPECT_TRUE(OpenClipboard(nullptr));
        HGLOBAL data = GetClipboardData(CF_TEXT);
        const char *bytes = data ? static_cast<const char *>(GlobalLock(data)) : nullptr;
        std::string held = bytes ? bytes : "<none>";
        if (bytes) {
            GlobalUnlock(data);
        }
        CloseClipboard();
        return held;
    }

    // What another program does to put text on the clipboard.
    static void put_on_clipboard(const std::string &held) {
        HGLOBAL data = GlobalAlloc(GHND, held.size() + 1);
        std::memcpy(GlobalLock(data), held.c_str(), held.size() + 1);
        GlobalUnlock(data);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        ASSERT_NE(SetClipboardData(CF_TEXT, data), nullptr);
        CloseClipboard();
    }
};

std::string with_crlf(const std::string &text) {
    std::string converted;
    for (char c : text) {
        if (c == '\n') {
            converted += '\r';
        }
        converted += c;
    }
    return converted;
}

std::string lines_of(int count, int width) {
    std::string text;
    for (int line = 0; line < count; ++line) {
        text += std::string(width, static_cast<char>('a' + line % 26)) + "\n";
    }
    return text;
}

TEST_F(CutClipboardTest, EveryCutReachesTheClipboardWithCarriageReturns) {
    std::string many = lines_of(120, 9);  // many short lines: the copy grows many times
    load("f.txt", "one\ntwo\n" + many + lines_of(40, 99));
    cut_into('a', at(1), at(3));
    EXPECT_EQ(clipboard(), "one\r\ntwo\r\n");
    cut_into(0, at(1, 1), at(1, 3));
    EXPECT_EQ(clipboard(), "ne");
    cut_into('.', at(2, 2), at(3, 1));  // the text of an input: the clipboard keeps the cut
    EXPECT_EQ(clipboard(), "ne");
    cut_into(0, at(3), at(123 + 30));  // over several blocks
    EXPECT_EQ(clipboard(), with_crlf(many + lines_of(30, 99)));
    EXPECT_EQ(globalmem_live_blocks(), 1u);  // only the clipboard's own block is left
}

TEST_F(CutClipboardTest, CutTextPastesBackTheSameThroughTheClipboard) {
    load("f.txt", "alpha\nbeta\ngamma\n");
    cut_into(0, at(1, 2), at(3, 2));
    beforedo(false);
    del(at(1, 2), at(3, 2));
    afterdo();
    ASSERT_EQ(text(), "almma\n");
    cutname(0);
    EXPECT_EQ(paste(at(1, 2), false, true), at(3, 1));
    EXPECT_EQ(text(), "alpha\nbeta\ngamma\n");

    cut_into(0, at(2), at(3));  // a line ending in a newline pastes as a line
    cutname('1');
    EXPECT_EQ(paste(at(3, 3), true, false), at(4));
    EXPECT_EQ(text(), "alpha\nbeta\ngamma\nbeta\n");
}

TEST_F(CutClipboardTest, TextFromAnotherProgramPastesAtTheCursor) {
    struct Case {
        const char *held;
        bool after;
        const char *expected;
    };
    const Case cases[] = {
        {"xyz", true, "abxyzc\nnext\n"},
        {"xyz", false, "axyzbc\nnext\n"},
        {"x\r\ny", true, "abx\nyc\nnext\n"},
        {"new\r\n", true, "abc\nnew\nnext\n"},
        {"new\r\nlines\r\n", false, "new\nlines\nabc\nnext\n"},
        {"bare\nnewline\n", true, "abc\nbare\nnewline\nnext\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.held) + (c.after ? " after" : " before"));
        load("f.txt", "abc\nnext\n");
        put_on_clipboard(c.held);
        cutname(0);
        EXPECT_NE(paste(at(1, 1), c.after, false), 0);
        EXPECT_EQ(text(), c.expected);
        tmpabort(true);
    }
}

// The clipboard speaks UTF-8: cp1252 text goes out as its characters and comes back as its
// bytes; a character cp1252 cannot hold refuses the paste instead of turning into "?".
TEST_F(CutClipboardTest, TheClipboardHoldsUtf8WhateverTheTextsEncoding) {
    struct Case {
        TextEncoding encoding;
        const char *line;    // the file's one line
        const char *held;    // what the cut of its first three bytes leaves on the clipboard
        const char *pasted;  // another program's text, pasted after the first character
        const char *result;  // the line after that paste; null: refused
    };
    const Case cases[] = {
        {TextEncoding::Cp1252, "\xe9t\xe9\n", "\xc3\xa9t\xc3\xa9", "\xe2\x82\xac!",
         "\xe9\x80!t\xe9\n"},
        {TextEncoding::Cp1252, "abc\n", "abc", "\xe2\x86\x92", nullptr},
        {TextEncoding::Utf8, "\xc3\xa9t\n", "\xc3\xa9t", "\xe2\x86\x92", "\xc3\xa9\xe2\x86\x92t\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        std::snprintf(o_encoding, sizeof o_encoding, "%s",
                      c.encoding == TextEncoding::Utf8 ? "utf-8" : "cp1252");
        load("f.txt", c.line);
        ASSERT_EQ(text_encoding, c.encoding);
        cut_into(0, at(1, 0), at(1, 3));
        EXPECT_EQ(clipboard(), c.held);
        put_on_clipboard(c.pasted);
        msg_history_clear();
        cutname(0);
        LINEPOS pasted = paste(at(1, c.encoding == TextEncoding::Utf8 ? 2 : 1), false, false);
        if (c.result == nullptr) {
            EXPECT_EQ(pasted, 0);
            EXPECT_EQ(text(), c.line);
            ASSERT_FALSE(msg_history().empty());
            EXPECT_EQ(msg_history().back(), "That character can't be stored in a cp1252 text");
        } else {
            EXPECT_NE(pasted, 0);
            EXPECT_EQ(text(), c.result);
        }
        tmpabort(true);
    }
}

TEST_F(CutClipboardTest, AClipboardWithoutTextOrInUseSaysSoAndChangesNothing) {
    load("f.txt", "abc\n");
    cutname(0);
    EXPECT_EQ(paste(at(1), true, false), 0);
    EXPECT_EQ(msg_history().back(), "Clipboard is empty");

    put_on_clipboard("\r\r");
    cutname(0);
    EXPECT_EQ(paste(at(1), true, false), 0);
    EXPECT_EQ(msg_history().back(), "Clipboard is empty");

    put_on_clipboard("text");
    ASSERT_TRUE(OpenClipboard(nullptr));  // another program holds it open
    cutname(0);
    EXPECT_EQ(paste(at(1), true, false), 0);
    EXPECT_EQ(msg_history().back(), "Clipboard could not be opened");
    std::size_t blocks = globalmem_live_blocks();
    cut_into('a', at(1), at(1, 2));  // a cut leaves such a clipboard alone
    EXPECT_EQ(globalmem_live_blocks(), blocks);
    CloseClipboard();
    EXPECT_EQ(clipboard(), "text");
    EXPECT_EQ(text(), "abc\n");
    EXPECT_EQ(viflags & FILE_MODIFIED, 0u);

    cutname('a');  // the named buffer got the cut all the same
    EXPECT_EQ(paste(at(1), false, false), at(1));
    EXPECT_EQ(text(), "ababc\n");
}

TEST_F(CutClipboardTest, NoMemoryForTheClipboardCopyEndsTheEditor) {
    load("f.txt", "one\ntwo\n");
    EXPECT_EXIT(
        {
            globalmem_set_limit(1);
            cut_into(0, at(1), at(3));
        },
        ::testing::ExitedWithCode(9), "");
    EXPECT_EXIT(
        {
            globalmem_set_limit(9);  // room for the text, not for its carriage returns
            cut_into(0, at(1), at(3));
        },
        ::testing::ExitedWithCode(9), "");
}

// Counts what reaches the desktop's clipboard.
class CountingBackend : public ClipboardBackend {
public:
    explicit CountingBackend(std::vector<std::string> *published) : published_(published) {}
    void publish_text(const std::string &text) override { published_->push_back(text); }
    bool take_outside_text(std::string &) override { return false; }

private:
    std::vector<std::string> *published_;
};

TEST_F(CutClipboardTest, ACommandOfManyCutsHandsTheClipboardOnlyItsLast) {
    struct Case {
        const char *command;
        const char *clipboard;  // what a reader then finds
        const char *text;       // the text left
    };
    const Case cases[] = {
        {"g/the/d", "the end\r\n", "one\ntwo\n"},
        {"g/^/d", "the end\r\n", "\n"},  // an emptied file keeps one empty line
        {"1,2d", "one\r\nthe two\r\n", "two\nthe end\n"},
        {"g/o/y", "two\r\n", "one\nthe two\ntwo\nthe end\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        load("f.txt", "one\nthe two\ntwo\nthe end\n");
        std::vector<std::string> published;
        set_clipboard_backend(std::make_unique<CountingBackend>(&published));
        std::vector<char> line(c.command, c.command + std::strlen(c.command) + 1);
        line.resize(256, '\0');
        doexcmd(line.data(), '\\');
        EXPECT_TRUE(published.empty());  // nothing is handed over while the command runs
        EXPECT_EQ(clipboard(), c.clipboard);
        ASSERT_EQ(published.size(), 1u);
        EXPECT_EQ(published[0], c.clipboard);
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(clipboard(), c.clipboard);  // read again: the same, handed over once
        EXPECT_EQ(published.size(), 1u);
        set_clipboard_backend(nullptr);
    }
}

TEST_F(CutClipboardTest, TheLastCutReachesTheDesktopBeforeTheEditorWaitsForAKey) {
    load("f.txt", "one\ntwo\n");
    std::vector<std::string> published;
    set_clipboard_backend(std::make_unique<CountingBackend>(&published));
    cut_into(0, at(1), at(2));
    cut_into(0, at(2), at(3));
    EXPECT_TRUE(published.empty());
    ttyread_fake(true);
    ttyread_push("x");
    char key = 0;
    EXPECT_EQ(ttyread(&key, 1, 0), 1);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0], "two\r\n");
    set_clipboard_backend(nullptr);
}

// The terminal's clipboard sequence carries a text of limited size: a bigger cut says it was
// not sent (the editor's own clipboard still has it), a smaller one says nothing.
TEST_F(CutClipboardTest, ACutTooBigForTheTerminalsClipboardSaysItWasNotSent) {
    std::string line(999, 'x');
    std::string text;
    for (int i = 0; i < 80; i++) {
        text += line + "\n";
    }
    load("f.txt", text);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    set_clipboard_backend(make_osc52_clipboard(ends[1]));
    msg_history().clear();
    cut_into(0, at(1), at(3));  // 2,000 bytes
    EXPECT_TRUE(msg_history().empty());
    cut_into(0, at(1), at(81));  // 80,000 bytes
    ASSERT_EQ(msg_history().size(), 1u);
    EXPECT_EQ(msg_history().back(),
              "Too big for the terminal's clipboard (80000 bytes, at most 74994): not sent");
    EXPECT_EQ(clipboard().size(), 80080u);  // in the editor it is there all the same
    set_clipboard_backend(nullptr);
    close(ends[0]);
    close(ends[1]);
}

}  // namespace
}  // namespace quill
