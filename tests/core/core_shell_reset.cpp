// The core's own suite runs the editor under the core's do-nothing shell: no window, no
// settings file.
#include "ex/shell.h"
#include "support/shell_reset.h"

namespace quill::test {

void install_test_shell() {
    editor_shell_install(nullptr);
}

void use_test_settings(const std::string &) {}

}  // namespace quill::test
