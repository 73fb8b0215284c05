#include "visual/move1.h"

#include "buffer/blk.h"
#include "term/tio.h"

namespace quill {

namespace {
constexpr int PREVIOUS_CONTEXT_MARK = 26;  // the mark written before every jump
}

LINEPOS m_updnto(LINEPOS pos, long count, int key) {
    if (key == 'G') {
        if (count == 0) {
            count = nlines;
        }
        if (count < 1 || count > nlines) {
            msg("Only %ld lines", static_cast<long>(nlines));
            return 0;
        }
        return make_pos(static_cast<std::int32_t>(count), 0);
    }
    if (count == 0) {
        count = 1;
    }
    long line = pos_line(pos);
    if (key == 0x10 || key == '-' || key == 'k') {
        line -= count;
    } else if (key == '_') {
        line += count - 1;
    } else {
        line += count;
    }
    if (line < 1 || line > nlines) {
        return 0;
    }
    return make_pos(static_cast<std::int32_t>(line), pos_col(pos));
}

LINEPOS m_tomark(LINEPOS, long, int key) {
    if (key == '\'' || key == '`') {
        LINEPOS previous = mark[PREVIOUS_CONTEXT_MARK];
        return previous != 0 ? previous : make_pos(1, 0);
    }
    if (key >= 'a' && key <= 'z') {
        if (mark[key - 'a'] == 0) {
            msg("mark '%c is unset", key);
        }
        return mark[key - 'a'];
    }
    return 0;
}

LINEPOS m_right(LINEPOS, long, int, int) {
    return 0;
}

LINEPOS m_left(LINEPOS, long) {
    return 0;
}

LINEPOS m_tocol(LINEPOS, long, int) {
    return 0;
}

LINEPOS m_front(LINEPOS, long) {
    return 0;
}

LINEPOS m_rear(LINEPOS, long) {
    return 0;
}

}  // namespace quill
