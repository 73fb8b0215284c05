#include "win/winopts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/profile.h"

namespace quill {

namespace {
constexpr const char *NOT_SET = "**NONE**";  // an ENV value that makes the variable unset
}

// The settings file's ENV section first, then the process environment.
char *win_getenv(const char *name) {
    static char value[255];
    if (std::strcmp(name, "LINES") == 0 || std::strcmp(name, "COLUMNS") == 0) {
        return nullptr;
    }
    const char *key = std::strcmp(name, "TMP") == 0 ? "TEMP" : name;
    // TMP is stored as TEMP; the environment's own TMP still serves before its TEMP.
    const char *fallback = std::getenv(name);
    if (fallback == nullptr) {
        fallback = std::getenv(key);
    }
    GetPrivateProfileString("ENV", key, fallback != nullptr ? fallback : NOT_SET, value,
                            sizeof value, "quill.ini");
    return std::strcmp(value, NOT_SET) == 0 ? nullptr : value;
}

// The settings file comes later: no stored option values yet.
void win_load_setopts() {}

}  // namespace quill
