#include "term/curses.h"

namespace quill {

int LINES = 24;
int COLS = 80;

// Least forms until the screen layer exists.
void endwin() {}

} // namespace quill
