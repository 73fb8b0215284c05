// Key input with maps and abbreviations, the bottom-line editor vgets, and the messages.
#pragma once

#include <string>
#include <vector>

namespace quill {

// Formats a message and shows it (ex mode: at once, as a line; visual mode: at the next key read).
void msg(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Every message formatted since the last clear, in order (what tests read).
std::vector<std::string> &msg_history();
void msg_history_clear();

// Back to the state of a freshly started editor (for tests).
void tio_reset();

}  // namespace quill
