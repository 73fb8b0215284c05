#include "visual/vi.h"

#include "term/tio.h"

namespace quill {

int doingdot = 0;

// Stand-ins until visual mode exists.
void vi() {
    msg("Visual mode is not available yet");
    mode = MODE_EX;
}

char *get_cursor_word(LINEPOS) {
    return nullptr;
}

}  // namespace quill
