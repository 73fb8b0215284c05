#include "visual/move2.h"

namespace quill {

LINEPOS m_fword(LINEPOS, long, int, int) {
    return 0;
}

LINEPOS m_bword(LINEPOS, long, int) {
    return 0;
}

LINEPOS m_eword(LINEPOS, long, int) {
    return 0;
}

LINEPOS m_sentence(LINEPOS, long, int) {
    return 0;
}

LINEPOS m_paragraph(LINEPOS, long, int) {
    return 0;
}

LINEPOS m_match(LINEPOS, long) {
    return 0;
}

}  // namespace quill
