#include "term/tio.h"

#include <cstdarg>
#include <cstdio>

namespace quill {

namespace {
std::vector<std::string> messages;  // every message since the last clear
}  // namespace

std::vector<std::string> &msg_history() {
    return messages;
}

void msg_history_clear() {
    messages.clear();
}

// Least form until the key reader exists: the text is kept for tests and written as a line.
void msg(const char *format, ...) {
    char text[80];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    messages.emplace_back(text);
    std::fprintf(stdout, "%s\n", text);
}

void tio_reset() {
    messages.clear();
}

}  // namespace quill
