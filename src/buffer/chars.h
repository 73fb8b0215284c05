// The characters of the text being edited: its encoding and the steps from one character to the
// next. In UTF-8 text a character is one valid sequence (a byte that starts none is a character
// of its own) and a combining mark joins the character before it; in cp1252 text every byte is a
// character. A cursor stop is a character with the marks that join it.
#pragma once

#include "platform/utf8.h"

namespace quill {

extern TextEncoding text_encoding;  // how the text being edited is read; chosen at each load

// Puts text_encoding back to Cp1252 (every byte a character).
void chars_reset();

inline bool text_is_utf8() {
    return text_encoding == TextEncoding::Utf8;
}

// Pre for the steps: line is NUL-terminated and idx lies within it (0 to its length).
// The next cursor stop after the one at idx; idx itself at the end of the line.
int char_next(const char *line, int idx);
// The cursor stop before idx; 0 at 0.
int char_prev(const char *line, int idx);
// The start of the cursor stop that holds the byte at idx (idx when a stop starts there).
int char_snap(const char *line, int idx);
// The column count cursor stops after idx, stopping at the end of the line.
int chars_forward(const char *line, int idx, long count);
// The column count cursor stops before idx; -1 when fewer stops come before it.
int chars_back(const char *line, int idx, long count);
// The cursor stops from `from` up to `to` (columns of one line, from <= to).
int chars_between(const char *line, int from, int to);
// Bytes of the one character (code point, without the marks after it) at idx; 0 at the end.
int char_bytes(const char *line, int idx);

// The character at idx as a code point, its bytes in *length (when not null). A byte that is no
// character of the text gives kUtf8InvalidByte | byte: in UTF-8 text a byte that starts no valid
// sequence, in cp1252 text one of the five bytes the code page leaves unassigned. At the end of
// the line: 0 with length 0.
char32_t text_char(const char *line, int idx, int *length);

// Writes into out the bytes that hold code in the text and returns their count; 0 when the text
// cannot hold it (a character outside code page 1252 in cp1252 text).
int text_store(char32_t code, char out[4]);
// The message for a character text_store refuses.
inline constexpr const char *TEXT_CANNOT_HOLD = "That character can't be stored in a cp1252 text";

// The word class (see char_word_class) of the character at idx: in cp1252 text 0 blank, 1 the
// letters and digits, 2 other; in UTF-8 text char_word_class.
int text_word_class(const char *line, int idx);

}  // namespace quill
