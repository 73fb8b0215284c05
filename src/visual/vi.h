// The visual command loop.
#pragma once

#include "ex/lquill.h"

#include <cstdint>

namespace quill {

extern int doingdot;    // 1 while the current command is a replay by the dot command, else 0
extern LINEPOS V_from;  // start of the visible selection; 0 when none
extern std::uint16_t force_flags;  // movement flags a handler adds for the current command only
extern int win_Z_key;      // 1 right after a Z key was read; cleared at the start of every command
extern int win_in_ctrl_v;  // 1 while the key after a ^V is read as a command's extra key
extern int win_in_ex_or_srch;  // 1 while a : / ? line is being read and run

// Runs visual mode until mode changes.
void vi();

// A static copy (132 bytes) of the alphanumeric word that covers pos, or null when the character
// at pos is not a letter or digit.
char *get_cursor_word(LINEPOS pos);

}  // namespace quill
