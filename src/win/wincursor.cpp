#include "win/wincursor.h"

#include <algorithm>
#include <cstdlib>

#include "buffer/blk.h"
#include "buffer/chars.h"
#include "buffer/misc.h"
#include "ex/lquill.h"
#include "term/curses.h"
#include "term/pcwin.h"
#include "term/redraw.h"
#include "term/tio.h"
#include "visual/input.h"
#include "visual/move1.h"
#include "visual/vi.h"
#include "win/winbar.h"
#include "win/winpaint.h"
#include "win/wintop.h"

namespace quill {

namespace {

// The cursor's place on the screen: (column, row).
void screen_position(int *column, int *row) {
    std::int32_t line = pos_line(cursor);
    if (line < 1 || line > nlines) {
        *column = *row = 0;
        return;
    }
    pfetch(line);
    *column = mark2phys(cursor, ptext, 0);
    *row = physrow;
}

bool may_scroll() {
    return V_from != 0 || (vi_mode & (KC_COMMAND | KC_INPUT | KC_REPLACE)) != 0;
}

// Never while an input is open: the cursor stays where the typing goes on (a click ends the input
// first, then moves it).
bool may_move_cursor() {
    return !input_active() && may_scroll();
}

// One step as the user's own move: a failed one leaves the cursor where it was.
void step(LINEPOS target, std::uint16_t flags) {
    cursor = adjmove(cursor, target, static_cast<std::uint16_t>(USER_MOVE | flags));
}

void move_rows_to(int target_row) {
    int column = 0, row = 0;
    screen_position(&column, &row);
    while (row != target_row) {
        int before = row;
        step(m_updnto(cursor, 1, target_row > row ? 'j' : 'k'), KEEP_COL);
        screen_position(&column, &row);
        if (row == before) {
            break;
        }
    }
}

// Whether the character at pos takes two cells (a wide character of UTF-8 text).
bool wide_at(LINEPOS pos) {
    pfetch(pos_line(pos));
    int index = pos_col(pos);
    if (!text_is_utf8() || index >= plen || static_cast<unsigned char>(ptext[index]) < 0x80) {
        return false;
    }
    return char_cells(text_char(ptext, index, nullptr)) == 2;
}

void move_columns_to(int target_column) {
    int column = 0, row = 0;
    screen_position(&column, &row);
    while (column != target_column) {
        LINEPOS before = cursor;
        int before_column = column;
        bool right = target_column > column;
        step(right ? m_right(cursor, 1, 'l', 0) : m_left(cursor, 1), 0);
        if (right && cursor <= before && before != 0) {  // 0: no text, no position to move from
            pfetch(pos_line(before));
            int next = char_next(ptext, pos_col(before));
            if (next < plen) {
                cursor = make_pos(pos_line(before), next);  // one whole character on
            }
        }
        screen_position(&column, &row);
        if (column == before_column) {
            break;
        }
        if (right ? column >= target_column : column <= target_column) {
            // A wide character (a tab) passed the target: the nearer side wins; the right half
            // of a character two cells wide is that character's.
            bool right_half = right && column - before_column == 2 &&
                              target_column == before_column + 1 && wide_at(before);
            if (column != target_column && (right_half || std::abs(before_column - target_column) <
                                                              std::abs(column - target_column))) {
                cursor = before;
            }
            break;
        }
    }
}

}  // namespace

int scroll_bar_position(std::int32_t line) {
    line = std::clamp<std::int32_t>(line, 1, std::max(nlines, 1));
    if (nlines <= SCROLL_RANGE) {
        return line;
    }
    return static_cast<int>(1 + std::int64_t{line - 1} * (SCROLL_RANGE - 1) / (nlines - 1));
}

std::int32_t scroll_bar_line(int position) {
    position = std::clamp(position, 1, SCROLL_RANGE);
    if (nlines <= SCROLL_RANGE) {
        return position;
    }
    return static_cast<std::int32_t>(1 + std::int64_t{position - 1} * (nlines - 1) /
                                             (SCROLL_RANGE - 1));
}

void win_jump_cursor(POINT point) {
    if (!may_move_cursor() || char_space <= 0 || line_space <= 0) {
        return;
    }
    bell_enabled = 0;
    move_rows_to(point.y / line_space);
    move_columns_to(point.x / char_space);
    redraw(cursor, false);
    win_flush();
    bell_enabled = 1;
}

void win_scroll_cursor(int rows) {
    if (!may_move_cursor()) {
        return;
    }
    bell_enabled = 0;
    int column = 0, row = 0;
    screen_position(&column, &row);
    move_rows_to(row + rows);
    redraw(cursor, false);
    win_flush();
    bell_enabled = 1;
}

void win_scroll_view(int lines) {
    if (!may_scroll() || nlines < 1 || lines == 0) {
        return;
    }
    int text_rows = std::max(LINES - 1, 1);
    std::int32_t last_top = std::max<std::int32_t>(nlines - text_rows + 1, 1);
    std::int32_t top = std::clamp<std::int32_t>(topline + lines, 1, last_top);
    std::int32_t line = pos_line(cursor);
    // While an input is open the cursor stays where the typing goes on.
    bool typing = input_active() || ((vi_mode & (KC_INPUT | KC_REPLACE)) != 0 && V_from == 0);
    if (typing) {
        top = std::clamp<std::int32_t>(top, std::max<std::int32_t>(line - text_rows + 1, 1), line);
    }
    if (top == topline) {
        return;
    }
    bell_enabled = 0;
    if (!typing) {
        std::int32_t target = std::clamp<std::int32_t>(line, top, top + text_rows - 1);
        if (target != line) {
            step(m_updnto(cursor, std::abs(target - line), target > line ? 'j' : 'k'), KEEP_COL);
        }
    }
    redraw(0, false);
    topline = top;
    redrawrange(0, NO_LINE, NO_LINE);
    redraw(cursor, typing);
    win_flush();
    bell_enabled = 1;
}

}  // namespace quill
