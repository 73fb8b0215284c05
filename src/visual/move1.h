// Cursor movements by lines and to marks.
#pragma once

#include "ex/lquill.h"

namespace quill {

// Count lines up (^P - k) or down (other keys; _ goes count - 1 down); G goes to line count
// (0: the last line). The column stays. 0 when the result is outside the text.
LINEPOS m_updnto(LINEPOS pos, long count, int key);

// ' and backquote: the previous-context mark (line 1 when unset); a-z: that mark ("mark '%c is
// unset" when it is not set). 0 for any other character.
LINEPOS m_tomark(LINEPOS pos, long count, int key);

}  // namespace quill
