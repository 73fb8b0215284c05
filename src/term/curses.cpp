#include "term/curses.h"

#include <cstdio>

namespace quill {

int LINES = 24;
int COLS = 80;

// Least forms until the screen layer exists.
void endwin() {}
void qaddstr(const char *text) {
    std::fputs(text, stdout);
}

} // namespace quill
