// Running the built quill program in a test: in batch (a script on standard input) or on a
// pseudo-terminal.
#pragma once

#include <string>
#include <vector>

namespace quill::test {

// The program under test (from QUILL_BINARY); empty when the environment does not name it.
std::string quill_binary();

struct BatchResult {
    int status = -1;         // exit status, or 128 + signal
    bool timed_out = false;  // killed after the time limit
    std::string out;         // standard output
    std::string err;         // standard error
};

// Runs quill with args in folder (its working folder; HOME and TMPDIR are folder/home and
// folder/tmp, which must exist), the input on standard input. env adds NAME=value settings.
BatchResult run_batch(const std::string &folder, const std::vector<std::string> &args,
                      const std::string &input, const std::vector<std::string> &env = {});

// Replaces every occurrence of from in text by to.
std::string replace_all(std::string text, const std::string &from, const std::string &to);

// A unified-style line diff of expected and actual ("" when equal).
std::string line_diff(const std::string &expected, const std::string &actual);

}  // namespace quill::test
