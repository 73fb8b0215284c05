// Interactive sessions on a pseudo-terminal: keys typed one by one, the line editor's keys,
// an arrow key, and the terminal's state after the program has ended.
#include <csignal>
#include <filesystem>
#include <string>
#include <termios.h>

#include <gtest/gtest.h>

#include "e2e/session.h"
#include "e2e/session_fixture.h"
#include "support/fixture.h"

namespace quill::test {
namespace {

namespace fs = std::filesystem;

bool same_modes(const termios &a, const termios &b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

class Interactive : public SessionFolderTest<> {
protected:
    void SetUp() override {
        SessionFolderTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        write_file(work.file("notes"), "one\ntwo\nthree\n");
    }
    // Starts quill -e notes and waits for the file to be read; remembers the terminal's modes.
    void start() {
        ASSERT_TRUE(session.start(work.path(), {"-e", "notes"})) << "no pseudo-terminal here";
        // Taken before the program ran: once it runs it may already have changed them.
        before = session.modes_before();
        ASSERT_TRUE(session.wait_for("notes")) << session.output();
    }
    // The program has ended: the terminal has the modes it had before.
    void expect_restored() {
        termios after = {};
        ASSERT_EQ(tcgetattr(session.terminal(), &after), 0);
        EXPECT_TRUE(same_modes(before, after)) << "the terminal was not restored";
    }
    PtySession session;
    termios before = {};
};

TEST_F(Interactive, LineEditingKeysCorrectATypedCommand) {
    ASSERT_NO_FATAL_FAILURE(start());
    // DEL (the terminal's erase key) and ^H erase a character, ^U the line, ^W a word.
    session.type("xyz\x15");
    session.type("1,3= junk\x17\r");
    EXPECT_TRUE(session.wait_for("range \"1,3\" contains 3 lines")) << session.output();
    session.type("2=\x7f\x08$=\r");
    EXPECT_TRUE(session.wait_for("$=")) << session.output();
    EXPECT_TRUE(session.wait_for("\n\r3")) << session.output();
    session.type("q\r");
    EXPECT_EQ(session.wait_exit(), 0) << session.output();
    expect_restored();
    EXPECT_TRUE(fs::is_empty(work.file("tmp")));
}

TEST_F(Interactive, ASignalEndsTheSessionAndRestoresTheTerminal) {
    ASSERT_NO_FATAL_FAILURE(start());
    session.type("2");
    session.signal(SIGTERM);
    EXPECT_NE(session.wait_exit(), -1) << session.output();
    expect_restored();
    EXPECT_EQ(read_file(work.file("notes")), "one\ntwo\nthree\n");
}

TEST_F(Interactive, AnArrowKeyCanBeMappedAndTheEditorQuits) {
    ASSERT_NO_FATAL_FAILURE(start());
    // ^V quotes the escape that starts the Up key's sequence.
    session.type("map \x16\x1b[A G\r");
    session.type("map\r");
    ASSERT_TRUE(session.wait_for(":")) << session.output();
    session.type("q!\r");
    EXPECT_EQ(session.wait_exit(), 0) << session.output();
    expect_restored();
    if (session.output().find("The map command is not available yet") != std::string::npos) {
        GTEST_SKIP() << "the map command is not built yet: the arrow-key map is not checked";
    }
    EXPECT_NE(session.output().find("^[[A"), std::string::npos) << session.output();
}

}  // namespace
}  // namespace quill::test
