// The incremental screen redraw: text changes only record which lines changed; before each key
// read the screen is brought up to date, shifting rows where lines came or went and rewriting
// only the changed columns of the line being edited. All drawing goes through the curses layer.
#pragma once

#include <cstdint>

#include "ex/lquill.h"

namespace quill {

constexpr std::int32_t NO_LINE = 2000000001;  // stands for no line, or every line after

extern std::int32_t topline;  // the text line shown on screen row 0 (at least 1)
extern std::int16_t leftcol;  // the first text column shown (horizontal scroll)
extern std::int16_t physrow;  // screen row of the position last converted by mark2phys
extern std::int16_t physcol;  // its screen column (line number included)

// Lines from..old_end of the old text became from..new_end; the screen follows at the next redraw.
void redrawrange(std::int32_t from, std::int32_t old_end, std::int32_t new_end);

// A page key is about to move the top line: everything is to be redrawn, but while nothing
// else is recorded before that redraw, the rows that will still show lines are scrolled
// into place rather than repainted.
void redraw_page();

// Brings the screen up to date with the cursor at pos (0: mark the whole screen for redrawing).
// inputting: input or replace mode, where the cursor stands on the first column of a tab.
void redraw(LINEPOS pos, bool inputting);

// Screen column of pos on its line, whose text is given, before leftcol and the line number
// (inputting: the input-mode rule for tabs).
int idx2col(LINEPOS pos, const char *text, int inputting);

// As idx2col, then scrolls sideways until the column shows; sets physrow and physcol and
// returns physcol.
int mark2phys(LINEPOS pos, const char *text, int inputting);

// Screen width (cells) of the character at text[index] when it starts at screen column column;
// *length becomes the bytes it takes with the combining marks that join it (3 for a font change
// under charattr, which takes no width). In UTF-8 text a wide character takes 2, a byte of no
// character 4 (shown as <e9>). Pre: text[index] is not NUL.
int char_columns(const char *text, int index, int column, int *length);

// Text columns of a screen row (fewer with number on), at most the line image's 256.
int text_columns();

// The terminal changed size: in visual mode the screen is drawn afresh now, or, while a line is
// being read on the bottom row, by the next redraw with a position.
void redraw_after_resize();

// Back to a fresh window state (for tests).
void redraw_reset();

}  // namespace quill
