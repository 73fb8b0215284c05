/*
 * Plays the part of a screen terminal: it turns the bytes a program writes into a grid of
 * characters and attributes that tests can read as text. feed runs a small state machine that
 * sends plain bytes to put and completed control sequences to control_sequence. Both act on the
 * same cursor, scroll region and pending wrap flag. The cursor and the region margins count from
 * zero, while the positions in control sequences count from one. The reading methods at the end
 * leave the state untouched.
 */
#include "support/test_terminal.h"

#include <algorithm>
#include <cstdlib>

namespace quill::test {

TestTerminal::TestTerminal(int rows, int columns) : rows_(rows), columns_(columns) {
    grid_.assign(static_cast<std::size_t>(rows),
                 std::vector<Cell>(static_cast<std::size_t>(columns)));
    // Margins are inclusive, so the region ends on the last row.
    region_bottom_ = rows - 1;
}

// Keeps the top left part that fits both sizes, blanks the rest, and opens the scroll region to
// the full screen. The cursor is pulled inside the new edges.
void TestTerminal::resize(int rows, int columns) {
    std::vector<std::vector<Cell>> grid(static_cast<std::size_t>(rows),
                                        std::vector<Cell>(static_cast<std::size_t>(columns)));
    for (int r = 0; r < std::min(rows, rows_); r++) {
        for (int c = 0; c < std::min(columns, columns_); c++) {
            grid[r][c] = grid_[r][c];
        }
    }
    grid_ = std::move(grid);
    // Empty until the alternate screen is first entered. Rows added by the first resize have no
    // cells yet, so the loop gives them their width.
    if (!saved_grid_.empty()) {
        saved_grid_.resize(static_cast<std::size_t>(rows));
        for (auto &row : saved_grid_) {
            row.resize(static_cast<std::size_t>(columns));
        }
    }
    rows_ = rows;
    columns_ = columns;
    region_top_ = 0;
    region_bottom_ = rows - 1;
    row_ = std::min(row_, rows - 1);
    column_ = std::min(column_, columns - 1);
    wrap_pending_ = false;
}

// The parser state lives in members, so an escape sequence may be split between two calls.
void TestTerminal::feed(const std::string &bytes) {
    for (char c : bytes) {
        switch (state_) {
        case State::text:
            put(c);
            break;
        case State::escape:
            if (c == '[') {
                state_ = State::control;
                sequence_.clear();
            } else if (c == ']') {
                state_ = State::command;  // a title or the clipboard, up to BEL or ESC backslash
            } else if (c == '(' || c == ')' || c == '#') {
                state_ = State::other_escape;  // a character set: one more byte, ignored
            } else {
                state_ = State::text;
                if (c == 'M') {  // reverse index
                    wrap_pending_ = false;
                    if (row_ == region_top_) {
                        scroll_down(region_top_, region_bottom_, 1);
                    } else if (row_ > 0) {
                        row_--;
                    }
                } else if (c == 'D') {
                    // Moves down in the same column; ESC E below also returns to column 0.
                    newline();
                } else if (c == 'E') {
                    newline();
                    column_ = 0;
                } else if (c == '7') {
                    saved_row_ = row_;
                    saved_column_ = column_;
                } else if (c == '8') {
                    row_ = saved_row_;
                    column_ = saved_column_;
                    wrap_pending_ = false;
                }
                // ESC = and ESC > (keypad modes) and others change nothing on the screen.
            }
            break;
        case State::control:
            // A byte in this range ends the sequence and names the command; others are collected.
            // For ESC [ 12;5H the collected text is "12;5" and the final byte is H. The state goes
            // back to text before the command runs.
            if (c >= 0x40 && c <= 0x7e) {
                state_ = State::text;
                control_sequence(c, sequence_);
            } else {
                sequence_ += c;
            }
            break;
        case State::other_escape:
            state_ = State::text;
            break;
        case State::command:
            if (c == '\a') {
                state_ = State::text;
            } else if (c == '\033') {
                state_ = State::command_escape;
            }
            break;
        case State::command_escape:
            // An ESC without a backslash after it does not end the string, so its text never
            // reaches the grid.
            state_ = c == '\\' ? State::text : State::command;
            break;
        }
    }
}

void TestTerminal::put(char c) {
    switch (c) {
    case '\033':
        state_ = State::escape;
        return;
    case '\r':
        column_ = 0;
        wrap_pending_ = false;
        return;
    case '\n':
    case '\013':
    case '\014':
        // Line feed, vertical tab and form feed all move down one row and keep the column.
        newline();
        return;
    case '\b':
        if (wrap_pending_) {
            wrap_pending_ = false;
        } else if (column_ > 0) {
            column_--;
        }
        return;
    case '\t':
        // Tab stops are every 8 columns: from column 10 to 16, and from 75 on an 80-column screen
        // to 79, the last column.
        column_ = std::min(columns_ - 1, (column_ / 8 + 1) * 8);
        wrap_pending_ = false;
        return;
    case '\a':
        bells_++;
        return;
    default:
        break;
    }
    // The cast keeps bytes from 128 up out of this test, so they are written to the grid as
    // characters.
    if (static_cast<unsigned char>(c) < 32) {
        return;  // other control characters show nothing
    }
    // The wrap put off by the previous character happens now. On an 80-column screen 80 characters
    // fill a row without moving down, and the 81st starts the next one. Without the delay, filling
    // the bottom row would scroll the screen.
    if (wrap_pending_) {
        wrap_pending_ = false;
        column_ = 0;
        newline();
    }
    if (insert_mode_) {
        std::vector<Cell> &line = grid_[row_];
        line.insert(line.begin() + column_, Cell{});
        // Drops the cell pushed past the right edge, so the row keeps its width.
        line.resize(static_cast<std::size_t>(columns_));
    }
    grid_[row_][column_] = Cell{c, attribute_};
    if (column_ == columns_ - 1) {
        wrap_pending_ = true;
    } else {
        column_++;
    }
}

// Scrolls only when the cursor is on the bottom margin. Below the region it moves down until the
// last row and then stays there.
void TestTerminal::newline() {
    wrap_pending_ = false;
    if (row_ == region_bottom_) {
        scroll_up(region_top_, region_bottom_, 1);
    } else if (row_ < rows_ - 1) {
        row_++;
    }
}

void TestTerminal::scroll_up(int top, int bottom, int count) {
    for (int i = 0; i < count; i++) {
        // Removing first shifts the rows below up by one, so inserting at index bottom puts the
        // blank row exactly on the bottom margin. With top 2 and bottom 5, rows 3 to 5 become 2 to
        // 4, row 5 is blank, and rows 0, 1 and 6 onwards stay where they were.
        grid_.erase(grid_.begin() + top);
        grid_.insert(grid_.begin() + bottom, std::vector<Cell>(static_cast<std::size_t>(columns_)));
    }
}

void TestTerminal::scroll_down(int top, int bottom, int count) {
    for (int i = 0; i < count; i++) {
        // The mirror image: the bottom row is lost and a blank one appears at top.
        grid_.erase(grid_.begin() + bottom);
        grid_.insert(grid_.begin() + top, std::vector<Cell>(static_cast<std::size_t>(columns_)));
    }
}

void TestTerminal::switch_screen(bool alternate) {
    // A repeated request does nothing; otherwise entering twice would overwrite the saved main
    // page with the alternate one.
    if (alternate == alternate_) {
        return;
    }
    alternate_ = alternate;
    if (alternate) {
        saved_grid_ = grid_;
        // Kept apart from the position saved by ESC 7, so a program can use both.
        page_row_ = row_;
        page_column_ = column_;
        for (int r = 0; r < rows_; r++) {
            clear_cells(r, 0, columns_);
        }
    } else {
        // Fits the saved page to the current size before it becomes the grid, because other
        // methods index it by rows_ and columns_.
        saved_grid_.resize(grid_.size(), std::vector<Cell>(static_cast<std::size_t>(columns_)));
        for (auto &row : saved_grid_) {
            row.resize(static_cast<std::size_t>(columns_));
        }
        grid_ = saved_grid_;
        row_ = std::min(page_row_, rows_ - 1);
        column_ = std::min(page_column_, columns_ - 1);
    }
    wrap_pending_ = false;
}

void TestTerminal::clear_cells(int row, int from, int to) {
    // The range excludes to and is cut to the row, so callers may pass an end beyond the right
    // edge.
    for (int c = std::max(0, from); c < std::min(to, columns_); c++) {
        grid_[row][c] = Cell{};
    }
}

int TestTerminal::parameter(const std::vector<int> &values, std::size_t index,
                            int otherwise) const {
    // A missing parameter and a zero both give the default.
    return index < values.size() && values[index] > 0 ? values[index] : otherwise;
}

void TestTerminal::control_sequence(char final, const std::string &parameters) {
    bool private_mode = !parameters.empty() && (parameters[0] == '?' || parameters[0] == '>');
    std::vector<int> values;
    std::string digits = private_mode ? parameters.substr(1) : parameters;
    std::size_t start = 0;
    // An empty field counts as 0: "12;5" gives 12 and 5, "5;" gives 5 and 0, and an empty string
    // gives a single 0. So values holds at least one number after the loop.
    while (start <= digits.size()) {
        std::size_t end = digits.find(';', start);
        if (end == std::string::npos) {
            end = digits.size();
        }
        values.push_back(end > start ? std::atoi(digits.substr(start, end - start).c_str()) : 0);
        start = end + 1;
    }
    if (private_mode) {
        bool alternate_page =
            parameters[0] == '?' && (values[0] == 1049 || values[0] == 1047 || values[0] == 47);
        if (alternate_page && (final == 'h' || final == 'l')) {
            switch_screen(final == 'h');
        }
        return;  // other modes (cursor visibility, keypad) change no cell
    }
    if ((final == 'h' || final == 'l') && !values.empty() && values[0] == 4) {
        insert_mode_ = final == 'h';  // characters written push the rest of the row right
        return;
    }
    int n = parameter(values, 0, 1);
    // A change of attributes between the last column and the next character must not cancel the
    // wrap; the other commands that reach this point do.
    if (final != 'm') {
        wrap_pending_ = false;
    }
    switch (final) {
    case 'A':
        row_ = std::max(0, row_ - n);
        break;
    case 'B':
        row_ = std::min(rows_ - 1, row_ + n);
        break;
    case 'C':
        column_ = std::min(columns_ - 1, column_ + n);
        break;
    case 'D':
        column_ = std::max(0, column_ - n);
        break;
    case 'G':
        column_ = std::min(columns_ - 1, n - 1);
        break;
    case 'd':
        row_ = std::min(rows_ - 1, n - 1);
        break;
    case 'H':
    case 'f':
        // Turns one-based positions into zero-based ones: "12;5" goes to row 11, column 4, and no
        // parameters to the top left corner. Positions beyond the screen stop at its edge.
        row_ = std::min(rows_ - 1, parameter(values, 0, 1) - 1);
        column_ = std::min(columns_ - 1, parameter(values, 1, 1) - 1);
        break;
    case 'J': {
        // Reads the raw value instead of n, because here 0 is a choice of its own: from the cursor
        // to the end. 1 clears from the start up to and including the cursor, and other values
        // clear the whole screen. The cursor stays put.
        int how = values.empty() ? 0 : values[0];
        if (how == 0) {
            clear_cells(row_, column_, columns_);
            for (int r = row_ + 1; r < rows_; r++) {
                clear_cells(r, 0, columns_);
            }
        } else if (how == 1) {
            clear_cells(row_, 0, column_ + 1);
            for (int r = 0; r < row_; r++) {
                clear_cells(r, 0, columns_);
            }
        } else {
            for (int r = 0; r < rows_; r++) {
                clear_cells(r, 0, columns_);
            }
        }
        break;
    }
    case 'K': {
        int how = values.empty() ? 0 : values[0];
        if (how == 0) {
            clear_cells(row_, column_, columns_);
        } else if (how == 1) {
            clear_cells(row_, 0, column_ + 1);
        } else {
            clear_cells(row_, 0, columns_);
        }
        break;
    }
    case 'L':
        if (row_ >= region_top_ && row_ <= region_bottom_) {
            // Inserting lines is a scroll of the part from the cursor to the bottom margin. The
            // count is cut to the rows there: on row 7 with the bottom margin at 9, a request for
            // 5 inserts 3. Outside the region no row moves.
            scroll_down(row_, region_bottom_, std::min(n, region_bottom_ - row_ + 1));
        }
        column_ = 0;
        break;
    case 'M':
        if (row_ >= region_top_ && row_ <= region_bottom_) {
            // Deleting lines pulls up the rows beneath, with blanks entering at the bottom margin.
            scroll_up(row_, region_bottom_, std::min(n, region_bottom_ - row_ + 1));
        }
        column_ = 0;
        break;
    case 'P': {
        std::vector<Cell> &line = grid_[row_];
        // Cut to the cells left in the row, or the erase would run past its end: at column 77 of
        // 80 at most 3 go. As many blanks are added at the right.
        int count = std::min(n, columns_ - column_);
        line.erase(line.begin() + column_, line.begin() + column_ + count);
        line.insert(line.end(), static_cast<std::size_t>(count), Cell{});
        break;
    }
    case '@': {
        std::vector<Cell> &line = grid_[row_];
        int count = std::min(n, columns_ - column_);
        line.insert(line.begin() + column_, static_cast<std::size_t>(count), Cell{});
        // Cells pushed past the right edge are lost.
        line.resize(static_cast<std::size_t>(columns_));
        break;
    }
    case 'X':
        clear_cells(row_, column_, column_ + n);
        break;
    case 'S':
        scroll_up(region_top_, region_bottom_, n);
        break;
    case 'T':
        scroll_down(region_top_, region_bottom_, n);
        break;
    case 'r':
        // "3;10" becomes rows 2 to 9, and a missing bottom means the last row. A region of fewer
        // than two rows falls back to the full screen. The cursor moves to the top left corner in
        // either case.
        region_top_ = parameter(values, 0, 1) - 1;
        region_bottom_ = std::min(rows_ - 1, parameter(values, 1, rows_) - 1);
        if (region_top_ >= region_bottom_) {
            region_top_ = 0;
            region_bottom_ = rows_ - 1;
        }
        row_ = column_ = 0;
        break;
    case 'm':
        select_graphic_rendition(values);
        break;
    default:
        break;  // anything else changes no cell here
    }
}

void TestTerminal::select_graphic_rendition(const std::vector<int> &values) {
    // Values apply in order, so "0;1" clears everything and then sets bold. A bare ESC [ m arrives
    // as a single 0 and resets too.
    for (int value : values) {
        switch (value) {
        case 0:
            attribute_ = 0;
            break;
        case 1:
            attribute_ |= ATTR_BOLD;
            break;
        case 4:
            attribute_ |= ATTR_UNDERLINE;
            break;
        case 7:
            attribute_ |= ATTR_REVERSE;
            break;
        case 22:
            attribute_ &= static_cast<unsigned char>(~ATTR_BOLD);
            break;
        case 24:
            attribute_ &= static_cast<unsigned char>(~ATTR_UNDERLINE);
            break;
        case 27:
            attribute_ &= static_cast<unsigned char>(~ATTR_REVERSE);
            break;
        default:
            if (value >= 30 && value <= 49) {
                break;  // colours are not kept
            }
            // Marks a rendition not modelled here, so that it shows in attributes() instead of
            // passing unnoticed. It stays until a 0 resets it.
            attribute_ |= ATTR_OTHER;
            break;
        }
    }
}

std::string TestTerminal::text(int row) const {
    std::string line;
    for (const Cell &cell : grid_[row]) {
        line += cell.c;
    }
    // Trailing blanks go. On a blank row the search returns npos, which plus 1 is 0, so the whole
    // line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

// One letter a cell, in the same columns as text(): a space for plain, r, b or u for a single
// attribute, and x for a combination or anything else. Trailing plain cells are cut, so an
// unadorned row gives an empty string.
std::string TestTerminal::attributes(int row) const {
    std::string line;
    for (const Cell &cell : grid_[row]) {
        switch (cell.attribute) {
        case 0:
            line += ' ';
            break;
        case ATTR_REVERSE:
            line += 'r';
            break;
        case ATTR_BOLD:
            line += 'b';
            break;
        case ATTR_UNDERLINE:
            line += 'u';
            break;
        default:
            line += 'x';
            break;
        }
    }
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

std::string TestTerminal::screen() const {
    std::string all;
    for (int r = 0; r < rows_; r++) {
        // Blank rows still add their line break, so the line number in the result is the screen
        // row.
        all += text(r) + "\n";
    }
    return all;
}

// Has the same row layout as screen(), so both can be read side by side.
std::string TestTerminal::attribute_screen() const {
    std::string all;
    for (int r = 0; r < rows_; r++) {
        all += attributes(r) + "\n";
    }
    return all;
}

}  // namespace quill::test
