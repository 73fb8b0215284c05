// Small helper programs (clipboard tools) run directly, without a shell, under a time limit.
// Knows nothing of the editor.
#pragma once

#include <string>
#include <vector>

namespace quill {

enum class HelperResult {
    ok,         // the program ran and exited with status 0
    failed,     // it could not be started, or it exited with another status or on a signal
    timed_out,  // it did not finish in time and was killed
};

// The full path of an executable file called name in a folder of PATH; empty when there is
// none. A name holding "/" is not looked up.
std::string find_on_path(const std::string &name);

// Runs the program at path (Pre: argv[0] names it; argv is not empty) with input on its standard
// input and its standard output collected into *output (null: thrown away); standard error is
// thrown away, and no other descriptor of the editor is inherited. Gives up after timeout_ms
// milliseconds, killing the program. Only the program itself is waited for: a child it leaves
// running in the background (a clipboard owner) is not.
HelperResult run_helper(const std::string &path, const std::vector<std::string> &argv,
                        const std::string &input, std::string *output, int timeout_ms);

}  // namespace quill
