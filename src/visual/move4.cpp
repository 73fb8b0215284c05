#include "visual/move4.h"

namespace quill {

LINEPOS m_row(LINEPOS, long, int) {
    return 0;
}

LINEPOS m_z(LINEPOS, long, int) {
    return 0;
}

LINEPOS m_scroll(LINEPOS, long, int) {
    return 0;
}

}  // namespace quill
