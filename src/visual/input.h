// Input mode: the text typed for i, a, o, c, s, R and their relatives.
#pragma once

#include "ex/lquill.h"

namespace quill {

extern LINEPOS input_end;  // where the last input stopped, before the cursor stepped back

// Replaces the text from `from` up to `to` (exclusive; equal for pure insertion) with what is
// typed until Escape, in the key context given (KC_INPUT inserts, KC_REPLACE overtypes). The
// indent source for o and O is -1 (the line above), 1 (the line below) or 0. The replaced text
// is cut into the current cut buffer, and what was typed into the buffer . (under doingdot that
// text is put in again instead of reading keys). All of it is one undoable change: the caller's
// when one is open (the caller closes it), otherwise one that the first change opens and the
// input closes, so an input that changes nothing keeps the undo of the change before it. Returns
// the final cursor position: one left of where typing stopped, unless in column 0.
LINEPOS input(LINEPOS from, LINEPOS to, int context, int indent_source);

extern int win_in_ctrl_o;  // 1 while the key after ^O is read in input mode

// An input is open: from its start until it ends (its keys, and the key after ^O, ^V or ^Z).
bool input_active();

// Ends the open input at once as Escape would (the pending old text deleted, the typed text cut
// into the buffer .), and closes every open change, so that the text holds every character
// typed; the screen is left as it is. For the fatal path, when the program ends during an input.
void input_end_now();

void input_reset();  // back to the state of a freshly started editor (for tests)

}  // namespace quill
