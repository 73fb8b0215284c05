// Cursor movements by lines, to marks and within the line.
#pragma once

#include "ex/lquill.h"

namespace quill {

// Count lines up (^P - k) or down (other keys; _ goes count - 1 down); G goes to line count
// (0: the last line). The column stays. 0 when the result is outside the text.
LINEPOS m_updnto(LINEPOS pos, long count, int key);

// ' and backquote: the previous-context mark (line 1 when unset); a-z: that mark ("mark '%c is
// unset" when it is not set). 0 for any other character.
LINEPOS m_tomark(LINEPOS pos, long count, int key);

// space and l: count characters right (one fewer when an operator is pending); 0 past the line.
LINEPOS m_right(LINEPOS pos, long count, int key, int op);

// ^H and h: count characters left; 0 when that passes column 0.
LINEPOS m_left(LINEPOS pos, long count);

// | goes to screen column count (1 when 0); ^X to leftcol + count (0: the option columns).
// Column 2047 when the line is shorter.
LINEPOS m_tocol(LINEPOS pos, long count, int key);

// ^: the first non-blank character of the line. The count is ignored.
LINEPOS m_front(LINEPOS pos, long count);

// $: the end of the line (column 2047). The count is ignored.
LINEPOS m_rear(LINEPOS pos, long count);

}  // namespace quill
