#include "win/winopts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quill {

// The process environment only, until the settings file's ENV section exists.
char *win_getenv(const char *name) {
    static char value[255];
    if (std::strcmp(name, "LINES") == 0 || std::strcmp(name, "COLUMNS") == 0) {
        return nullptr;
    }
    const char *found = std::getenv(name);
    if (found == nullptr) {
        return nullptr;
    }
    std::snprintf(value, sizeof value, "%s", found);
    return value;
}

// The settings file comes later: no stored option values yet.
void win_load_setopts() {}

}  // namespace quill
