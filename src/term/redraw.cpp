#include "term/redraw.h"

namespace quill {

std::int32_t topline = 1;
std::int16_t leftcol = 0;

// Least form until the visual screen exists: nothing is drawn.
void redrawrange(std::int32_t, std::int32_t, std::int32_t) {}

void redraw(LINEPOS, bool) {}

int idx2col(LINEPOS pos, const char *, int) {
    return pos_col(pos);
}

}  // namespace quill
