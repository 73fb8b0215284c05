/*
 * Searches the buffer for a pattern, forward or backward, wrapping round the ends if wrapscan is
 * set. Each search compiles the typed pattern or reuses the previous one, skips lines that cannot
 * match, and runs the matcher on the rest. A hit then has its line offset applied. The previous
 * pattern and the last direction are shared by all searches, so a repeat needs no text.
 */
#include "visual/move5.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "buffer/blk.h"
#include "buffer/misc.h"
#include "ex/ex.h"
#include "ex/optvar.h"
#include "regex/lregexp.h"
#include "regex/sclass.h"
#include "term/curses.h"
#include "term/tio.h"
#include "visual/vi.h"

namespace quill {

namespace {

constexpr std::uint16_t OFFSET_FORCE_FLAGS = 24;  // INCLUSIVE | LINE_MODE: whole lines
constexpr int WORD_SEARCH_SIZE = 56;              // "/\<", 50 characters of the word, "\>"

LPREVPTR previous_pattern;  // the pattern of the last search that brought one
bool forward = true;        // the direction of the last search

// The pattern to search with, and the line offset of text; null after a message.
LREGEXP *take_pattern(char *text, long *offset) {
    *offset = NO_OFFSET;
    if (text != nullptr && *text != '\0') {
        char *rest = parseptrn(text);
        // An offset of 0 differs from none: /foo/0 goes to column 0 of the matching line, /foo/ to
        // the match itself.
        if (*rest != '\0') {
            *offset = std::atol(rest);
        }
        LREGEXP *pattern = regcomp(text + 1);
        // The result is stored even when it is null, so a pattern that fails to compile also
        // displaces the previous one.
        previous_pattern.set_value(pattern);
        return pattern;
    }
    if (previous_pattern.get_value() == nullptr) {
        msg("No previous expression");
        return nullptr;
    }
    return previous_pattern.get_value();
}

LINEPOS found(std::int32_t line, int column, long offset, bool wrapped) {
    if (wrapped && o_warn[0]) {
        msg("(wrapped)");
    }
    if (offset == NO_OFFSET) {
        return make_pos(line, column);
    }
    long target = line + offset;
    if (target < 1 || target > nlines) {
        msg("search offset too big");
        return 0;
    }
    // Set only for a search with an offset; a plain search leaves the flags alone.
    force_flags = OFFSET_FORCE_FLAGS;
    return make_pos(static_cast<std::int32_t>(target), 0);
}

LINEPOS not_found() {
    msg(o_wrapscan[0] ? "Not found" : "Hit bottom without finding RE");
    return 0;
}

int column_of(const char *at) {
    return static_cast<int>(at - ptext);
}

// The column of the last match in ptext that starts before limit, the first match being
// given; an empty match is stepped over so that the scan always moves on.
int last_match_before(LREGEXP *pattern, int limit) {
    // Each regexec overwrites the match held in pattern, so the best column is kept apart. For
    // "ab" in "ab ab ab" with limit 6, the scan sees 0, 3 and 6, and returns 3.
    int best = column_of(pattern->exec_startp(0));
    const char *end = pattern->exec_endp(0);
    const char *from = end;
    while (end > ptext && *from != '\0' && regexec(pattern, from, 0) &&
           column_of(pattern->exec_startp(0)) < limit) {
        best = column_of(pattern->exec_startp(0));
        end = pattern->exec_endp(0);
        from = end > pattern->exec_startp(0) ? end : end + 1;
        // After an empty match at the line's end, from points past the terminating NUL, so the
        // loop must stop before reading it.
        if (end == pattern->exec_startp(0) && *end == '\0') {
            break;
        }
    }
    return best;
}

}  // namespace

LINEPOS m_fsrch(LINEPOS pos, char *text) {
    forward = true;
    long offset = NO_OFFSET;
    LREGEXP *pattern = take_pattern(text, &offset);
    if (pattern == nullptr) {
        return 0;
    }
    std::int32_t begin = pos_line(pos);
    std::int32_t line = begin;
    pfetch(line);
    // Starting one past the cursor keeps a repeated search from finding the match it already
    // stands on.
    int column = pos_col(pos) + 1;
    if (column >= plen) {
        line++;
        column = 0;
    }
    LongCommand searching;
    for (bool wrapped = false;; line++, column = 0) {
        if (interrupted()) {
            return 0;
        }
        if (line > nlines) {
            if (!o_wrapscan[0] || wrapped) {
                return not_found();
            }
            wrapped = true;
            line = 1;
        }
        // The starting line is searched again, this time whole, to reach matches at or before the
        // cursor; only beyond it has the search gone full circle.
        if (wrapped && line > begin) {
            return not_found();
        }
        // Only whole lines go through the filter; the rest of the starting line goes straight to
        // the matcher.
        if (column == 0) {
            std::int32_t last = wrapped ? begin : nlines;
            std::int32_t possible = next_possible_line(pattern, line, last);
            if (possible == 0) {
                // The loop's own step then moves past last, to either the wrap or the end of the
                // search.
                line = last;
                continue;
            }
            line = possible;
        }
        pfetch(line);
        if (regexec(pattern, ptext + column, plen - column, column == 0)) {
            return found(line, column_of(pattern->exec_startp(0)), offset, wrapped);
        }
    }
}

LINEPOS m_bsrch(LINEPOS pos, char *text) {
    forward = false;
    long offset = NO_OFFSET;
    LREGEXP *pattern = take_pattern(text, &offset);
    if (pattern == nullptr) {
        return 0;
    }
    std::int32_t begin = pos_line(pos);
    // On the starting line a match must begin before the cursor. INT_MAX later lifts that limit
    // and marks a whole line, which may be filtered.
    int limit = pos_col(pos);
    LongCommand searching;
    for (std::int32_t line = begin, wrapped = 0;; line--, limit = INT_MAX) {
        if (interrupted()) {
            return 0;
        }
        if (line < 1) {
            if (!o_wrapscan[0] || wrapped) {
                return not_found();
            }
            wrapped = 1;
            line = nlines;
        }
        if (wrapped && line < begin) {
            return not_found();
        }
        if (limit == INT_MAX) {
            std::int32_t last = wrapped ? begin : 1;
            std::int32_t possible = next_possible_line(pattern, line, last);
            if (possible == 0) {
                line = last;
                continue;
            }
            line = possible;
        }
        pfetch(line);
        // The matcher reports the leftmost match, so if that one is not before limit, no other on
        // the line is.
        if (regexec(pattern, ptext, plen, 1) && column_of(pattern->exec_startp(0)) < limit) {
            return found(line, last_match_before(pattern, limit), offset, wrapped != 0);
        }
    }
}

LINEPOS m_nsrch(LINEPOS pos, long count, int key) {
    if (count == 0) {
        count = 1;
    }
    move(LINES - 1, 0);
    clrtoeol();
    // The searches below set forward themselves. Without restoring it, N after / would leave the
    // direction backward, and the next n would go the wrong way.
    bool remembered = forward;
    bool direction = key == 'N' ? !forward : forward;
    LINEPOS result = pos;
    for (long i = 0; i < count && result != 0; i++) {
        result = direction ? m_fsrch(result, nullptr) : m_bsrch(result, nullptr);
    }
    forward = remembered;
    return result;
}

LINEPOS m_wsrch(char *word, LINEPOS pos, long) {
    char line[WORD_SEARCH_SIZE];
    // The buffer fits exactly: 3 + 50 + 2 characters and the NUL make 56.
    std::snprintf(line, sizeof line, "/\\<%.50s\\>", word);
    move(LINES - 1, 0);
    qaddstr(line);
    clrtoeol();
    if (!o_pcbios[0]) {
        wrefresh();
    }
    // The word becomes the previous pattern and the direction forward, so n continues this search.
    return m_fsrch(pos, line);
}

std::int32_t next_possible_line(const REGEXP *pattern, std::int32_t line, std::int32_t last) {
    const std::vector<char> &prefix = pattern->literal_prefix();
    // Without a literal prefix nothing can be ruled out, and under ignorecase an exact comparison
    // could skip matching lines. The line is then returned untested for the caller to match.
    if (prefix.empty() || o_ignorecase[0]) {
        return line;
    }
    return find_line_holding(line, last, prefix.data(), prefix.size());
}

void move5_reset() {
    previous_pattern.set_value(nullptr);
    forward = true;
}

}  // namespace quill
