// The file and buffer commands where a session cannot reach them: refusals while the text is
// modified, autowrite, the warnings of quit, and the ex-mode loop itself.
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "buffer/tmp.h"
#include "ex/cmd1.h"
#include "ex/ex.h"
#include "ex/main.h"
#include "ex/optvar.h"
#include "support/fixture.h"
#include "term/curses.h"
#include "term/pcwin.h"
#include "term/tio.h"

namespace quill {
namespace {

// Every test starts in dir with two small files freshly written, keyboard input faked and screen
// output captured. A test calls start() to load an argument list, then sends command lines through
// run() and checks the messages, the mode and the global editor state they leave behind.
class FileCommands : public test::EditorTest {
protected:
    void SetUp() override {
        test::EditorTest::SetUp();
        ttyread_fake(true);
        curses_capture(&screen);
        test::write_file(dir.file("notes"), "one\ntwo\nthree\n");
        test::write_file(dir.file("other"), "other\n");
        // The tests name files without a directory, so the process has to stand in dir first. A
        // failure here is fatal and the test body does not run.
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
    }
    void TearDown() override {
        // screen belongs to this object, so the capture must let go of it before the object is
        // destroyed.
        curses_capture(nullptr);
        test::EditorTest::TearDown();
    }

    // Opens notes as start-up does, with the argument list given.
    void start(const std::string &list = "notes") {
        std::snprintf(tmpblk.c, sizeof tmpblk.c, "%s", list.c_str());
        cmd_args(0, 0, CMD_ARGS, 1, tmpblk.c);
        char none[1] = {'\0'};
        // cmd_args leaves argno at -1, so this next opens the first name of the list.
        cmd_next(0, 0, CMD_NEXT, 0, none);
        msg_history_clear();
    }

    // Runs one command line and returns the messages it gave, with earlier ones dropped. The line
    // must be shorter than 256 bytes, so that the padding leaves a zero to end it.
    std::vector<std::string> run(const std::string &line) {
        std::vector<char> buffer(line.begin(), line.end());
        buffer.resize(256, '\0');
        msg_history_clear();
        doexcmd(buffer.data(), '\\');
        return msg_history();
    }

    // For commands that should give exactly one message. Another number comes back as text such as
    // "(0 messages)", which matches no expected message and shows the count when a comparison
    // fails.
    std::string only_message(const std::string &line) {
        std::vector<std::string> messages = run(line);
        if (messages.size() == 1) {
            return messages[0];
        }
        std::string count = "(";
        count += std::to_string(messages.size());
        count += " messages)";
        return count;
    }

    std::string current_file() const { return origname.file != nullptr ? origname.file : ""; }

    std::string screen;
};

// The order of the cases matters, since they share one session: the first q warns of the files
// still to edit, and only the second q gets as far as the changed text.
TEST_F(FileCommands, ChangedTextIsNotAbandonedWithoutBang) {
    start("notes other");
    viflags |= FILE_MODIFIED;
    struct Case {
        const char *line, *message;
    } cases[] = {
        {"q", "More files to edit -- Use \":n\" to go to next file"},
        {"q", "Use q! to abort changes, or wq to save changes"},
        {"e other", "Use edit! to abort changes, or w to save changes"},
        {"n", "Use :next! to abort changes, or w to save changes"},
        {"rew", "Use :rewind! to abort changes, or w to save changes"},
        {"cd /", "File modified; use \"cd! /\" to switch anyway"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(only_message(c.line), c.message) << c.line;
        EXPECT_EQ(mode, MODE_EX) << c.line;
        EXPECT_EQ(current_file(), "notes") << c.line;
        EXPECT_TRUE(viflags & FILE_MODIFIED) << c.line;
    }
    // A refused edit still makes the named file the alternate one.
    EXPECT_STREQ(prevorig.file, "other");
    EXPECT_EQ(prevline, 1);
    EXPECT_EQ(test::read_file(dir.file("notes")), "one\ntwo\nthree\n");
}

TEST_F(FileCommands, PreviousNamesItselfInItsRefusal) {
    start("notes other");
    run("n");
    viflags |= FILE_MODIFIED;
    EXPECT_EQ(only_message("N"), "Use :previous! to abort changes, or w to save changes");
    EXPECT_EQ(only_message("prev"), "Use :previous! to abort changes, or w to save changes");
    run("N!");
    EXPECT_EQ(current_file(), "notes");
}

TEST_F(FileCommands, QuitBangLeavesEvenWithChangesAndMoreFiles) {
    start("notes other");
    viflags |= FILE_MODIFIED;
    EXPECT_TRUE(run("q!").empty());
    EXPECT_EQ(mode, MODE_QUIT);
    EXPECT_EQ(test::read_file(dir.file("notes")), "one\ntwo\nthree\n");
}

// The first x only warns. Raising changes stands in for an edit, which makes the second x warn
// again; nothing changes before the third, so that one quits.
TEST_F(FileCommands, TheMoreFilesWarningComesAgainAfterAChange) {
    start("notes other");
    EXPECT_EQ(only_message("x"), "More files to edit -- Use \":n\" to go to next file");
    changes++;
    EXPECT_EQ(only_message("x"), "More files to edit -- Use \":n\" to go to next file");
    EXPECT_TRUE(run("x").empty());
    EXPECT_EQ(mode, MODE_QUIT);
}

TEST_F(FileCommands, XitWritesChangedText) {
    start();
    viflags |= FILE_MODIFIED;
    run("x");
    EXPECT_EQ(mode, MODE_QUIT);
    EXPECT_FALSE(viflags & FILE_MODIFIED);
}

TEST_F(FileCommands, ChangedTextWithoutANameCannotBeSaved) {
    // An empty list leaves the text without a file name, so neither x nor the forced wq! can save,
    // and both stay in ex mode.
    start("");
    viflags |= FILE_MODIFIED;
    std::vector<std::string> messages = run("x");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.back(), "Don't know a name for this file -- NOT WRITTEN");
    EXPECT_EQ(mode, MODE_EX);
    messages = run("wq!");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Could not save file");
    EXPECT_EQ(mode, MODE_EX);
}

// With autowrite on, n saves the text and moves on. The flag is then set again, and q refuses in
// spite of autowrite.
TEST_F(FileCommands, AutowriteSavesBeforeSwitchingButNotBeforeQuitting) {
    start("notes other");
    o_autowrite[0] = 1;
    viflags |= FILE_MODIFIED;
    run("n");
    EXPECT_EQ(current_file(), "other");
    viflags |= FILE_MODIFIED;
    EXPECT_EQ(only_message("q"), "Use q! to abort changes, or wq to save changes");
    EXPECT_EQ(o_autowrite[0], 1) << "quit gives autowrite its value back";
}

TEST_F(FileCommands, APartialWriteToAnUnwritablePlaceIsReported) {
    start();
    EXPECT_EQ(only_message("1,2w /nonexistent-quill/part"), "Can't write to \"part\"");
}

TEST_F(FileCommands, FileReportsWithoutLines) {
    nlines = 0;  // as between abandoning one file and loading the next
    char none[1] = {'\0'};
    msg_history_clear();
    cmd_file(0, 0, CMD_FILE, 0, none);
    ASSERT_EQ(msg_history().size(), 1u);
    EXPECT_EQ(msg_history()[0], "\"[NO FILE]\"  line 0 of 0 [0%]");
}

TEST_F(FileCommands, VersionNamesTheCompiler) {
    std::vector<std::string> messages = run("version");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Based on Finch by the Quill authors");
    EXPECT_EQ(messages[1], std::string("Compiled by ") + COMPILER_NAME);
}

TEST_F(FileCommands, TheArgumentListTurnsMarkedBlanksIntoSpaces) {
    // The byte 0xff marks a blank inside a name, while a real space separates names, so this list
    // holds two names and not three.
    std::string list = "my\xffnotes other";
    std::snprintf(tmpblk.c, sizeof tmpblk.c, "%s", list.c_str());
    msg_history_clear();
    cmd_args(0, 0, CMD_ARGS, 1, tmpblk.c);
    EXPECT_EQ(nargs, 2);
    EXPECT_EQ(argno, -1);
    EXPECT_STREQ(args, "my notes");
    // The names lie one after the other, each ended by a zero: "my notes" takes 8 bytes and its
    // zero, so "other" begins at offset 9.
    EXPECT_STREQ(args + std::strlen(args) + 1, "other");
    EXPECT_EQ(msg_history(), std::vector<std::string>{"2 files to edit"});
}

TEST_F(FileCommands, TheExLoopRunsLinesUntilInputIsCancelled) {
    start();
    o_autoprint[0] = 0;
    ttyread_push("2\n\n=\n\x04");
    mode = MODE_EX;
    ex();
    EXPECT_EQ(pos_line(cursor), 3) << "an empty line goes to the next line";
    ASSERT_FALSE(msg_history().empty());
    EXPECT_EQ(msg_history().back(), "3");
}

TEST_F(FileCommands, TheExLoopPrintsTheLineAfterAMoveWithAutoprint) {
    start();
    o_pcbios[0] = 0;  // the termcap form, whose output the test captures
    screen.clear();
    ttyread_push("2\n=\n\x04");
    mode = MODE_EX;
    ex();
    // Only the answer to = is a message; the line printed after the move goes to the screen.
    std::vector<std::string> expected = {"2"};
    EXPECT_EQ(msg_history(), expected);
    EXPECT_NE(screen.find("two"), std::string::npos) << screen;
}

TEST_F(FileCommands, TheExLoopEndsWhenTheModeChanges) {
    start();
    // The vi command ends the loop by changing the mode; no control-D is pushed here to end it.
    ttyread_push("vi\n=\n");
    mode = MODE_EX;
    ex();
    EXPECT_EQ(mode, MODE_VI);
}

TEST_F(FileCommands, FromVisualModeOutputCommandsStartOnANewLine) {
    start();
    o_pcbios[0] = 0;  // the termcap form, whose output the test captures
    mode = MODE_VI;
    exwrote = 0;
    screen.clear();
    run("=");
    EXPECT_EQ(screen.find('\n'), std::string::npos) << "\"=\" writes no ex output";
    run("p");
    EXPECT_NE(screen.find('\n'), std::string::npos);
    screen.clear();
    exwrote = 1;
    run("p");
    // The first newline is the one right after "one", so none was written ahead of the line.
    EXPECT_EQ(screen.find('\n'), screen.find("one") + 3) << "the ex output has begun already";
    mode = MODE_EX;
}

TEST_F(FileCommands, AShortWriteStopsAPartialWrite) {
    start();
    std::vector<std::string> messages = run("1,2w! /dev/full");
    ASSERT_EQ(messages.size(), 1u) << "reported once, then the writing stops";
    EXPECT_EQ(messages[0], "Write failed");
}

TEST_F(FileCommands, AnExpandedProgramCommandIsShownFirst) {
    start();
    o_pcbios[0] = 0;  // the termcap form, whose output the test captures
    screen.clear();
    // The % becomes the full path of the current file. The program true prints nothing itself, so
    // the text found on the screen is the command line.
    std::vector<std::string> messages = run("!true %");
    EXPECT_NE(screen.find("true " + dir.path() + "/notes"), std::string::npos) << screen;
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace quill
