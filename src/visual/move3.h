// Finding a character in the line: f F t T and their repeats ; and ,.
#pragma once

#include "ex/lquill.h"

namespace quill {

using FindCharMove = LINEPOS (*)(LINEPOS pos, long count, int ch);  // f, F, t or T

extern FindCharMove lastfch_fn;   // the movement f, F, t or T used last; null when none
extern FindCharMove lastfch_rev;  // the same movement in the opposite direction
extern int lastfch_char;          // the character it looked for

// f: the count-th next ch in the line; F: the count-th previous one; t and T stop one short.
LINEPOS m_fch(LINEPOS pos, long count, int ch);
LINEPOS m__Fch(LINEPOS pos, long count, int ch);
LINEPOS m_tch(LINEPOS pos, long count, int ch);
LINEPOS m__Tch(LINEPOS pos, long count, int ch);

// ; repeats the last f F t T, , repeats it the other way.
LINEPOS m__ch(LINEPOS pos, long count, int key);

// Forgets the last f F t T (for tests).
void move3_reset();

}  // namespace quill
