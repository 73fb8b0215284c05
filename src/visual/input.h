// Input mode: the text typed for i, a, o, c, s, R and their relatives.
#pragma once

#include "ex/lquill.h"

namespace quill {

extern int win_in_ctrl_o;  // 1 while input mode reads the visual command after ^O

// Replaces the text from `from` up to `to` (exclusive; equal for pure insertion) with what is
// typed until Escape, in the key context given (KC_INPUT inserts, KC_REPLACE overtypes). The
// indent source for o and O is -1 (the line above), 1 (the line below) or 0. Pre: the caller has
// opened an undoable change. Returns the final cursor position.
LINEPOS input(LINEPOS from, LINEPOS to, int context, int indent_source);

}  // namespace quill
