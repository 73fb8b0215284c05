#include "term/tio.h"

#include <cstdarg>
#include <cstdio>

namespace quill {

int exwrote = 0;
int oldcurs = 0;

namespace {
std::vector<std::string> messages; // every message since the last clear
} // namespace

std::vector<std::string> &msg_history() { return messages; }

void msg_history_clear() { messages.clear(); }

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

// Stand-ins until the key reader exists.
int getkey(int) { return -1; }
int getabkey(int, const char *, int) { return -1; }
void execmap(int, const char *, bool) {}
void mapkey(const char *, const char *, int, const char *) {}
void dumpkey(int, bool) {}
void savemaps(int, bool) {}
void free_maps_abbrs() {}
char *printable(const char *) { return nullptr; }
int vgets(char, char *, int) { return -1; }
void flushmsg() {}
void endmsgs() {}
void exrefresh() {}
void tio_exwrote() { exwrote = 1; }
void beep() {}

void tio_reset() {
    messages.clear();
    exwrote = 0;
    oldcurs = 0;
}

} // namespace quill
