// The bytes that bring a terminal from what it shows to the cells wanted: it keeps its own
// image of the terminal and writes only what differs, in the fewest bytes it finds (rows moved
// with a scroll region, characters inserted or deleted in a row, blanks erased, short cursor
// moves, colours set only when they change). Knows nothing of curses, windows or the editor:
// the terminal's capability strings come in as terminfo forms.
#pragma once

#include <string>
#include <vector>

#include "platform/cell_text.h"

namespace quill {

// One cell as the terminal shows it. A blank that is not in reverse video shows no foreground,
// so any foreground stands for it.
struct TermCell {
    CellCharacter character;  // code 0: the right half of the wide character on its left
    int foreground = -1;      // the terminal's colour number; -1 its default colour
    int background = -1;
    bool reverse = false;  // shown in reverse video
};

// The capability strings the writer uses, in terminfo's form (parameters as %p1...); empty
// where the terminal has none.
struct TermWriterCapabilities {
    std::string cursor_address;        // cup: row, column
    std::string column_address;        // hpa
    std::string row_address;           // vpa
    std::string carriage_return;       // cr
    std::string cursor_left;           // cub1
    std::string cursor_right;          // cuf1
    std::string parm_right_cursor;     // cuf
    std::string parm_left_cursor;      // cub
    std::string parm_down_cursor;      // cud
    std::string parm_up_cursor;        // cuu
    std::string clr_eol;               // el
    std::string erase_chars;           // ech
    std::string change_scroll_region;  // csr: top row, bottom row
    std::string parm_index;            // indn: rows up in the scroll region
    std::string parm_rindex;           // rin: rows down
    std::string parm_ich;              // ich: blanks inserted at the cursor
    std::string parm_dch;              // dch: characters deleted at the cursor
    std::string exit_attribute_mode;   // sgr0
    std::string enter_reverse_mode;    // rev
    std::string orig_pair;             // op: the default colours
    std::string set_a_foreground;      // setaf
    std::string set_a_background;      // setab
    std::string cursor_invisible;      // civis
    std::string cursor_normal;         // cnorm
    std::string clear_screen;          // clear: every cell erased, the cursor at the top left
    bool back_color_erase = false;     // bce: erased cells take the background colour
    bool auto_right_margin = false;    // am
    bool eat_newline_glitch = false;   // xenl: writing the last column waits to wrap
    bool utf8 = true;                  // characters go out in UTF-8, else the locale's form
};

class TermWriter {
public:
    explicit TermWriter(TermWriterCapabilities capabilities);

    // The terminal is width x height cells and what it shows is not known: the next update
    // clears it first. Also after the terminal's attributes were reset and its cursor shown.
    void reset(int width, int height);
    // The bytes that make the terminal show wanted (width x height cells, row by row, as given
    // to cleared) and leave its cursor at (cursor_x, cursor_y), shown or not.
    std::string update(const std::vector<TermCell> &wanted, int cursor_x, int cursor_y,
                       bool cursor_shown);

    // What the writer holds the terminal to show at (x, y); false where it does not know.
    bool shown_at(int x, int y, TermCell *cell) const {
        const Shown &shown = at(x, y);
        *cell = shown.cell;
        return shown.known;
    }

private:
    struct Shown {
        TermCell cell;
        bool known = false;  // false: what the terminal shows there is not known
    };
    struct Scroll {
        int top = 0, bottom = -1;  // the region's rows; bottom < top: no scroll
        int rows = 0;              // positive: up (forward), negative: down
        int gain = 0;
        int background = -1;  // the opened rows are erased in it
    };

    bool same(const TermCell &want, const Shown &shown) const;
    Shown &at(int x, int y) { return shown_[static_cast<std::size_t>(y * width_ + x)]; }
    const Shown &at(int x, int y) const { return shown_[static_cast<std::size_t>(y * width_ + x)]; }
    const TermCell &wanted_at(int x, int y) const {
        return (*wanted_)[static_cast<std::size_t>(y * width_ + x)];
    }
    int row_matches(int wanted_row, int shown_row) const;
    bool row_same(int y) const;
    Scroll best_scroll() const;
    void apply_scroll(const Scroll &scroll);
    void shift_in_row(int y);
    bool due(int x, int y) const;
    bool fits_pass(const TermCell &want) const;
    bool unwritable(int x, int y) const;
    bool choose_pass();
    void take_wanted(const std::vector<TermCell> &wanted);
    void write_row(int y);
    void erase_row_first(int y);
    int common_blank_background_in_row(int y, int from) const;
    int run_end(int y, int x) const;
    int blank_run(int y, int x, int end) const;
    bool erasing_pays(int x, int y, int count) const;
    void write_cell(int x, int y);
    void erase(int x, int y, int count);
    void move_to(int x, int y);
    std::string move_string(int x, int y) const;
    std::string written_through(int from, int to, int y) const;
    void at_margin(int y);
    void set_rendition(const TermCell &cell);
    Shown erased_cell() const;
    void emit(const std::string &form, int first = 0, int second = 0);
    void clear_in_common_background();
    int clear_cost(int background, int first, int last) const;
    int cheapest_erase(int first, int last) const;

    TermWriterCapabilities caps_;
    int width_ = 0;
    int height_ = 0;
    std::vector<Shown> shown_;                       // what the terminal shows, row by row
    std::vector<TermCell> wanted_copy_;              // the cells wanted, during update
    const std::vector<TermCell> *wanted_ = nullptr;  // the same, or null
    TermCell pass_;      // the colours of the cells written in the present pass
    int cursor_x_ = -1;  // the terminal's cursor; -1 when not known
    int cursor_y_ = -1;
    bool wrap_pending_ = false;  // the cursor waits in the last column to wrap
    bool cursor_visible_ = true;
    bool clear_first_ = true;  // the next update starts by clearing the screen
    TermCell rendition_;       // the colours and reverse video characters are written in now
    std::string out_;
};

}  // namespace quill
