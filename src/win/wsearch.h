// The Search and Replace dialogs and the box that reports their pattern errors.
#pragma once

#include <string>
#include <vector>

namespace quill {

// Shows text in a warning box captioned with the dialog's subject.
void win_message(const char *text);

// Every text win_message has shown since the last reset, in order (what tests read).
std::vector<std::string> &win_message_history();

// Back to a freshly started editor.
void wsearch_reset();

}  // namespace quill
