#include "ex/sysdos.h"

#include <cstdlib>
#include <cstring>

#include "win/winopts.h"

namespace quill {

namespace {
char *home = nullptr;  // the settled home directory; null until the first call
}

// Least form until file-name patterns are expanded: the names come back as given.
char *wildcard(char *names) {
    return names;
}

const char *gethome(const char *fallback) {
    if (home == nullptr) {
        const char *value = win_getenv("HOME");
        home = strdup(value != nullptr ? value : fallback != nullptr ? fallback : "/");
    }
    return home;
}

void sysdos_reset() {
    std::free(home);
    home = nullptr;
}

}  // namespace quill
