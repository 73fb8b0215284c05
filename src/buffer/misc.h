// Reading lines: the only way to get text out of the store.
#pragma once

#include <cstdint>

namespace quill {

extern char *ptext;         // text of the line last fetched by pfetch
extern int plen;            // its length
extern std::int32_t pline;  // its number

char *fetchline(std::int32_t line);  // 1 <= line <= nlines; static NUL-terminated copy
void pfetch(std::int32_t line);

// Forgets the remembered position of fetchline and the line of pfetch (the cache was emptied).
void fetchline_reset();

}  // namespace quill
