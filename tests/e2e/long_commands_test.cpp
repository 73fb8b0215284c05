// Long commands on a pseudo-terminal: a hang-up or terminate signal that arrives while a repeat
// count runs ends the editor with all the repeat did preserved.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/session.h"
#include "support/fixture.h"

namespace quill::test {
namespace {

namespace fs = std::filesystem;

// The size of the largest file in folder (0 when none).
std::uintmax_t largest_file(const fs::path &folder) {
    std::uintmax_t largest = 0;
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error)) {
            largest = std::max(largest, entry.file_size(error));
        }
    }
    return largest;
}

// The lines of the one file in folder; fails when there is not exactly one.
std::vector<std::string> only_file_lines(const fs::path &folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, error)) {
        files.push_back(entry.path());
    }
    EXPECT_EQ(files.size(), 1u) << folder;
    return files.size() == 1 ? file_lines(files[0].string()) : std::vector<std::string>{};
}

class LongCommands : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (quill_binary().empty()) {
            GTEST_SKIP() << "QUILL_BINARY is not set: run the suite through ctest";
        }
        fs::create_directory(work.file("home"));
        fs::create_directory(work.file("tmp"));
        write_file(work.file("notes"), "one\ntwo\n");
    }
    TempDir work;
    PtySession session;
};

TEST_P(LongCommands, ASignalDuringARepeatPreservesWhatItDid) {
    ASSERT_TRUE(session.start(work.path(), {"notes"})) << "no pseudo-terminal here";
    ASSERT_TRUE(session.wait_for("notes")) << session.output();
    ASSERT_TRUE(session.wait_quiet(200)) << session.output();
    session.send("99999999999ixyz\r\033");
    // The repeat is running once the temp file has grown well past the file.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(SESSION_SECONDS);
    while (largest_file(work.file("tmp")) < 64 * 1024 && session.running() &&
           std::chrono::steady_clock::now() < limit) {
        session.wait_quiet(20, 0);  // reads what the screen shows, so the editor never blocks
    }
    ASSERT_TRUE(session.running()) << session.output();
    session.signal(GetParam());
    EXPECT_EQ(session.wait_exit(), GetParam()) << session.output();
    std::vector<std::string> kept = only_file_lines(work.file("home/.local/state/quill"));
    ASSERT_GE(kept.size(), 4u);
    std::size_t repeats = kept.size() - 2;
    for (std::size_t i = 0; i < repeats; i++) {
        ASSERT_EQ(kept[i], "xyz") << "line " << i + 1;
    }
    EXPECT_EQ(kept[repeats], "one");
    EXPECT_EQ(kept[repeats + 1], "two");
    EXPECT_EQ(read_file(work.file("notes")), "one\ntwo\n") << "the file itself is untouched";
    EXPECT_TRUE(fs::is_empty(work.file("tmp"))) << "a temp file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Signals, LongCommands, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return info.param == SIGTERM ? "Terminate" : "HangUp";
                         });

}  // namespace
}  // namespace quill::test
