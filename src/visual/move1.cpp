#include "visual/move1.h"

#include <algorithm>

#include "buffer/blk.h"
#include "buffer/chars.h"
#include "buffer/misc.h"
#include "ex/optvar.h"
#include "term/redraw.h"
#include "term/tio.h"

namespace quill {

namespace {
constexpr int PREVIOUS_CONTEXT_MARK = 26;  // the mark written before every jump
constexpr int END_OF_LINE = 2047;          // the column that stands for the end of the line
constexpr long LEFT_MOST = 65535;          // the largest count h and ^H accept
constexpr int CTRL_P = 0x10;
constexpr int CTRL_X = 0x18;

bool line_exists(std::int32_t line) {
    return line >= 1 && line <= nlines;
}

// Screen columns the character at text[i] takes when it starts at screen column column; sets
// *skip to the characters after it that take no room (a font change under charattr).
int char_width(const char *text, int i, int column, int *skip) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    *skip = 0;
    if (c == '\t' && !o_list[0]) {
        int tab = o_tabstop[0] > 0 ? o_tabstop[0] : 8;
        return tab - column % tab;
    }
    if (c < ' ' || c == 127) {
        return 2;
    }
    if (o_charattr[0] && c == '\\' && text[i + 1] == 'f' && text[i + 2] != '\0') {
        *skip = 2;
        return 0;
    }
    if (c >= 0x80 && text_is_utf8()) {
        *skip = char_next(text, i) - i - 1;
        return char_cells(text_char(text, i, nullptr));
    }
    return 1;
}

// The place count cursor stops from column in the fetched line (forward, or back when count is
// negative); -1 when the line has not that many.
long step_stops(long column, long count) {
    if (!text_is_utf8()) {
        column += count;
        return column < 0 ? -1 : column;
    }
    for (; count > 0 && column < plen; count--) {
        column = char_next(ptext, static_cast<int>(column));
    }
    for (; count < 0 && column > 0; count++) {
        column = char_prev(ptext, static_cast<int>(column));
    }
    return count == 0 ? column : -1;
}
}  // namespace

LINEPOS m_updnto(LINEPOS pos, long count, int key) {
    if (key == 'G') {
        if (count == 0) {
            // In an empty text count stays 0 and the range check below refuses it.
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
    if (key == CTRL_P || key == '-' || key == 'k') {
        line -= count;
    } else if (key == '_') {
        // The current line is counted, so 1_ stays on it and 3_ goes two down.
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

LINEPOS m_right(LINEPOS pos, long count, int, int op) {
    if (count == 0) {
        count = 1;
    }
    if (!line_exists(pos_line(pos)) || count < 1 || count > END_OF_LINE) {
        return 0;
    }
    pfetch(pos_line(pos));
    long column = step_stops(pos_col(pos), count - (op != 0 ? 1 : 0));
    if (column < 0 || column >= plen) {
        return 0;
    }
    return make_pos(pos_line(pos), static_cast<int>(column));
}

LINEPOS m_left(LINEPOS pos, long count) {
    if (count == 0) {
        count = 1;
    }
    if (count < 1 || count > pos_col(pos) || count > LEFT_MOST) {
        return 0;
    }
    if (!text_is_utf8() || !line_exists(pos_line(pos))) {
        return pos - static_cast<LINEPOS>(count);
    }
    pfetch(pos_line(pos));
    long column = step_stops(std::min<long>(pos_col(pos), plen), -count);
    return column < 0 ? 0 : make_pos(pos_line(pos), static_cast<int>(column));
}

LINEPOS m_tocol(LINEPOS pos, long count, int key) {
    long target;
    if (key == CTRL_X) {
        target = leftcol + (count != 0 ? count : o_columns[0]) - 1;
    } else {
        target = (count != 0 ? count : 1) - 1;
    }
    std::int32_t line = pos_line(pos);
    if (!line_exists(line)) {
        return 0;
    }
    if (target <= 0) {
        return make_pos(line, 0);
    }
    pfetch(line);
    // The character whose span holds the target column; a wide one (a tab) is reached at once.
    long column = 0;
    int i = 0;
    while (i < plen) {
        int skip = 0;
        int width = char_width(ptext, i, static_cast<int>(column), &skip);
        // A target of 4 inside a leading tab of width 8 stops at index 0, as 0 + 8 > 4. A
        // zero-width font change cannot pass this test and is stepped over.
        if (column + width > target) {
            return make_pos(line, i);
        }
        column += width;
        i += 1 + skip;
    }
    return make_pos(line, END_OF_LINE);
}

LINEPOS m_front(LINEPOS pos, long) {
    std::int32_t line = pos_line(pos);
    if (!line_exists(line)) {
        return 0;
    }
    pfetch(line);
    int column = 0;
    while (column < plen && (ptext[column] == ' ' || ptext[column] == '\t')) {
        column++;
    }
    return make_pos(line, column);
}

LINEPOS m_rear(LINEPOS pos, long) {
    return make_pos(pos_line(pos), END_OF_LINE);
}

}  // namespace quill
