#include "term/curses.h"

namespace quill {

int LINES = 24;
int COLS = 80;

// Least form until the screen layer exists: there is no terminal mode to leave.
void endwin() {}

}  // namespace quill
