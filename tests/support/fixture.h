// Test helpers shared by every subsystem's tests.
#pragma once

#include <string>

#include <gtest/gtest.h>

namespace quill::test {

// Puts every stateful module back to the state of a freshly started editor.
void reset_editor();

// A fresh private folder under the system's temp folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Whole-file helpers (binary, exact bytes).
std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &bytes);

// A gtest fixture that resets the editor and gives each test its own temp folder, which also
// becomes the option directory (where temp files go); settings files go to its "config" folder.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Back to a fresh editor inside one test (for a table of cases); the folder stays.
    void restart();
    TempDir dir;

private:
    std::string home_;  // the working folder before the test, given back after it (loading a
                        // file moves to the file's folder)
};

}  // namespace quill::test
