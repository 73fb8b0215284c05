/*
 * Reads the Escape wait from the environment on each call; unusable text gives the default.
 */
#include "platform/keywait.h"

#include <cstdlib>

namespace quill {

int desktop_key_wait_ms() {
    const char *value = std::getenv("ESCDELAY");
    if (value == nullptr || *value == '\0') {
        return DEFAULT_ESCAPE_DELAY_MS;
    }
    char *end = nullptr;
    long ms = std::strtol(value, &end, 10);
    // Text left after the digits, as in "25ms", also counts as unusable.
    if (*end != '\0' || ms < 0 || ms > MAX_ESCAPE_DELAY_MS) {
        return DEFAULT_ESCAPE_DELAY_MS;
    }
    return static_cast<int>(ms);
}

}  // namespace quill
