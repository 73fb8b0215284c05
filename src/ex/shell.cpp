/*
 * Holds the pointer to the active shell and the fallback behaviour a derived shell inherits where
 * it overrides nothing. Callers fetch the shell through editor_shell() each time, so a newly
 * installed one serves the next call.
 */
#include "ex/shell.h"

#include <cstdlib>
#include <cstring>

#include "buffer/tmp.h"
#include "term/tio.h"

namespace quill {

namespace {
EditorShell do_nothing_shell;
EditorShell *active_shell = &do_nothing_shell;
}  // namespace

void EditorShell::message_box(const char *text) {
    msg("%s", text);
}

void EditorShell::show_failure(const char *message) {
    msg("%s", message);
}

const char *EditorShell::getenv(const char *name, bool *cut) {
    static char value[WIN_GETENV_SIZE];
    *cut = false;
    if (std::strcmp(name, "LINES") == 0 || std::strcmp(name, "COLUMNS") == 0) {
        return nullptr;
    }
    const char *found = std::getenv(name);
    if (found == nullptr) {
        return nullptr;
    }
    std::size_t length = std::strlen(found);
    *cut = length >= sizeof value;
    // A value of 255 bytes fits whole; one of 256 sets *cut and loses its last byte.
    length = *cut ? sizeof value - 1 : length;
    std::memcpy(value, found, length);
    value[length] = '\0';
    return value;
}

EditorShell &editor_shell() {
    return *active_shell;
}

void editor_shell_install(EditorShell *shell) {
    active_shell = shell != nullptr ? shell : &do_nothing_shell;
}

void shell_abort(const char *message) {
    editor_shell().show_failure(message);
    // Must not return, since shell_abort is declared noreturn.
    deathtrap(0);  // the fatal path keeps the text before the editor goes
}

}  // namespace quill
