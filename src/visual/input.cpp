#include "visual/input.h"

namespace quill {

LINEPOS input(LINEPOS from, LINEPOS to, int context, int indent_source) {
    (void)to;
    (void)context;
    (void)indent_source;
    return from;
}

}  // namespace quill
