/*
 * Runs the key reader and the start of the screen layer with a pipe as standard input, as when a
 * script drives the editor. The fixture puts the pipe's read end on descriptor 0, a test writes
 * keys to the other end, and ttyread or vgets takes them from there. TearDown puts the former
 * input back.
 */
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "ex/opts.h"
#include "ex/optvar.h"
#include "term/curses.h"
#include "term/pcwin.h"
#include "term/term_fixture.h"
#include "term/tio.h"

namespace quill::test {
namespace {

// Standard input replaced by a pipe whose other end the test writes.
class StdinPipeTest : public TermTest {
protected:
    void SetUp() override {
        TermTest::SetUp();
        ttyread_fake(false);
        saved_stdin = dup(0);
        ASSERT_GE(saved_stdin, 0);
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        dup2(ends[0], 0);
        // Descriptor 0 now holds the read end, and writer is the only write end, so closing it
        // brings end of input.
        close(ends[0]);
        writer = ends[1];
    }
    void TearDown() override {
        if (writer >= 0) {
            close(writer);
        }
        dup2(saved_stdin, 0);
        close(saved_stdin);
        TermTest::TearDown();
    }
    void type(const std::string &keys) {
        ASSERT_EQ(write(writer, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    void end_input() {
        close(writer);
        // Keeps TearDown from closing the same descriptor twice.
        writer = -1;
    }
    int saved_stdin = -1;
    int writer = -1;
};

TEST_F(StdinPipeTest, BatchReadsBytesAsTheyComeWithinTheRoom) {
    char buffer[8] = {};
    EXPECT_EQ(ttyread(buffer, 8, 1), 0) << "a timeout with nothing typed gives nothing";
    type("abcdef");
    EXPECT_EQ(ttyread(buffer, 4, 0), 4);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    EXPECT_EQ(ttyread(buffer, 1, 0), 1);
    EXPECT_EQ(buffer[0], 'e');
    // Only the f is left of the six bytes: the read returns with it instead of waiting to fill the
    // room.
    EXPECT_EQ(ttyread(buffer, 8, 0), 1);
    end_input();
    EXPECT_EQ(ttyread(buffer, 8, 0), 0) << "end of input";
}

TEST_F(StdinPipeTest, ScriptStartsTheScreenLayerInBatch) {
    const char *old = std::getenv("TERM");
    // Copied, since setenv may invalidate the string getenv returned.
    std::string saved_term = old != nullptr ? old : "";
    setenv("TERM", "vt100", 1);
    initscr();
    initopts();
    EXPECT_EQ(batchmode, 1);
    EXPECT_EQ(canvi, 0);
    EXPECT_EQ(CM, nullptr);
    EXPECT_EQ(KU, nullptr);
    EXPECT_EQ(ERASEKEY, 0);
    EXPECT_EQ(o_pcbios[0], 0);
    EXPECT_STREQ(o_term, "vt100");
    EXPECT_EQ(o_prompt[0], 1);
    EXPECT_TRUE(msg_history().empty()) << "no start-up message";
    endwin();
    EXPECT_EQ(screen(), "");
    if (old != nullptr) {
        setenv("TERM", saved_term.c_str(), 1);
    } else {
        unsetenv("TERM");
    }
}

TEST_F(StdinPipeTest, ScriptKeysReachTheKeyReader) {
    batchmode = 1;
    type("ab\bc\n");
    char line[150];
    // The backspace takes out the b and the newline ends the line uncounted, so five bytes give a
    // length of 2.
    EXPECT_EQ(vgets(':', line, sizeof line), 2);
    EXPECT_STREQ(line, "ac");
    EXPECT_EQ(screen(), "");
}

}  // namespace
}  // namespace quill::test
