#include "win/winopts.h"

#include <cstdio>
#include <cstdlib>

namespace quill {

// Least forms until the settings file exists: the process environment only.
char *win_getenv(const char *name) {
    static char value[255];
    const char *found = std::getenv(name);
    if (found == nullptr) {
        return nullptr;
    }
    std::snprintf(value, sizeof value, "%s", found);
    return value;
}

void win_load_setopts() {}

}  // namespace quill
