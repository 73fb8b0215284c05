/*
 * Converts between code page 1252 bytes and Unicode, using a table for bytes 0x80 to 0x9F and
 * equal values elsewhere.
 */
#include "platform/cp1252.h"

namespace quill {

namespace {

// Bytes 0x80 to 0x9F; 0 where the code page assigns nothing.
constexpr char32_t high_controls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

char32_t cp1252_to_unicode(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? high_controls[byte - 0x80] : byte;
}

int unicode_to_cp1252(char32_t code) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
        return static_cast<int>(code);
    }
    // U+20AC is found at index 0 and gives 0x80. The code points 0x80 to 0x9F themselves are not
    // in the table and end at -1.
    for (int i = 0; i < 32; i++) {
        if (high_controls[i] != 0 && high_controls[i] == code) {
            return 0x80 + i;
        }
    }
    return -1;
}

}  // namespace quill
