// The three line-edit primitives: every change of the text goes through them.
#pragma once

#include <cstdint>

#include "ex/lquill.h"

namespace quill {

extern std::int32_t rptlines;  // whole lines affected by the last primitive
extern const char *rptlabel;   // "added", "deleted", "changed" or "written"

// Told of every deletion and insertion before the text moves, so that line numbers can follow
// their text (the global command's walk); null when nobody listens.
extern void (*del_listener)(LINEPOS from, LINEPOS to);
extern void (*add_listener)(LINEPOS at, std::int32_t newlines);

void del(LINEPOS from, LINEPOS to);
void add(LINEPOS at, const char *text);
void change(LINEPOS from, LINEPOS to, const char *text);
// Replaces lines first..last with one line of text (no newline of its own; it may hold
// newlines that split it): the same as adding a newline and the text at the end of last, then
// deleting the lines first..last, but done in place when the lines' block has room.
void change_lines(std::int32_t first, std::int32_t last, const char *text);

}  // namespace quill
