// The three line-edit primitives: every change of the text goes through them.
#pragma once

#include <cstdint>
#include <functional>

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

// Gives the new start of a line: writes it into out (room for a line) and the number of bytes
// of the line's start it replaces into *replaced, and returns its length; -1 leaves the line as
// it is. text holds the line's `length` bytes (no newline, not NUL-terminated).
using LineStartEdit =
    std::function<int(std::int32_t line, const char *text, int length, char *out, int *replaced)>;
// Pre: a change is open. Replaces the start of each line first..last as edit gives it, with the
// same effects on the text, the marks and the redraw as change() of each start in turn (add()
// where nothing is replaced, del() where the new start is empty), block by block.
void change_line_starts(std::int32_t first, std::int32_t last, const LineStartEdit &edit);

}  // namespace quill
