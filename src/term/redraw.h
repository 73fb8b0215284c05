// The incremental screen redraw: text changes only record which lines changed.
#pragma once

#include "ex/lquill.h"

namespace quill {

extern std::int32_t topline;  // the text line shown on screen row 0 (at least 1)
extern std::int16_t leftcol;  // the first text column shown (horizontal scroll)

// Lines from..old_end of the old text became from..new_end; the screen follows at the next redraw.
void redrawrange(std::int32_t from, std::int32_t old_end, std::int32_t new_end);

// Brings the screen up to date with the cursor at pos (0: mark the whole screen for redrawing).
void redraw(LINEPOS pos, bool inputting);

// Screen column of pos on its line, whose text is given (inputting: the input-mode rule for tabs).
int idx2col(LINEPOS pos, const char *text, int inputting);

}  // namespace quill
