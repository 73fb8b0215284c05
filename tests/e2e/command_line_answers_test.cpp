// The command lines answered without editing: the list of preserved texts that -r and -L show,
// and the answers that must stay readable on a terminal, whichever screen was asked for.
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/session.h"
#include "e2e/session_fixture.h"
#include "support/fixture.h"

namespace quill::test {
namespace {

namespace fs = std::filesystem;

constexpr char FIXED[] = "Use the `vudavo` program to recover lost files\n";

class Answers : public SessionFolderTest<> {
protected:
    // A preserved text of that content, last written at seconds since the epoch (UTC).
    void preserved(const std::string &folder, const std::string &name, const std::string &text,
                   long seconds) {
        fs::create_directories(folder);
        std::string path = folder + "/" + name;
        write_file(path, text);
        struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    BatchResult run(const std::vector<std::string> &args, const std::vector<std::string> &env) {
        std::vector<std::string> all = env;
        all.push_back("TZ=UTC");
        return run_batch(work.path(), args, "", all);
    }
};

TEST_F(Answers, PreservedTextsAreListedNewestFirstWithDateAndSize) {
    std::string state = work.file("state/quill");
    preserved(state, "notes.txt.20261231-235900.77", "one\ntwo\n", 1798761540);  // 2026-12-31
    preserved(state, "unnamed.20270102-080000.9", "x\n", 1798876800);            // newest
    preserved(state, "report.20270101-120000.5.old", "", 1798804800);
    fs::create_directory(state + "/a folder is not listed");
    BatchResult result = run({"-r"}, {"XDG_STATE_HOME=" + work.file("state")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
    std::string folder = work.file("state/quill");
    EXPECT_EQ(result.out, std::string(FIXED) + "Preserved texts in " + folder +
                              ", newest first:\n"
                              "  unnamed.20270102-080000.9     2027-01-02 08:00:00  2 bytes\n"
                              "  report.20270101-120000.5.old  2027-01-01 12:00:00  0 bytes\n"
                              "  notes.txt.20261231-235900.77  2026-12-31 23:59:00  8 bytes\n"
                              "To get one back: quill " +
                              folder + "/NAME, then :w FILE\n");
}

TEST_F(Answers, TheFolderOfPreservedTextsComesFromTheEnvironment) {
    std::string home = work.file("home");
    write_file(home + "/a-file", "");
    struct Row {
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string listing;  // after the fixed message
    } rows[] = {
        {{"-r"}, {}, "No preserved texts in " + home + "/.local/state/quill\n"},
        {{"-L", "notes"}, {}, "No preserved texts in " + home + "/.local/state/quill\n"},
        // Only an absolute XDG_STATE_HOME counts, as when texts are preserved.
        {{"-r"},
         {"XDG_STATE_HOME=relative"},
         "No preserved texts in " + home + "/.local/state/quill\n"},
        {{"-r"}, {"XDG_STATE_HOME=" + home + "/s"}, "No preserved texts in " + home + "/s/quill\n"},
        {{"-r"},
         {"HOME=relative"},
         "No folder for preserved texts: neither XDG_STATE_HOME nor HOME is set\n"},
        // A folder that is there but cannot be read is not said to be empty.
        {{"-r"},
         {"XDG_STATE_HOME=" + home + "/a-file"},
         "Can't read the folder of preserved texts " + home + "/a-file/quill: Not a directory\n"},
        // After other flags, and after a flag's value.
        {{"-R", "-w", "5", "-r"}, {}, "No preserved texts in " + home + "/.local/state/quill\n"},
    };
    for (const Row &row : rows) {
        BatchResult result = run(row.args, row.env);
        EXPECT_EQ(result.status, 1) << row.args.back();
        EXPECT_EQ(result.out, FIXED + row.listing) << row.args.back();
        EXPECT_FALSE(fs::exists(work.file("home/.local"))) << "listing made a folder";
    }
}

TEST_F(Answers, AFlagValueThatLooksLikeRIsNoRequest) {
    // "-w -r": "-r" is the window size; the editor starts and the script quits.
    write_file(work.file("notes"), "one\ntwo\n");
    BatchResult result = run_batch(work.path(), {"-e", "-w", "-r", "notes"}, "q\n");
    EXPECT_EQ(result.out.find("vudavo"), std::string::npos) << result.out;
    EXPECT_EQ(result.status, 0) << result.out << result.err;
}

TEST_F(Answers, ControlCharactersInNamesAreNotSentToTheTerminal) {
    std::string state = work.file("state/quill");
    preserved(state, "bad\x1b]0;title\x07.txt", "x\n", 1798876800);
    BatchResult result = run({"-r"}, {"XDG_STATE_HOME=" + work.file("state")});
    EXPECT_NE(result.out.find("  bad?]0;title?.txt  2027-01-02 08:00:00  2 bytes\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
}

// On a terminal the windows (or the plain screen) would start and take the text away with them
// when the program ends: the answers come before any screen.
TEST_F(Answers, AnswersStayOnTheTerminalWhateverTheScreen) {
    struct Row {
        std::vector<std::string> args;
        std::string text;  // shown on the terminal
        int status;
    } rows[] = {
        {{"--ui=window", "-r"}, "No preserved texts in", 1},
        {{"--ui=plain", "-L"}, "Use the `vudavo` program", 1},
        {{"--ui=window", "--help"}, "--headless=SCRIPT", 0},
        {{"--ui=window", "--version"}, "Based on Finch by the Quill authors", 0},
    };
    for (const Row &row : rows) {
        PtySession session;
        ASSERT_TRUE(session.start(work.path(), row.args)) << "no pseudo-terminal here";
        EXPECT_EQ(session.wait_exit(), row.status) << row.args.back();
        EXPECT_NE(session.output().find(row.text), std::string::npos) << row.args.back() << ":\n"
                                                                      << session.output();
        // Nothing of a screen was started: no alternate screen, no cleared display.
        EXPECT_EQ(session.output().find("\x1b[?1049h"), std::string::npos) << row.args.back();
    }
}

}  // namespace
}  // namespace quill::test
