// The Windows ANSI code page 1252, in which a cell's 8-bit character is shown, against Unicode.
#pragma once

#include "platform/utf8.h"  // append_utf8, for the characters it gives

namespace quill {

// The Unicode character shown for byte (0 to 255): bytes 0x80 to 0x9F as the code page's
// characters (0 for its five unassigned ones), the others as the same code point.
char32_t cp1252_to_unicode(unsigned char byte);

// The byte of the code page for a Unicode character; -1 when it has none.
int unicode_to_cp1252(char32_t code);

}  // namespace quill
