/*
 * Turns text lines into printable output through four virtual operations that do nothing here.
 * print_file stores the settings in members, then sends its lines through print_line, which hands
 * each piece to print_byte or print_utf8. Those helpers take the current column and return the new
 * one, and print_line wraps by it. The UTF-8 helpers leave the text pointer on the last byte they
 * used, so that the loop's own step reaches the next character.
 */
#include "ex/bprint.h"

#include <cstdio>

#include "buffer/chars.h"
#include "buffer/misc.h"

namespace quill {

namespace {
constexpr int NUMBER_COLUMNS = 8;   // "%6ld  " before each line in number mode
constexpr int DEFAULT_TABSTOP = 8;  // used when the caller's tab stop is not a positive number
}  // namespace

void BPRINT::print_char(char) {}
void BPRINT::print_string(const char *) {}
void BPRINT::print_newline() {}
void BPRINT::print_tab() {}

void BPRINT::print_file(std::int32_t first, std::int32_t last, int list_mode, int number_lines,
                        int tabstop, int nowrap, int columns) {
    list = list_mode;
    number = number_lines;
    width = columns;
    for (std::int32_t line = first; line <= last; ++line) {
        print_line(line, fetchline(line), tabstop, nowrap);
    }
}

void BPRINT::print_line(std::int32_t line, const char *text, int tabstop, int nowrap) {
    if (tabstop < 1) {
        tabstop = DEFAULT_TABSTOP;
    }
    int column = 0;
    if (number) {
        char shown[24];
        std::snprintf(shown, sizeof shown, "%6ld  ", static_cast<long>(line));
        print_string(shown);
        column = NUMBER_COLUMNS;
    }
    for (const char *at = text; *at != '\0'; ++at) {
        if (text_is_utf8() && static_cast<unsigned char>(*at) >= 0x80) {
            column = print_utf8(at, column, nowrap);
        } else {
            column = print_byte(static_cast<unsigned char>(*at), column, tabstop);
        }
        // Joining marks go out before the wrap test below, which could otherwise part them from
        // their character.
        if (text_is_utf8()) {
            print_joining(at);
        }
        // The overshoot is kept, not cleared: column 81 at width 80 carries on as 1.
        if (!nowrap && column >= width) {
            print_newline();
            column -= width;
        }
    }
    if (list) {
        print_char('$');
    }
    print_newline();
}

int BPRINT::print_utf8(const char *&at, int column, int nowrap) {
    int length = 1;
    char32_t code = utf8_decode(at, at + 4, &length);
    bool invalid = (code & kUtf8InvalidByte) != 0;
    int cells = invalid ? (list ? 4 : 1) : char_cells(code);
    // A character that would cross the width goes whole to the next output line.
    if (!nowrap && column > 0 && column + cells > width) {
        print_newline();
        column = 0;
    }
    // The pointer stays on the bad byte here; the loop in print_line steps past it.
    if (invalid && list) {
        char shown[8];
        std::snprintf(shown, sizeof shown, "<%02x>", static_cast<unsigned>(code & 0xFF));
        print_string(shown);
        return column + cells;
    }
    for (int i = 0; i < length; i++) {
        print_char(at[i]);
    }
    at += length - 1;
    return column + cells;
}

void BPRINT::print_joining(const char *&at) {
    while (static_cast<unsigned char>(at[1]) >= 0x80) {
        int length = 1;
        char32_t code = utf8_decode(at + 1, at + 5, &length);
        if ((code & kUtf8InvalidByte) != 0 || !char_joins(code)) {
            return;
        }
        for (int i = 1; i <= length; i++) {
            print_char(at[i]);
        }
        at += length;
    }
}

int BPRINT::print_byte(unsigned char c, int column, int tabstop) {
    if (c == '\t' && (list || expand_tabs)) {
        // Prints at least one blank, then up to the next stop: with tabstop 8, column 5 goes to 8
        // and column 8 to 16.
        do {
            print_char(' ');
            ++column;
        } while (column % tabstop != 0);
        return column;
    }
    // Flipping bit 0x40 gives the caret letter: 1 becomes "^A" and 127 becomes "^?". A tab that is
    // not expanded shows as "^I".
    if ((c >= 1 && c <= 31) || c == 127) {
        print_char('^');
        print_char(static_cast<char>(c ^ 0x40));
        return column + 2;
    }
    if (c > 127 && list) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\%03o", c);
        print_string(escape);
        return column + 4;
    }
    print_char(static_cast<char>(c));
    return column + 1;
}

}  // namespace quill
