// The visual command loop.
#pragma once

#include "ex/lquill.h"

#include <cstdint>

namespace quill {

extern int doingdot;    // 1 while the current command is a replay by the dot command, else 0
extern LINEPOS V_from;  // start of the visible selection; 0 when none
extern bool V_linemd;   // the visible selection is line-wise (started by V)
extern std::uint16_t force_flags;  // movement flags a handler adds for the current command only

// Runs visual mode until mode changes.
void vi();

// A static copy (132 bytes) of the alphanumeric word that covers pos, or null when the character
// at pos is not a letter or digit.
char *get_cursor_word(LINEPOS pos);

}  // namespace quill
