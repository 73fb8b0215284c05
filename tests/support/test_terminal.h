// A small terminal for the tests: it renders the control sequences of an xterm-like terminal
// (the ones our capability strings produce) into a grid of characters with attributes, so that
// a session's output can be compared with the screen a user would see.
#pragma once

#include <string>
#include <vector>

namespace quill::test {

class TestTerminal {
public:
    TestTerminal(int rows, int columns);

    void feed(const std::string &bytes);  // interprets output as the terminal would
    void resize(int rows, int columns);   // keeps what fits, as a terminal window does

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }
    int bells() const { return bells_; }

    // Row text with trailing blanks removed.
    std::string text(int row) const;
    // Row attributes, one letter per cell: ' ' normal, 'r' reverse (standout), 'b' bold,
    // 'u' underline, 'x' any other mix; trailing blanks removed.
    std::string attributes(int row) const;
    // Every row's text, each followed by a newline.
    std::string screen() const;
    std::string attribute_screen() const;

private:
    struct Cell {
        char c = ' ';
        unsigned char attribute = 0;  // ATTR_* bits
    };
    static constexpr unsigned char ATTR_REVERSE = 1, ATTR_BOLD = 2, ATTR_UNDERLINE = 4,
                                   ATTR_OTHER = 8;

    void put(char c);
    void newline();  // line feed: down one row, scrolling at the bottom of the region
    void scroll_up(int top, int bottom, int count);
    void scroll_down(int top, int bottom, int count);
    void clear_cells(int row, int from, int to);
    void control_sequence(char final, const std::string &parameters);
    void select_graphic_rendition(const std::vector<int> &values);
    int parameter(const std::vector<int> &values, std::size_t index, int otherwise) const;

    int rows_, columns_;
    void switch_screen(bool alternate);  // the full-screen page and back

    std::vector<std::vector<Cell>> grid_;
    std::vector<std::vector<Cell>> saved_grid_;  // the normal page while the alternate one shows
    bool alternate_ = false;
    int page_row_ = 0, page_column_ = 0;  // the cursor on the normal page
    int row_ = 0, column_ = 0;
    bool wrap_pending_ = false;  // the last column was written; the next character wraps
    bool insert_mode_ = false;   // characters written push the rest of the row right
    int region_top_ = 0, region_bottom_ = 0;
    unsigned char attribute_ = 0;
    int saved_row_ = 0, saved_column_ = 0;
    int bells_ = 0;
    enum class State {
        text,
        escape,
        control,
        other_escape,
        command,
        command_escape
    } state_ = State::text;  // command: an operating-system command (ESC ]), shown nowhere
    std::string sequence_;   // the parameters of the control sequence being read
};

}  // namespace quill::test
