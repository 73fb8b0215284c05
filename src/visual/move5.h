// The pattern searches: / ? n N and ^A, and the /pattern/ and ?pattern? addresses of ex.
#pragma once

#include "ex/lquill.h"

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

// Forgets the previous pattern and direction (for tests and at exit).
void move5_reset();

}  // namespace quill
