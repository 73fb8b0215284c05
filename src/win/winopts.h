// The editor's environment and the option values stored in the settings file.
#pragma once

namespace quill {

// The value of an environment setting: the settings file's ENV section when it has one, else
// the process environment. A static copy (255 bytes, valid until the next call) or null.
char *win_getenv(const char *name);

// Applies the option values stored in the settings file (once, at start-up).
void win_load_setopts();

}  // namespace quill
