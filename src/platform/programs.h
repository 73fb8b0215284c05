// Starting another program that runs on its own, beside this one: a second instance of the
// editor in a window of its own.
#pragma once

#include <string>
#include <vector>

#include "platform/windows.h"

namespace quill {

// Starts arguments (the program first, each argument whole: no shell sees them) in a new
// window: a new tmux window inside a tmux session, else a new terminal window ($TERMINAL, else
// x-terminal-emulator) on a graphical desktop (DISPLAY or WAYLAND_DISPLAY set). Returns a value
// above 31 when it started, 0 when there is no way to show another window here or the program
// could not be started. show (SW_*) is kept for callers; the new window is always shown.
UINT WinExec(const std::vector<std::string> &arguments, int show);

// The argument vector WinExec would run for arguments, or empty when there is no way here.
std::vector<std::string> new_window_command(const std::vector<std::string> &arguments);

// The path of the running program (from /proc/self/exe), or "quill" when it cannot be read.
std::string program_path();

}  // namespace quill
