// Cursor movements over the structure of the text: words, sentences, paragraphs and sections,
// the learn buffer keys [x and ]x, and matching brackets.
#pragma once

#include "ex/lquill.h"

namespace quill {

// w and W: the start of the count-th next word (W: words are runs of non-blanks). With an
// operator the result is one position earlier; cw on blanks stays.
LINEPOS m_fword(LINEPOS pos, long count, int key, int op);

// b and B: the start of the count-th previous word; 0 before line 1.
LINEPOS m_bword(LINEPOS pos, long count, int key);

// e and E: the last character of the count-th next word; 0 after the last line.
LINEPOS m_eword(LINEPOS pos, long count, int key);

// ( and ): the start of the count-th sentence back or forward, within the paragraph.
LINEPOS m_sentence(LINEPOS pos, long count, int key);

// { and }: paragraphs; [[, ]], < and >: sections; [x and ]x with a letter: start and stop
// learning into cut buffer x (the cursor stays). Reads the key after [ or ].
LINEPOS m_paragraph(LINEPOS pos, long count, int key);

// %: with a count, that percentage of the file; else the partner of the first bracket from pos.
LINEPOS m_match(LINEPOS pos, long count);

}  // namespace quill
