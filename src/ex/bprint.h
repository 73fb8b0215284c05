// The line-formatting engine under every way of showing lines: it walks a range of lines and
// turns each into printable characters (tabs, control characters as caret pairs, line numbers,
// list-mode markers, wrapping at a width), handing them to four output operations that a derived
// class fills in (the ex output, the printer).
#pragma once

#include <cstdint>

namespace quill {

class BPRINT {
public:
    BPRINT() = default;
    virtual ~BPRINT() = default;
    BPRINT(const BPRINT &) = delete;
    BPRINT &operator=(const BPRINT &) = delete;

    // The output operations; here they do nothing.
    virtual void print_char(char c);
    virtual void print_string(const char *text);  // text is NUL-terminated
    virtual void print_newline();
    virtual void print_tab();

    // Formats the lines first..last of the text. Pre: 1 <= first, last <= nlines (an empty range
    // prints nothing). A tabstop below 1 counts as 8; nowrap non-zero never breaks a line.
    void print_file(std::int32_t first, std::int32_t last, int list, int number, int tabstop,
                    int nowrap, int width);

    int list = 0;         // list mode: "$" at each line end, bytes above 127 escaped, tabs expanded
    int number = 0;       // each line starts with its number
    int expand_tabs = 0;  // tabs become blanks even outside list mode
    int width = 0;        // output columns before a line is wrapped

protected:
    // Formats one line of text (NUL-terminated) numbered line, using the members list, number,
    // expand_tabs and width: the steps of print_file for each line.
    void print_line(std::int32_t line, const char *text, int tabstop, int nowrap);

private:
    int print_byte(unsigned char c, int column, int tabstop);  // returns the new column
    // A UTF-8 character at at (moved to its last byte); an invalid byte is <e9> in list mode.
    // Unless nowrap, a character that would cross the width starts the next output line.
    int print_utf8(const char *&at, int column, int nowrap);
    // The marks that join the character ending at at (UTF-8 text), at moved past them: they go
    // with it, never to the next output line.
    void print_joining(const char *&at);
};

}  // namespace quill
