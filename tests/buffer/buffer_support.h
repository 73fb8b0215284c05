// Helpers for the edit-buffer tests: loading text, reading it back, inspecting the block table.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "buffer/blk.h"
#include "support/fixture.h"
#include "support/generated_text.h"

namespace quill::test {

// The whole buffer as it would be written with plain newlines.
std::string buffer_text();

// Every line of the buffer.
std::vector<std::string> buffer_lines();

// Logical blocks in use.
int blocks_in_use();

// The lines of every block, checking on the way that each block is whole lines and that lnum
// and nlines agree with the text; a failure names the block.
::testing::AssertionResult store_consistent();

// Writes the bytes to a file in the test's folder and loads it; returns the file's path.
std::string load(const TempDir &dir, const std::string &name, const std::string &bytes);

// Runs body in a child process with its standard output and error captured; the child's exit
// status and what it wrote come back.
struct ChildResult {
    int status = -1;     // exit status, or 128 + signal when killed
    std::string output;  // standard output and error together
};
ChildResult run_child(const std::function<void()> &body);

}  // namespace quill::test
