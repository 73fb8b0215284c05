// Reading lines: the only way to get text out of the store.
#pragma once

#include <cstddef>
#include <cstdint>

#include "buffer/blk.h"

namespace quill {

extern char *ptext;         // text of the line last fetched by pfetch
extern int plen;            // its length
extern std::int32_t pline;  // its number

char *fetchline(std::int32_t line);  // 1 <= line <= nlines; static NUL-terminated copy
void pfetch(std::int32_t line);

// The first line from `from` to `to` whose text holds the `length` bytes of needle (no newline
// among them), or 0 when none does; the last such line when searching backward (from >= to).
// Pre: from and to in 1..nlines, length > 0. The blocks are searched where they are, and the
// next fetchline of the line found starts where it begins.
std::int32_t find_line_holding(std::int32_t from, std::int32_t to, const char *needle,
                               std::size_t length);

// Forgets the remembered position of fetchline and the line of pfetch (the cache was emptied).
void fetchline_reset();
// Pre: text points into the cached buffer of logical block `block`, at the start of line `line`
// (a line of that block), as it is now. Lets the next fetchline of that line start there.
void fetchline_hint(int block, std::int32_t line, const char *text);
// Where line starts in the cached buffer block, when fetchline learnt it while changes had the
// value seen; null otherwise. Pre: the text has not changed since changes had that value.
const char *fetchline_known(const BLK *block, std::int32_t line, std::int32_t seen);

}  // namespace quill
