// The file system side of the ex commands: wildcard expansion and the home directory.
#pragma once

namespace quill {

// Expands the file-name patterns of a blank-separated list; returns the expanded list (valid
// until the next call) or the list as given.
char *wildcard(char *names);

// Gives the names of an expansion for a command that takes one file their spaces back, so the
// name is used exactly as the file system has it.
void wildcard_one_name(char *names);

// The home directory, settled by the first call (fallback: used when no HOME is known; null
// for the default); the string lives for the rest of the run.
const char *gethome(const char *fallback);

// Back to the state of a freshly started editor (for tests).
void sysdos_reset();

}  // namespace quill
