// Text as a character desktop shows it: one cell per character, two for a wide one, none for
// a combining mark (it joins the character before it). The window system's strings are UTF-8;
// a byte that is not part of a valid UTF-8 sequence stands for its code page 1252 character,
// so that a file name in another encoding still shows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quill {

constexpr int CELL_MARKS = 4;  // combining marks a cell keeps; more go unshown

struct CellCharacter {
    char32_t code = U' ';             // the character; 0 for the right half of a wide one
    char32_t marks[CELL_MARKS] = {};  // the marks that join it, 0 where none
    friend bool operator==(const CellCharacter &, const CellCharacter &) = default;
};

// The next character of text at *at (UTF-8, else the byte's code page 1252 character) and the
// marks that join it; *at moves past them; *cells becomes the cells it takes (1 or 2).
// Pre: *at < text.size().
CellCharacter next_cell_character(std::string_view text, std::size_t *at, int *cells);

// Calls visit(character, cells) for each character of text in order (cells 1 or 2; a right
// half is not visited). ASCII goes by a fast path.
template <typename Visit>
void for_each_cell(std::string_view text, Visit visit) {
    for (std::size_t at = 0; at < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[at]);
        if (c < 0x80 &&
            (at + 1 >= text.size() || static_cast<unsigned char>(text[at + 1]) < 0x80)) {
            visit(CellCharacter{c, {}}, 1);
            at++;
            continue;
        }
        int cells = 1;
        CellCharacter character = next_cell_character(text, &at, &cells);
        visit(character, cells);
    }
}

// The cells of text, in order, right halves of wide characters included.
std::vector<CellCharacter> text_to_cells(std::string_view text);

// The cells text takes.
int text_cell_count(std::string_view text);

// The bytes of the longest start of text, in whole characters, that takes at most cells cells.
std::size_t cells_prefix(std::string_view text, int cells);

// Where the longest end of text, in whole characters, that takes at most cells cells begins.
std::size_t cells_suffix(std::string_view text, int cells);

// text cut (in whole characters) or padded with blanks to exactly cells cells.
std::string fit_cells(std::string_view text, int cells);

// Whether code takes two cells.
bool wide_character(char32_t code);

// A row of cells as shown: a right half without its wide character, or a wide character without
// its right half (something drew over the other half), shows as a blank.
// at(i) gives the cell in column i.
template <typename At>
CellCharacter shown_in_row(At at, int columns, int column) {
    CellCharacter cell = at(column);
    if (cell.code == 0) {
        return column > 0 && wide_character(at(column - 1).code) ? cell : CellCharacter{};
    }
    if (wide_character(cell.code) && (column + 1 >= columns || at(column + 1).code != 0)) {
        return CellCharacter{};
    }
    return cell;
}

// Appends a cell's character and marks in UTF-8 (nothing for a right half).
void append_cell(std::string &out, const CellCharacter &cell);

}  // namespace quill
