// The editor's view of its environment (later also the settings file's ENV section).
#pragma once

namespace quill {

// The value of an environment variable in a static buffer of WIN_GETENV_SIZE bytes (valid until
// the next call), or null. LINES and COLUMNS always give null: the screen size never comes from
// the environment. A longer value is cut short and win_getenv_cut tells so.
constexpr int WIN_GETENV_SIZE = 256;  // a value of 255 bytes (a folder path) and its NUL
char *win_getenv(const char *name);

extern bool win_getenv_cut;  // the last value win_getenv gave did not fit and was cut short

// Applies the option values stored in the settings file (once, at start-up).
void win_load_setopts();

}  // namespace quill
