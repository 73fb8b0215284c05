// The small curses layer over the terminal description.
#pragma once

namespace quill {

extern int LINES;  // rows of the screen; the last is the message and command row
extern int COLS;   // columns of the screen

// Leaves terminal mode, restoring the terminal (the same as suspend_curses).
void endwin();

}  // namespace quill
