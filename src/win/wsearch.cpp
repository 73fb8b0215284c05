#include "win/wsearch.h"

namespace quill {

namespace {
std::vector<std::string> shown;  // texts shown by win_message
}

// Stand-in until the dialogs exist: the box is only recorded.
void win_message(const char *text) {
    shown.emplace_back(text);
}

std::vector<std::string> &win_message_history() {
    return shown;
}

void wsearch_reset() {
    shown.clear();
}

}  // namespace quill
