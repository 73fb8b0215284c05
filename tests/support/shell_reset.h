// The shell the tests run the editor under: the window shell in the whole suite, the core's
// do-nothing shell in the core's own suite (tests/core), which builds without the windows.
#pragma once

#include <string>

namespace quill::test {

// Installs the shell and puts its modules back to a fresh start (reset_editor calls it first).
void install_test_shell();
// The shell's settings files go to folder from now on, read afresh.
void use_test_settings(const std::string &folder);

}  // namespace quill::test
