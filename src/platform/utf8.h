// Characters of UTF-8 text: decoding, encoding and the properties the editor asks of a character
// (cells on the screen, word character, simple case mapping), taken from utf8proc.
#pragma once

#include <cstddef>
#include <string>

namespace quill {

// The encodings a text can be edited in: UTF-8, or every byte one character of code page 1252.
enum class TextEncoding : unsigned char { Utf8, Cp1252 };

// Set on the value utf8_decode gives for a byte that starts no valid sequence; the low 8 bits
// hold the byte.
constexpr char32_t kUtf8InvalidByte = 0x80000000;

// The bytes of the sequence lead starts when it is beyond ASCII (2 to 4); 0 for ASCII and for a
// byte that starts no sequence (a continuation byte, 0xC0, 0xC1, 0xF5 and above).
int utf8_multibyte_length(unsigned char lead);

// Pre: s < end. Bytes of the character at s: the length of the valid sequence starting there, or
// 1 for a byte that starts none (stray continuation bytes, overlong forms, surrogates, values
// past U+10FFFF, a sequence cut by end). Bytes are read in order and reading stops at the first
// one that does not continue the sequence, so for NUL-terminated text end may be s + 4.
int utf8_char_length(const char *s, const char *end);

// Pre: s < end (same reading rule as utf8_char_length). The code point at s, its byte count in
// *length (when length is not null); a byte b that starts no valid sequence gives
// kUtf8InvalidByte | b with length 1.
char32_t utf8_decode(const char *s, const char *end, int *length);

// Writes code (at most U+10FFFF, no surrogate) into out; returns the bytes written (1 to 4), 0 for
// a value that is no character.
int utf8_encode(char32_t code, char out[4]);

// Appends code to out in UTF-8; nothing for a value that is no character.
void append_utf8(std::string &out, char32_t code);

// The start of the character that ends at s[end] (end - 1 for a byte of no sequence): at most
// three continuation bytes back. Pre: s holds end bytes.
int utf8_start_before(const char *s, int end);

// Whether the n bytes at s are all valid UTF-8 sequences.
bool utf8_valid(const char *s, std::size_t n);

// Cells the character takes on a screen: 2 for East Asian Wide and Fullwidth, 0 for combining
// marks and other zero-width characters (they join the character before them), 4 for an invalid
// byte (shown as <e9>), 1 otherwise. Control characters (below 0x20, 0x7F to 0x9F) give 1: their
// form on the screen is the caller's rule.
int char_cells(char32_t code);

// Whether code joins the character before it (a combining mark or another zero-width character):
// it has no cell and no cursor stop of its own.
bool char_joins(char32_t code);

// Whether code is a word character: a letter, mark or digit of any script (Unicode L, M, N) or "_".
bool char_is_word(char32_t code);

// The class of a character for word movements: 0 blank (space, tab, other spaces), 1 other
// (punctuation, symbols), 2 word character, and a class of its own (3 and up) for the runs of
// CJK ideographs, hiragana, katakana and hangul, which make words of their own.
int char_word_class(char32_t code);

// The simple (one to one) case mappings; ß and other characters without one are unchanged.
char32_t char_upper(char32_t code);
char32_t char_lower(char32_t code);
bool char_is_upper(char32_t code);
bool char_is_lower(char32_t code);

}  // namespace quill
