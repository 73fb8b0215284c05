/*
 * Searches the cursor's line for a character in either direction and lets the last search be
 * repeated. Each of the four searches first stores itself, its opposite and the character in
 * shared globals, then scans and returns a position, or 0 on failure. The repeat calls through
 * those stored pointers, which the called search overwrites.
 */
#include "visual/move3.h"

#include "buffer/blk.h"
#include "buffer/chars.h"
#include "buffer/misc.h"
#include "term/tio.h"

namespace quill {

FindCharMove lastfch_fn = nullptr;
FindCharMove lastfch_rev = nullptr;
int lastfch_char = 0;

namespace {

void remember(FindCharMove movement, FindCharMove opposite, int ch) {
    lastfch_fn = movement;
    lastfch_rev = opposite;
    lastfch_char = ch;
}

// find_in_line in UTF-8 text, by cursor stops; the fetched line is line.
LINEPOS find_character(std::int32_t line, int column, long count, char32_t wanted, int direction) {
    for (long found = 0; found < count;) {
        // The step comes before the comparison, so the character under the cursor is never
        // counted. The second bounds check catches a step that lands on the line's end.
        if (direction > 0 ? column >= plen : column <= 0) {
            return 0;
        }
        column = direction > 0 ? char_next(ptext, column) : char_prev(ptext, column);
        if (column >= plen) {
            return 0;
        }
        if (text_char(ptext, column, nullptr) == wanted) {
            found++;
        }
    }
    return make_pos(line, column);
}

// The count-th occurrence of ch in direction (1 right, -1 left) from pos within its line.
LINEPOS find_in_line(LINEPOS pos, long count, int ch, int direction) {
    if (count == 0) {
        count = 1;
    }
    std::int32_t line = pos_line(pos);
    if (line < 1 || line > nlines) {
        return 0;
    }
    pfetch(line);
    // A column past the end is pulled back to plen, so a leftward search starts with the last
    // character.
    int column = pos_col(pos) < plen ? pos_col(pos) : plen;
    if (text_is_utf8() || ch < 0 || ch >= 0x80) {
        return find_character(line, column, count, static_cast<char32_t>(ch), direction);
    }
    char wanted = static_cast<char>(ch);
    for (long found = 0; found < count;) {
        column += direction;
        // Too few occurrences fail the whole search: count 3 for '-' in "a-b-c" from column 0
        // passes columns 1 and 3, then returns 0.
        if (column < 0 || column >= plen) {
            return 0;
        }
        if (ptext[column] == wanted) {
            found++;
        }
    }
    return make_pos(line, column);
}

// One character on from found (a place in the fetched line) in direction.
LINEPOS step_from(LINEPOS found, int direction) {
    if (!text_is_utf8()) {
        return found + direction;
    }
    int column = pos_col(found);
    column = direction > 0 ? char_next(ptext, column) : char_prev(ptext, column);
    return make_pos(pos_line(found), column);
}

}  // namespace

LINEPOS m_fch(LINEPOS pos, long count, int ch) {
    // Recorded before searching, so even a failed search can be repeated.
    remember(m_fch, m__Fch, ch);
    return find_in_line(pos, count, ch, 1);
}

LINEPOS m__Fch(LINEPOS pos, long count, int ch) {
    remember(m__Fch, m_fch, ch);
    return find_in_line(pos, count, ch, -1);
}

LINEPOS m_tch(LINEPOS pos, long count, int ch) {
    remember(m_tch, m__Tch, ch);
    LINEPOS found = find_in_line(pos, count, ch, 1);
    return found != 0 ? step_from(found, -1) : 0;
}

LINEPOS m__Tch(LINEPOS pos, long count, int ch) {
    remember(m__Tch, m_tch, ch);
    LINEPOS found = find_in_line(pos, count, ch, -1);
    return found != 0 ? step_from(found, 1) : 0;
}

LINEPOS m__ch(LINEPOS pos, long count, int key) {
    if (lastfch_fn == nullptr) {
        msg("No previous f, F, t, or T command");
        return 0;
    }
    if (key == ';') {
        return lastfch_fn(pos, count, lastfch_char);
    }
    FindCharMove recorded = lastfch_fn;
    LINEPOS result = lastfch_rev(pos, count, lastfch_char);
    // The call just made swapped both pointers. The reverse one must be copied from lastfch_fn
    // before that is restored; otherwise a second , would turn round.
    lastfch_rev = lastfch_fn;
    lastfch_fn = recorded;
    return result;
}

void move3_reset() {
    lastfch_fn = nullptr;
    lastfch_rev = nullptr;
    lastfch_char = 0;
}

}  // namespace quill
