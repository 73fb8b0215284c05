/*
 * Decodes, encodes and checks UTF-8, and answers questions about single code points: width, word
 * class and case. decode_sequence is the strict core under utf8_decode, utf8_char_length and
 * utf8_valid. Where utf8_valid rejects a bad byte, utf8_decode passes it on as kUtf8InvalidByte
 * combined with the byte, one byte long, so text with errors can still be walked. The character
 * functions test for that mark before they hand a code to utf8proc, whose tables supply
 * categories, widths and case mappings.
 */
#include "platform/utf8.h"

#include <utf8proc.h>

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quill {

namespace {
constexpr char32_t LAST_CODE_POINT = 0x10FFFF;
constexpr char32_t SHARP_S = 0xDF;

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length a lead byte announces; 0 for a byte that cannot start a sequence.
int lead_length(unsigned char byte) {
    return byte < 0x80 ? 1 : utf8_multibyte_length(byte);
}

// The smallest code that needs this many bytes. Anything lower is an overlong form: E0 80 AF
// yields 0x2F, below 0x800, and is refused.
char32_t minimum_for(int length) {
    return length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
}

// Surrogates, 0xD800 to 0xDFFF, are no characters of their own and are not allowed in UTF-8.
bool is_valid_code(char32_t code) {
    return code <= LAST_CODE_POINT && (code < 0xD800 || code > 0xDFFF);
}

// Decodes the sequence at s; 0 when it is not valid.
int decode_sequence(const unsigned char *s, const unsigned char *end, char32_t *code) {
    // Reads s[0] without a check, so s must lie before end.
    int length = lead_length(s[0]);
    if (length <= 1) {
        *code = s[0];
        return length;
    }
    // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    char32_t value = s[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        // The bound is tested first, so a sequence cut off at end fails without a read beyond it.
        if (s + i >= end || !is_continuation(s[i])) {
            return 0;
        }
        value = value << 6 | (s[i] & 0x3F);
    }
    if (value < minimum_for(length) || !is_valid_code(value)) {
        return 0;
    }
    *code = value;
    return length;
}

utf8proc_category_t category(char32_t code) {
    // Invalid bytes and codes out of range count as unassigned, which makes them neither word
    // characters nor upper or lower case.
    if ((code & kUtf8InvalidByte) != 0 || code > LAST_CODE_POINT) {
        return UTF8PROC_CATEGORY_CN;
    }
    return utf8proc_category(static_cast<utf8proc_int32_t>(code));
}

bool is_control(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code < 0xA0);
}

struct ScriptRun {
    char32_t first;  // first code point of the range
    char32_t last;   // last code point of the range
    int word_class;  // the class its characters share
};

// Classes start at 3 because char_word_class uses 0 for blanks, 1 for other non-word characters
// and 2 for ordinary word characters. The ranges do not overlap, so their order does not affect
// the result.
constexpr ScriptRun script_runs[] = {
    {0x3040, 0x309F, 4},    // hiragana
    {0x30A0, 0x30FF, 5},    // katakana
    {0x3400, 0x4DBF, 3},    // CJK ideographs, extension A
    {0x4E00, 0x9FFF, 3},    // CJK unified ideographs
    {0xAC00, 0xD7A3, 6},    // hangul syllables
    {0xF900, 0xFAFF, 3},    // CJK compatibility ideographs
    {0x20000, 0x3FFFF, 3},  // CJK ideographs, supplementary planes
};
}  // namespace

// Gives 0 for ASCII too, which lead_length handles itself. C0 and C1 could only begin overlong
// forms, and F5 upwards would pass 0x10FFFF.
int utf8_multibyte_length(unsigned char lead) {
    if (lead < 0xC2) {
        return 0;
    }
    if (lead < 0xE0) {
        return 2;
    }
    if (lead < 0xF0) {
        return 3;
    }
    return lead < 0xF5 ? 4 : 0;
}

int utf8_char_length(const char *s, const char *end) {
    auto *bytes = reinterpret_cast<const unsigned char *>(s);
    if (bytes[0] < 0x80) {
        return 1;
    }
    char32_t code = 0;
    int length = decode_sequence(bytes, reinterpret_cast<const unsigned char *>(end), &code);
    // An invalid sequence counts as one byte, so a caller stepping by the result always advances.
    return length > 0 ? length : 1;
}

char32_t utf8_decode(const char *s, const char *end, int *length) {
    auto *bytes = reinterpret_cast<const unsigned char *>(s);
    char32_t code = bytes[0];
    int bytes_used = 1;
    if (code >= 0x80) {
        bytes_used = decode_sequence(bytes, reinterpret_cast<const unsigned char *>(end), &code);
        if (bytes_used == 0) {
            code = kUtf8InvalidByte | bytes[0];
            bytes_used = 1;
        }
    }
    if (length != nullptr) {
        *length = bytes_used;
    }
    return code;
}

int utf8_encode(char32_t code, char out[4]) {
    if (!is_valid_code(code)) {
        return 0;
    }
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    int length = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    static constexpr unsigned char lead[] = {0, 0, 0xC0, 0xE0, 0xF0};
    // Fills from the last byte backwards, six bits at a time. For 0xE9, out[1] becomes 0x80 | 0x29
    // = A9, the code shrinks to 3, and out[0] becomes C0 | 3 = C3.
    for (int i = length - 1; i > 0; --i) {
        out[i] = static_cast<char>(0x80 | (code & 0x3F));
        code >>= 6;
    }
    out[0] = static_cast<char>(lead[length] | code);
    return length;
}

void append_utf8(std::string &out, char32_t code) {
    char bytes[4];
    // A code that cannot be encoded has length 0, so nothing is appended.
    out.append(bytes, static_cast<std::size_t>(utf8_encode(code, bytes)));
}

int utf8_start_before(const char *s, int end) {
    int start = end - 1;
    // Also ends the search at the start of the text: an end of 1 gives 0, and an end of 0 gives
    // -1.
    if (start <= 0 || static_cast<unsigned char>(s[start]) < 0x80) {
        return start;
    }
    while (start > 0 && end - start < 4 && is_continuation(static_cast<unsigned char>(s[start]))) {
        start--;
    }
    // The start found counts only if its character ends exactly at end. With 'a' C3 A9 and end 3
    // the walk stops at 1, and 1 + 2 = 3 fits. With 'a' A9 and end 2 it stops at 0, whose length 1
    // misses, so the stray byte at 1 is its own character.
    return start + utf8_char_length(s + start, s + end) == end ? start : end - 1;
}

// Whether none of the 64 bytes at p is beyond ASCII.
bool ascii_block(const unsigned char *p) {
#if defined(__SSE2__)
    __m128i any =
        _mm_or_si128(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16))),
                     _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 32)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 48))));
    // A byte beyond ASCII has its top bit set, and OR keeps that bit, so one test covers the four
    // vectors.
    return _mm_movemask_epi8(any) == 0;
#else
    unsigned long long words[8];
    // memcpy because p need not be aligned for a long long.
    std::memcpy(words, p, sizeof words);
    return ((words[0] | words[1] | words[2] | words[3] | words[4] | words[5] | words[6] |
             words[7]) &
            0x8080808080808080ULL) == 0;
#endif
}

bool utf8_valid(const char *s, std::size_t n) {
    auto *bytes = reinterpret_cast<const unsigned char *>(s);
    const unsigned char *end = bytes + n;
    while (end - bytes >= 64 && ascii_block(bytes)) {
        bytes += 64;
    }
    while (bytes < end) {
        // After a multibyte character the long strides are tried again: 64 bytes, then 8, then
        // one. Each is taken only if that much text is left. Empty text is valid.
        if (end - bytes >= 64 && ascii_block(bytes)) {
            bytes += 64;
            continue;
        }
        if (end - bytes >= 8) {
            unsigned long long word;
            std::memcpy(&word, bytes, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                bytes += 8;
                continue;
            }
        }
        if (*bytes < 0x80) {
            ++bytes;
            continue;
        }
        char32_t code = 0;
        int length = decode_sequence(bytes, end, &code);
        if (length == 0) {
            return false;
        }
        bytes += length;
    }
    return true;
}

int char_cells(char32_t code) {
    if (code < 0x7F && code >= 0x20) {
        return 1;
    }
    // An invalid byte takes four cells, while control characters and codes out of range take one;
    // neither is looked up in utf8proc.
    if ((code & kUtf8InvalidByte) != 0) {
        return 4;
    }
    if (is_control(code) || code > LAST_CODE_POINT) {
        return 1;
    }
    return utf8proc_charwidth(static_cast<utf8proc_int32_t>(code));
}

bool char_joins(char32_t code) {
    // Zero-width characters below 0x300 do not join; from there on, the width decides, as with the
    // combining acute U+0301.
    return code >= 0x300 && char_cells(code) == 0;
}

bool char_is_word(char32_t code) {
    if (code < 0x80) {
        return (code >= '0' && code <= '9') || (code >= 'a' && code <= 'z') ||
               (code >= 'A' && code <= 'Z') || code == '_';
    }
    switch (category(code)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    // Marks count as word characters, so a letter followed by a combining accent does not split
    // its word.
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
        return true;
    default:
        return false;
    }
}

int char_word_class(char32_t code) {
    if (code == ' ' || code == '\t') {
        return 0;
    }
    if (code < 0x80) {
        return char_is_word(code) ? 2 : 1;
    }
    // Unicode spaces such as U+00A0 and U+3000 are blanks like space and tab.
    if (category(code) == UTF8PROC_CATEGORY_ZS) {
        return 0;
    }
    // Must come before char_is_word: kana, ideographs and hangul are letters and would otherwise
    // all fall into class 2. A Latin letter next to an ideograph thus gives classes 2 and 3.
    for (const ScriptRun &run : script_runs) {
        if (code >= run.first && code <= run.last) {
            return run.word_class;
        }
    }
    return char_is_word(code) ? 2 : 1;
}

char32_t char_upper(char32_t code) {
    if (code < 0x80) {
        return code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
    }
    // Sharp s keeps its form and is not passed to utf8proc; char_lower needs no such exception.
    if (code == SHARP_S || (code & kUtf8InvalidByte) != 0 || code > LAST_CODE_POINT) {
        return code;
    }
    return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(code)));
}

char32_t char_lower(char32_t code) {
    if (code < 0x80) {
        return code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code;
    }
    if ((code & kUtf8InvalidByte) != 0 || code > LAST_CODE_POINT) {
        return code;
    }
    return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(code)));
}

bool char_is_upper(char32_t code) {
    utf8proc_category_t kind = category(code);
    // Titlecase letters such as U+01C5 count as upper case. Characters without case are neither
    // upper nor lower.
    return kind == UTF8PROC_CATEGORY_LU || kind == UTF8PROC_CATEGORY_LT;
}

bool char_is_lower(char32_t code) {
    return category(code) == UTF8PROC_CATEGORY_LL;
}

}  // namespace quill
