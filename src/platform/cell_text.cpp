/*
 * Splits UTF-8 text into character cells, counts the cells text takes, cuts or pads it to a width,
 * and writes cells back as UTF-8. Decoding yields one code point at a time, next_cell_character
 * gathers the marks that follow it, and the counts and cuts step through the text by such groups,
 * so a cut falls between whole characters. No state is kept between calls: the caller's byte
 * position carries the progress.
 */
#include "platform/cell_text.h"

#include <algorithm>

#include "platform/cp1252.h"
#include "platform/utf8.h"

namespace quill {

namespace {

// The character at text[*at]; *at moves past it.
char32_t next_code(std::string_view text, std::size_t *at) {
    int used = 1;
    // At least one byte is consumed whatever the decoder reports, or the loops that advance by *at
    // would not end.
    char32_t code = utf8_decode(text.data() + *at, text.data() + text.size(), &used);
    *at += static_cast<std::size_t>(used > 0 ? used : 1);
    // A flagged code carries the raw byte in its low eight bits: a lone 0xE9 is shown as U+00E9.
    if ((code & kUtf8InvalidByte) != 0) {
        char32_t shown = cp1252_to_unicode(static_cast<unsigned char>(code & 0xFF));
        return shown != 0 ? shown : U'?';
    }
    return code;
}

int cells_of(char32_t code) {
    if (char_joins(code)) {
        return 0;
    }
    return std::min(char_cells(code), 2);
}

}  // namespace

CellCharacter next_cell_character(std::string_view text, std::size_t *at, int *cells) {
    CellCharacter cell;
    cell.code = next_code(text, at);
    *cells = cells_of(cell.code);
    if (*cells == 0) {
        *cells = 1;  // a mark with nothing to join stands alone
    }
    int marks = 0;
    // Bytes below 0x80 cannot start a mark, so they end the scan undecoded. Decoding goes through
    // a trial position, which leaves a character that does not join for the next call.
    while (*at < text.size() && static_cast<unsigned char>(text[*at]) >= 0x80) {
        std::size_t next = *at;
        char32_t mark = next_code(text, &next);
        if (cells_of(mark) != 0) {
            break;
        }
        // Marks beyond the limit are still passed over: of six, four are kept and *at moves past
        // all six.
        if (marks < CELL_MARKS) {
            cell.marks[marks++] = mark;
        }
        *at = next;
    }
    return cell;
}

std::vector<CellCharacter> text_to_cells(std::string_view text) {
    std::vector<CellCharacter> cells;
    cells.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        // ASCII followed by ASCII or by the end has no marks. An "e" before U+0301 must take the
        // longer way.
        if (static_cast<unsigned char>(text[at]) < 0x80 &&
            (at + 1 >= text.size() || static_cast<unsigned char>(text[at + 1]) < 0x80)) {
            cells.push_back(CellCharacter{static_cast<char32_t>(text[at]), {}});
            at++;
            continue;
        }
        int width = 1;
        cells.push_back(next_cell_character(text, &at, &width));
        if (width == 2) {
            cells.push_back(CellCharacter{0, {}});
        }
    }
    return cells;
}

int text_cell_count(std::string_view text) {
    int count = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80 &&
            (at + 1 >= text.size() || static_cast<unsigned char>(text[at + 1]) < 0x80)) {
            count++;
            at++;
            continue;
        }
        int width = 1;
        next_cell_character(text, &at, &width);
        count += width;
    }
    return count;
}

std::size_t cells_prefix(std::string_view text, int cells) {
    std::size_t at = 0;
    int used = 0;
    while (at < text.size()) {
        std::size_t next = at;
        int width = 1;
        if (static_cast<unsigned char>(text[at]) < 0x80 &&
            (at + 1 >= text.size() || static_cast<unsigned char>(text[at + 1]) < 0x80)) {
            next++;
        } else {
            next_cell_character(text, &next, &width);
        }
        // For "a" and a wide character in 2 cells, 1 + 2 exceeds 2, so the prefix is 1 byte.
        if (used + width > cells) {
            break;
        }
        used += width;
        at = next;
    }
    return at;
}

std::size_t cells_suffix(std::string_view text, int cells) {
    int total = text_cell_count(text);
    std::size_t at = 0;
    while (at < text.size() && total > cells) {
        int width = 1;
        next_cell_character(text, &at, &width);
        total -= width;
    }
    return at;
}

std::string fit_cells(std::string_view text, int cells) {
    cells = std::max(cells, 0);
    std::string out(text.substr(0, cells_prefix(text, cells)));
    // The cut may fall one cell short at a wide character, so the blanks are counted from what was
    // kept.
    out.append(static_cast<std::size_t>(cells - text_cell_count(out)), ' ');
    return out;
}

bool wide_character(char32_t code) {
    return code >= 0x1100 && char_cells(code) == 2;
}

void append_cell(std::string &out, const CellCharacter &cell) {
    if (cell.code == 0) {
        return;
    }
    append_utf8(out, cell.code);
    for (char32_t mark : cell.marks) {
        if (mark != 0) {
            append_utf8(out, mark);
        }
    }
}

}  // namespace quill
