// The 8-bit character set of the display font (the ANSI code page 1252) and its Unicode form,
// for backends that show cells on a Unicode device.
#pragma once

#include <string>

namespace quill {

// The Unicode code point of byte; bytes 0x80..0x9F that the code page leaves undefined map to
// themselves (C1 controls), which a backend should show as it shows other controls.
char32_t cp1252_to_unicode(unsigned char byte);

// Appends code point in UTF-8 to out.
void append_utf8(std::string &out, char32_t code_point);

}  // namespace quill
