#include "visual/input.h"

namespace quill {

int win_in_ctrl_o = 0;

LINEPOS input(LINEPOS from, LINEPOS to, int context, int indent_source) {
    (void)to;
    (void)context;
    (void)indent_source;
    return from;
}

}  // namespace quill
