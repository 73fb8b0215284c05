#include "win/winopts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quill {

// The process environment only, until the settings file's ENV section exists.
bool win_getenv_cut = false;

char *win_getenv(const char *name) {
    static char value[WIN_GETENV_SIZE];
    win_getenv_cut = false;
    if (std::strcmp(name, "LINES") == 0 || std::strcmp(name, "COLUMNS") == 0) {
        return nullptr;
    }
    const char *found = std::getenv(name);
    if (found == nullptr) {
        return nullptr;
    }
    int length = std::snprintf(value, sizeof value, "%s", found);
    win_getenv_cut = length >= static_cast<int>(sizeof value);
    return value;
}

// The settings file comes later: no stored option values yet.
void win_load_setopts() {}

}  // namespace quill
