#include "visual/move5.h"

#include "term/tio.h"

namespace quill {

// Least forms until the pattern engine is part of the build.
LINEPOS m_fsrch(LINEPOS, char *) {
    msg("Patterns are not available yet");
    return 0;
}

LINEPOS m_bsrch(LINEPOS, char *) {
    msg("Patterns are not available yet");
    return 0;
}

LINEPOS m_nsrch(LINEPOS, long, int) {
    msg("Patterns are not available yet");
    return 0;
}

LINEPOS m_wsrch(char *, LINEPOS, long) {
    msg("Patterns are not available yet");
    return 0;
}

void move5_reset() {}

}  // namespace quill
