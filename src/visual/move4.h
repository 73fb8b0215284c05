// Movements by the screen: H M L ^_, z, and the scrolling keys ^B ^D ^E ^F ^U ^Y.
#pragma once

#include "ex/lquill.h"

namespace quill {

// H and ^_: row count from the top; L: row count from the bottom; M: the middle row.
LINEPOS m_row(LINEPOS pos, long count, int key);

// z: puts line count (0: the cursor's line) at the top (Return +), bottom (-) or middle (. z)
// of the screen; digits before that key set the option window.
LINEPOS m_z(LINEPOS pos, long count, int key);

// ^B ^F by screens, ^D ^U by the option scroll, ^E ^Y by lines; scrolls the screen.
LINEPOS m_scroll(LINEPOS pos, long count, int key);

}  // namespace quill
