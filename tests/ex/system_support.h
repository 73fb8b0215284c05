// A fixture for the commands that run programs, jump between files and walk lines: a text file
// loaded from the test's folder (the current folder during the test), commands run as typed,
// and what they wrote to the screen captured.
#pragma once

#include <string>
#include <vector>

#include "support/fixture.h"

namespace quill::test {

class ToolsTest : public EditorTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes text to the file name in the folder and loads it, cursor on line 1.
    void load(const std::string &text, const std::string &name = "text");
    // Runs one command line as typed in ex mode; returns the messages it gave.
    std::vector<std::string> run(const std::string &line);
    // The first message of a command line, "" when none.
    std::string first_message(const std::string &line);
    // The whole text, each line followed by a newline.
    std::string text() const;
    // Names in the folder that start with prefix (the temp files of filters).
    std::vector<std::string> files_starting(const std::string &prefix) const;

    std::string screen;  // what was written to the screen since the start of the test
};

}  // namespace quill::test
