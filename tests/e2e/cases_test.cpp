// Runs every case folder tests/e2e/<group>/<case>/ through the quill program in batch.
//
// A case folder holds:
//   keys      the script, fed to standard input
//   args      the command-line arguments, one per line (default: "-e" and "file")
//   env       environment settings NAME=value, one per line (optional)
//   program   the name the program runs under (optional; its last letter picks the mode)
//   in/       files copied into the working folder first (optional)
//   out/      files the working folder must then hold, byte for byte (optional)
//   output    the expected standard output (optional; the working folder reads as @DIR@ and
//             the program's path as @QUILL@)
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

fs::path cases_root() {
    return fs::path(__FILE__).parent_path();
}

struct Case {
    std::string name;  // group_case
    fs::path folder;
};

std::vector<Case> all_cases() {
    std::vector<Case> cases;
    for (const fs::directory_entry &group : fs::directory_iterator(cases_root())) {
        // The visual group's cases run on a pseudo-terminal (visual_cases_test.cpp).
        if (!group.is_directory() || group.path().filename() == "visual") {
            continue;
        }
        for (const fs::directory_entry &folder : fs::directory_iterator(group.path())) {
            if (folder.is_directory() && fs::exists(folder.path() / "keys")) {
                std::string name =
                    group.path().filename().string() + "_" + folder.path().filename().string();
                std::replace_if(
                    name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                cases.push_back({name, folder.path()});
            }
        }
    }
    std::sort(cases.begin(), cases.end(),
              [](const Case &a, const Case &b) { return a.name < b.name; });
    return cases;
}

std::vector<std::string> read_args(const fs::path &file) {
    if (!fs::exists(file)) {
        return {"-e", "file"};
    }
    return file_lines(file);
}

std::string program_name(const fs::path &file) {
    std::vector<std::string> lines = file_lines(file);
    return lines.empty() ? "" : lines[0];
}

void copy_tree(const fs::path &from, const fs::path &to) {
    if (fs::exists(from)) {
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
}

void PrintTo(const Case &c, std::ostream *out) {
    *out << c.folder.string();
}

class Cases : public ::testing::TestWithParam<Case> {};

TEST_P(Cases, Run) {
    if (quill_binary().empty()) {
        GTEST_SKIP() << "QUILL_BINARY is not set: run the suite through ctest";
    }
    const Case &c = GetParam();
    TempDir work;
    fs::create_directory(work.file("home"));
    fs::create_directory(work.file("tmp"));
    copy_tree(c.folder / "in", work.path());
    BatchResult result =
        run_batch(work.path(), read_args(c.folder / "args"), read_file(c.folder / "keys"),
                  file_lines(c.folder / "env"), program_name(c.folder / "program"));
    ASSERT_FALSE(result.timed_out) << c.folder << ": the session did not end";

    std::string out =
        replace_all(replace_all(result.out, work.path(), "@DIR@"), quill_binary(), "@QUILL@");
    std::string err =
        replace_all(replace_all(result.err, work.path(), "@DIR@"), quill_binary(), "@QUILL@");
    if (fs::exists(c.folder / "output")) {
        expect_same_text(read_file(c.folder / "output"), out, "standard output");
    }
    std::string errors = fs::exists(c.folder / "errors") ? read_file(c.folder / "errors") : "";
    expect_same_text(errors, err, "standard error");
    if (fs::exists(c.folder / "status")) {
        EXPECT_EQ(std::to_string(result.status) + "\n", read_file(c.folder / "status"))
            << "exit status";
    }
    expect_folder_holds(c.folder / "out", work.path());
    EXPECT_TRUE(fs::is_empty(work.file("tmp"))) << c.folder << ": a temp file was left behind";
}

INSTANTIATE_TEST_SUITE_P(E2e, Cases, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace quill::test
