// The editor's view of its environment: the settings file's ENV section over the process's.
#pragma once

namespace quill {

// The value of an environment variable in a static 255-byte buffer (valid until the next call),
// or null. LINES and COLUMNS always give null: the screen size never comes from the environment.
char *win_getenv(const char *name);

// Applies the option values stored in the settings file (once, at start-up).
void win_load_setopts();

}  // namespace quill
