// The terminal backend: the desktop is the terminal the program runs in, drawn through ncursesw.
// This header names no curses type, so the one place that chooses the backend can include it.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace quill {

// Whether the backend can run here: standard input and output are terminals and TERM names a
// terminal the terminfo database knows, other than "dumb".
bool term_backend_available();

// The backend on the terminal read from in_fd and written to out_fd (the process's standard
// input and output, or a pseudo-terminal in tests); null when it cannot start.
// Taking the terminal turns on raw mode, the alternate screen, keypad mode, mouse and paste
// reports; they come off when the backend is destroyed, at exit and on fatal signals.
std::unique_ptr<DesktopBackend> make_term_backend(int in_fd = 0, int out_fd = 1);

}  // namespace quill
