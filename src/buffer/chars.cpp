/*
 * Finds the cursor stops of a line and converts between the bytes at a column and code points. The
 * functions consult the shared text_encoding on every call: cp1252 text takes plain byte
 * arithmetic, UTF-8 text goes through the platform decoder. There char_next and char_prev do the
 * stepping, and the snapping, counting and multi-step functions build on them. A column worked out
 * under one encoding need not be a stop under another.
 */
#include "buffer/chars.h"

#include <cstring>

#include "platform/cp1252.h"

namespace quill {

TextEncoding text_encoding = TextEncoding::Cp1252;

namespace {
// The first byte of a sequence whose character may join the one before (U+0300 and up).
constexpr unsigned char FIRST_JOINING_LEAD = 0xCC;

// Plain char may be signed, so tests such as >= 0x80 need the unsigned value.
unsigned char byte_at(const char *line, int idx) {
    return static_cast<unsigned char>(line[idx]);
}

bool joins_at(const char *line, int idx) {
    // Cheap way out: ASCII, continuation bytes and leads below 0xCC are never decoded.
    if (byte_at(line, idx) < FIRST_JOINING_LEAD) {
        return false;
    }
    return char_joins(utf8_decode(line + idx, line + idx + 4, nullptr));
}

}  // namespace

void chars_reset() {
    text_encoding = TextEncoding::Cp1252;
}

int char_next(const char *line, int idx) {
    if (line[idx] == '\0') {
        return idx;
    }
    if (!text_is_utf8()) {
        return idx + 1;
    }
    idx += utf8_char_length(line + idx, line + idx + 4);
    // Marks can stack, so all that follow are taken into the same stop.
    while (joins_at(line, idx)) {
        idx += utf8_char_length(line + idx, line + idx + 4);
    }
    return idx;
}

int char_prev(const char *line, int idx) {
    if (idx <= 0) {
        return 0;
    }
    if (!text_is_utf8()) {
        return idx - 1;
    }
    int start = utf8_start_before(line, idx);
    // Landing on a mark means the stop began earlier; at column 0 a mark has nothing to join and
    // is a stop itself.
    while (start > 0 && joins_at(line, start)) {
        start = utf8_start_before(line, start);
    }
    return start;
}

int char_snap(const char *line, int idx) {
    if (!text_is_utf8() || idx <= 0 || (byte_at(line, idx) < 0x80 && byte_at(line, idx) != 0)) {
        return idx;
    }
    // Walk back to a byte that surely starts a code point, then forward by stops.
    int start = idx;
    // Stray continuation bytes can carry this too far back, which the forward loop below makes up
    // for.
    for (int back = 0; back < 4 && start > 0 && (byte_at(line, start) & 0xC0) == 0x80; ++back) {
        --start;
    }
    while (start > 0 && joins_at(line, start)) {
        start = utf8_start_before(line, start);
    }
    int stop = start;
    while (true) {
        int next = char_next(line, stop);
        // For e, 0xCC, 0x81 and idx 2, start goes 2, 1, 0 and next is 3, so the stop is 0. At the
        // NUL next equals stop, which ends the loop.
        if (next > idx || next == stop) {
            return stop;
        }
        stop = next;
    }
}

int chars_forward(const char *line, int idx, long count) {
    if (!text_is_utf8()) {
        int length = static_cast<int>(std::strlen(line));
        // Comparing with the bytes left, before narrowing count, keeps a huge count from
        // overflowing int.
        return count >= length - idx ? length : idx + static_cast<int>(count);
    }
    for (; count > 0 && line[idx] != '\0'; count--) {
        idx = char_next(line, idx);
    }
    return idx;
}

int chars_back(const char *line, int idx, long count) {
    if (!text_is_utf8()) {
        return count > idx ? -1 : idx - static_cast<int>(count);
    }
    for (; count > 0 && idx > 0; count--) {
        idx = char_prev(line, idx);
    }
    // A count left over means column 0 came first.
    return count == 0 ? idx : -1;
}

int chars_between(const char *line, int from, int to) {
    if (!text_is_utf8()) {
        return to - from;
    }
    int stops = 0;
    // A stop that begins before to counts whole, even when to lies inside it.
    for (; from < to && line[from] != '\0'; from = char_next(line, from)) {
        stops++;
    }
    return stops;
}

int char_bytes(const char *line, int idx) {
    if (line[idx] == '\0') {
        return 0;
    }
    return text_is_utf8() ? utf8_char_length(line + idx, line + idx + 4) : 1;
}

char32_t text_char(const char *line, int idx, int *length) {
    unsigned char byte = byte_at(line, idx);
    int bytes = byte == 0 ? 0 : 1;
    char32_t code = byte;
    if (byte >= 0x80) {
        if (text_is_utf8()) {
            code = utf8_decode(line + idx, line + idx + 4, &bytes);
        } else {
            code = cp1252_to_unicode(byte);
            if (code == 0) {
                // The flag keeps the raw byte in the low bits, so text_store can write it back
                // unchanged.
                code = kUtf8InvalidByte | byte;
            }
        }
    }
    if (length != nullptr) {
        *length = bytes;
    }
    return code;
}

int text_store(char32_t code, char out[4]) {
    // Tested before the encoding, since a flagged code is a raw byte and not a character to
    // encode.
    if ((code & kUtf8InvalidByte) != 0) {
        out[0] = static_cast<char>(code & 0xFF);
        return 1;
    }
    if (text_is_utf8()) {
        return utf8_encode(code, out);
    }
    int byte = code < 0x80 ? static_cast<int>(code) : unicode_to_cp1252(code);
    if (byte < 0) {
        return 0;
    }
    out[0] = static_cast<char>(byte);
    return 1;
}

int text_word_class(const char *line, int idx) {
    unsigned char byte = byte_at(line, idx);
    if (byte < 0x80 || !text_is_utf8()) {
        if (byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\v' ||
            byte == '\f' || byte == '\0') {
            return 0;
        }
        // The underscore is a word character only in UTF-8 text; in cp1252 text it gives 1, as do
        // bytes from 0x80 up.
        bool word = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                    (byte >= 'a' && byte <= 'z') || (byte == '_' && text_is_utf8());
        return word ? 2 : 1;
    }
    return char_word_class(text_char(line, idx, nullptr));
}

}  // namespace quill
