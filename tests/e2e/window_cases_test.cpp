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
//   errors    the expected standard error (optional; otherwise it must be empty)
//   status    the expected exit status (optional)
// Every run also checks that no temp file is left behind.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/session.h"
#include "support/fixture.h"

namespace quill::test {
namespace {

namespace fs = std::filesystem;

struct WindowCase {
    std::string name;
    fs::path folder;
};

std::vector<WindowCase> window_cases() {
    std::vector<WindowCase> cases;
    fs::path root = fs::path(__FILE__).parent_path() / "window";
    if (!fs::exists(root)) {
        return cases;
    }
    for (const fs::directory_entry &folder : fs::directory_iterator(root)) {
        if (folder.is_directory() && fs::exists(folder.path() / "script")) {
            cases.push_back({folder.path().filename().string(), folder.path()});
        }
    }
    std::sort(cases.begin(), cases.end(),
              [](const WindowCase &a, const WindowCase &b) { return a.name < b.name; });
    return cases;
}

std::vector<std::string> lines_of(const fs::path &file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

void PrintTo(const WindowCase &c, std::ostream *out) {
    *out << c.folder.string();
}

void expect_same(const std::string &expected, const std::string &actual, const std::string &what) {
    std::string diff = line_diff(expected, actual);
    if (!diff.empty()) {
        ADD_FAILURE() << what << " differs:\n" << diff;
    }
}

class WindowCases : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowCases, Run) {
    if (quill_binary().empty()) {
        GTEST_SKIP() << "QUILL_BINARY is not set: run the suite through ctest";
    }
    const WindowCase &c = GetParam();
    TempDir work;
    fs::create_directory(work.file("home"));
    fs::create_directory(work.file("tmp"));
    if (fs::exists(c.folder / "in")) {
        fs::copy(c.folder / "in", work.path(), fs::copy_options::recursive);
    }
    std::vector<std::string> args = {"--headless=" + (c.folder / "script").string()};
    std::vector<std::string> given = fs::exists(c.folder / "args")
                                         ? lines_of(c.folder / "args")
                                         : std::vector<std::string>{"-e", "file"};
    args.insert(args.end(), given.begin(), given.end());
    std::vector<std::string> env =
        fs::exists(c.folder / "env") ? lines_of(c.folder / "env") : std::vector<std::string>{};
    BatchResult result = run_batch(work.path(), args, "", env);
    ASSERT_FALSE(result.timed_out) << c.folder << ": the session did not end";

    std::string out = replace_all(result.out, work.path(), "@DIR@");
    std::string err = replace_all(result.err, work.path(), "@DIR@");
    expect_same(read_file(c.folder / "screen"), out, "the screen");
    std::string errors = fs::exists(c.folder / "errors") ? read_file(c.folder / "errors") : "";
    expect_same(errors, err, "standard error");
    if (fs::exists(c.folder / "status")) {
        EXPECT_EQ(std::to_string(result.status) + "\n", read_file(c.folder / "status"));
    }
    if (fs::exists(c.folder / "out")) {
        for (const fs::directory_entry &expected :
             fs::recursive_directory_iterator(c.folder / "out")) {
            if (!expected.is_regular_file()) {
                continue;
            }
            fs::path relative = fs::relative(expected.path(), c.folder / "out");
            fs::path actual = fs::path(work.path()) / relative;
            ASSERT_TRUE(fs::exists(actual)) << c.folder << ": " << relative << " was not written";
            expect_same(read_file(expected.path()), read_file(actual), "file " + relative.string());
        }
    }
    EXPECT_TRUE(fs::is_empty(work.file("tmp"))) << c.folder << ": a temp file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Window, WindowCases, ::testing::ValuesIn(window_cases()),
                         [](const ::testing::TestParamInfo<WindowCase> &info) {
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
