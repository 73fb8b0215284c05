// Runs every window case folder tests/e2e/window/<case>/: the built quill on a headless desktop
// (quill --headless=script), every key taking the window path, the dumps compared with what the
// case expects.
//
// A case folder holds:
//   script    the headless script: desktop events, one a line, and "dump" where the screen is
//             written (the format is in docs/)
//   args      the editor's command-line arguments, one per line (default: "-e" and "file")
//   env       environment settings NAME=value, one per line (optional)
//   in/       files copied into the working folder first (optional)
//   out/      files the working folder must then hold, byte for byte (optional)
//   screen    the expected standard output: the dumps, in order
//   errors    the expected standard error (optional; otherwise it must be empty); the names of
//             the texts saved under the state folder read "@SAVED@"
//   saved     texts that a file saved under the state folder ($HOME/.local/state/quill) must
//             hold, one a line (optional)
//   status    the expected exit status (optional)
//   images/   PNG files the session's "dump image NAME.png" steps must have drawn alike, within
//             a small tolerance (optional; for the pixel desktop)
// Every run also checks that no temp file is left behind.
// With QUILL_WINDOW_ACCEPT=1 in the environment, the screen files and the images are rewritten
// with what the session showed (review them before committing).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/session.h"
#include "support/fixture.h"
#include "support/image_compare.h"

namespace quill::test {
namespace {

namespace fs = std::filesystem;

class WindowCases : public ::testing::TestWithParam<CaseFolder> {};

// Each reference picture of the case against the one the session drew in the working folder.
void expect_same_images(const fs::path &folder, const fs::path &work) {
    if (!fs::exists(folder / "images")) {
        return;
    }
    for (const fs::directory_entry &entry : fs::directory_iterator(folder / "images")) {
        fs::path drawn = work / entry.path().filename();
        if (std::getenv("QUILL_WINDOW_ACCEPT") != nullptr && fs::exists(drawn)) {
            fs::copy_file(drawn, entry.path(), fs::copy_options::overwrite_existing);
        }
        ImageDifference difference = compare_png(drawn.string(), entry.path().string());
        EXPECT_TRUE(images_match(difference))
            << folder << ": the picture " << entry.path().filename() << ": " << describe(difference)
            << " (QUILL_WINDOW_ACCEPT=1 takes the session's)";
    }
}

TEST_P(WindowCases, Run) {
    if (quill_binary().empty()) {
        GTEST_SKIP() << "QUILL_BINARY is not set: run the suite through ctest";
    }
    const fs::path folder = GetParam().folder;
    TempDir work;
    fs::create_directory(work.file("home"));
    fs::create_directory(work.file("tmp"));
    if (fs::exists(folder / "in")) {
        fs::copy(folder / "in", work.path(), fs::copy_options::recursive);
    }
    std::vector<std::string> args = {"--headless=" + (folder / "script").string()};
    std::vector<std::string> given = fs::exists(folder / "args")
                                         ? file_lines(folder / "args")
                                         : std::vector<std::string>{"-e", "file"};
    args.insert(args.end(), given.begin(), given.end());
    BatchResult result = run_batch(work.path(), args, "", file_lines(folder / "env"));
    ASSERT_FALSE(result.timed_out) << folder << ": the session did not end";

    std::string screen = replace_all(result.out, work.path(), "@DIR@");
    if (std::getenv("QUILL_WINDOW_ACCEPT") != nullptr) {
        std::ofstream(folder / "screen", std::ios::binary) << screen;
    }
    expect_same_text(read_file(folder / "screen"), screen, "the screen");
    std::string errors = fs::exists(folder / "errors") ? read_file(folder / "errors") : "";
    std::string saved_errors = result.err;
    std::vector<std::string> saved_texts;
    const fs::path state = work.file("home/.local/state/quill");
    if (fs::exists(state)) {
        for (const fs::directory_entry &entry : fs::directory_iterator(state)) {
            saved_errors = replace_all(saved_errors, entry.path().filename().string(), "@SAVED@");
            saved_texts.push_back(read_file(entry.path().string()));
        }
    }
    expect_same_text(errors, replace_all(saved_errors, work.path(), "@DIR@"), "standard error");
    for (const std::string &text : file_lines(folder / "saved")) {
        bool found = std::any_of(saved_texts.begin(), saved_texts.end(), [&](const std::string &t) {
            return t.find(text) != std::string::npos;
        });
        EXPECT_TRUE(found) << folder << ": no saved text holds \"" << text << "\"";
    }
    if (fs::exists(folder / "status")) {
        EXPECT_EQ(std::to_string(result.status) + "\n", read_file(folder / "status"));
    }
    expect_folder_holds(folder / "out", work.path());
    expect_same_images(folder, work.path());
    EXPECT_TRUE(fs::is_empty(work.file("tmp"))) << folder << ": a temp file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Window, WindowCases, ::testing::ValuesIn(case_folders("window", "script")),
                         [](const ::testing::TestParamInfo<CaseFolder> &info) {
                             std::string name = info.param.name;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char ch) {
                                     return !std::isalnum(static_cast<unsigned char>(ch));
                                 },
                                 '_');
                             return name;
                         });

}  // namespace
}  // namespace quill::test
