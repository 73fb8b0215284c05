// The cursor moves of the character window's mouse and scroll bar, and the scroll bar's range
// over the text's lines.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

namespace quill {

constexpr std::int32_t SCROLL_RANGE = 32767;  // the largest position of the 16-bit scroll bar

// Moves the editor's cursor to the cell at a point of the character window (mouse), or by rows
// screen rows (scroll-bar arrows); only while a visual command, input or replace key is read or
// a selection is shown.
void win_jump_cursor(POINT point);
void win_scroll_cursor(int rows);
// Scrolls the text by lines (negative: back toward the start) as the mouse wheel does, the
// cursor kept on the screen: in visual command mode it moves with the edge it would pass; while
// typing it never moves, so the view goes only as far as the insertion point stays in sight.
void win_scroll_view(int lines);
// The scroll bar's 16-bit range stands for every line: the box's position for a line, and the
// line for a position the box was released at (1..32767; lines of a longer text are spread).
int scroll_bar_position(std::int32_t line);
std::int32_t scroll_bar_line(int position);

}  // namespace quill
