// Text as a character desktop lays it out: cells per character, cuts and pads in whole
// characters, a stray byte as its code page 1252 character.
#include <gtest/gtest.h>

#include <string>

#include "platform/cell_text.h"

namespace quill {
namespace {

std::string shown(const std::vector<CellCharacter> &cells) {
    std::string text;
    for (const CellCharacter &cell : cells)
        text += cell.code == 0 ? std::string("|") : [&] {
            std::string one;
            append_cell(one, cell);
            return one;
        }();
    return text;
}

TEST(CellText, CharactersTakeTheirCells) {
    struct Case {
        const char *text;
        int cells;
        const char *laid_out;  // "|" for the right half of a wide character
    };
    const Case cases[] = {
        {"abc", 3, "abc"},
        {"caf\xc3\xa9", 4, "caf\xc3\xa9"},
        {"\xe6\x97\xa5\xe6\x9c\xac!", 5, "\xe6\x97\xa5|\xe6\x9c\xac|!"},
        {"e\xcc\x81x", 2, "e\xcc\x81x"},               // the mark joins the e
        {"\xf0\x9f\x98\x80", 2, "\xf0\x9f\x98\x80|"},  // an emoji is wide
        {"a\xe9"
         "b",
         3,
         "a\xc3\xa9"
         "b"},  // a stray byte: its code page character
        {"\x80", 1, "\xe2\x82\xac"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text_cell_count(c.text), c.cells);
        EXPECT_EQ(shown(text_to_cells(c.text)), c.laid_out);
    }
}

TEST(CellText, CutsAndPadsKeepWholeCharacters) {
    struct Case {
        const char *text;
        int cells;
        const char *fitted;
        const char *suffix;  // the end that fits in cells
    };
    const Case cases[] = {
        {"abcdef", 4, "abcd", "cdef"},
        {"ab", 4, "ab  ", "ab"},
        {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 3, "\xe6\x97\xa5 ", "\xe8\xaa\x9e"},
        {"e\xcc\x81\xc3\xa9x", 2, "e\xcc\x81\xc3\xa9", "\xc3\xa9x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fit_cells(c.text, c.cells), c.fitted);
        std::string text = c.text;
        EXPECT_EQ(text.substr(cells_suffix(text, c.cells)), c.suffix);
    }
}

}  // namespace
}  // namespace quill
