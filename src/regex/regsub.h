// The replacement text of the substitute command: ~ expansion, groups and case conversion.
#pragma once

#include "regex/regexp.h"

namespace quill {

// Writes the replacement for the last match of re into destination, which has room bytes
// (including the NUL). Returns 1; 0 after reporting an error, when nothing usable was written:
// ~ without a previous replacement, no memory for the ~ expansion, or a result that would not fit
// (destination then holds the NUL-terminated part that fits).
// Pre: re's last regexec matched and its subject is still alive.
int regsub(REGEXP *re, const char *replacement, char *destination, int room);

// Expands the ~ of a command's replacement once, for the whole command, and makes the result
// the previous replacement. The result (from malloc, for the caller to free) holds no ~ of its
// own, so every regsub of the command given it expands the same text. Null after an error has
// been reported.
char *regsub_expand_previous(const char *replacement);

// Back to a freshly started editor: no previous replacement.
void regsub_reset();

}  // namespace quill
