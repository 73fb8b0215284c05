// The pattern searches: / ? n N and ^A, and the /pattern/ and ?pattern? addresses of ex.
#pragma once

#include <cstdint>

#include "ex/lquill.h"
#include "regex/regexp.h"

namespace quill {

constexpr long NO_OFFSET = 2000000001;  // line offset of a search that has none

// Search forward or backward from pos. text is null or empty (again, with the previous pattern
// and no offset) or a search line as typed: the delimiter, the pattern, optionally the closing
// delimiter and a line offset. It is changed. Returns the match, the offset line (column 0), or
// 0 after a message.
LINEPOS m_fsrch(LINEPOS pos, char *text);
LINEPOS m_bsrch(LINEPOS pos, char *text);

// n (in the last direction) and N (the other way), count times.
LINEPOS m_nsrch(LINEPOS pos, long count, int key);

// ^A: the next occurrence of word as a whole word; the count is ignored.
LINEPOS m_wsrch(char *word, LINEPOS pos, long count);

// The first line from line to last (the last one from line down to last when last < line)
// that can hold a match of the pattern under the option ignorecase: the lines that lack the
// literals every match begins with are skipped, the others are not tried. 0 when none can.
// Pre: line and last in 1..nlines.
std::int32_t next_possible_line(const REGEXP *pattern, std::int32_t line, std::int32_t last);

// Forgets the previous pattern and direction (for tests and at exit).
void move5_reset();

}  // namespace quill
