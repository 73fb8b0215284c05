/*
 * Tests the writer by playing its bytes into a small terminal emulator and comparing the resulting
 * cells with the screen that was asked for. A test edits a Screen and passes its cells to
 * update(); feed() parses the returned bytes, and shows() compares cell by cell. Writer and
 * emulator both keep their state from one update to the next, so each byte string has to be fed
 * once and in order. Fixed edits also limit the number of bytes sent, while random screens run
 * against terminals with differing capabilities and check the writer's own record of what is
 * displayed.
 */
#include "platform/term_writer.h"

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quill {
namespace {

// The code is printed in decimal despite the U+, so 'a' reads U+97; a colour of -1 is the
// terminal's default.
std::string describe(const TermCell &cell) {
    return "U+" + std::to_string(cell.character.code) + " " + std::to_string(cell.foreground) +
           "/" + std::to_string(cell.background) + (cell.reverse ? " reverse" : "");
}

// xterm-256color's strings, as the terminal description gives them.
TermWriterCapabilities xterm() {
    TermWriterCapabilities caps;
    // The parameters are row, then column, counted from 0; %i adds one to both, so row 3, column 4
    // is sent as "\033[4;5H".
    caps.cursor_address = "\033[%i%p1%d;%p2%dH";
    caps.column_address = "\033[%i%p1%dG";
    caps.row_address = "\033[%i%p1%dd";
    caps.carriage_return = "\r";
    caps.cursor_left = "\b";
    caps.cursor_right = "\033[C";
    caps.parm_right_cursor = "\033[%p1%dC";
    caps.parm_left_cursor = "\033[%p1%dD";
    caps.parm_down_cursor = "\033[%p1%dB";
    caps.parm_up_cursor = "\033[%p1%dA";
    caps.clr_eol = "\033[K";
    caps.erase_chars = "\033[%p1%dX";
    caps.change_scroll_region = "\033[%i%p1%d;%p2%dr";
    caps.parm_index = "\033[%p1%dS";
    caps.parm_rindex = "\033[%p1%dT";
    caps.parm_ich = "\033[%p1%d@";
    caps.parm_dch = "\033[%p1%dP";
    caps.exit_attribute_mode = "\033(B\033[m";
    caps.enter_reverse_mode = "\033[7m";
    caps.orig_pair = "\033[39;49m";
    // Three ranges: below 8 the digit follows a 3, below 16 it follows a 9 after 8 is taken off,
    // and the rest use the indexed form. Thus 3 gives 33, 12 gives 94 and 250 gives 38;5;250. The
    // background string does the same with 4, 10 and 48.
    caps.set_a_foreground = "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
    caps.set_a_background = "\033[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
    caps.cursor_invisible = "\033[?25l";
    caps.cursor_normal = "\033[?12l\033[?25h";
    caps.clear_screen = "\033[H\033[2J";
    caps.back_color_erase = true;
    caps.auto_right_margin = true;
    // Together with auto_right_margin this means that a character in the last column leaves the
    // cursor waiting there, and the line wraps only when another character comes.
    caps.eat_newline_glitch = true;
    return caps;
}

// An xterm as far as the writer's sequences go: colours, erasing in the background colour,
// the wait at the right margin, scroll regions, inserted and deleted characters, UTF-8.
class ColourTerminal {
public:
    // The two flags mirror back_color_erase and eat_newline_glitch, so they must agree with the
    // capabilities given to the writer. Call start() before feeding anything, as the scroll region
    // is only row 0 until then.
    ColourTerminal(int width, int height, bool erase_in_colour = true, bool wait_to_wrap = true)
        : width_(width), height_(height), cells_(static_cast<std::size_t>(width * height)),
          erase_in_colour_(erase_in_colour), wait_to_wrap_(wait_to_wrap) {}

    // No partial state is kept between calls: every escape sequence and UTF-8 character has to be
    // complete within bytes.
    void feed(const std::string &bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            unsigned char c = static_cast<unsigned char>(bytes[i]);
            if (c == 033) {
                i = escape(bytes, i + 1);
            } else if (c < 0x20) {
                control(c);
                i++;
            } else {
                char32_t code = c;
                // The lead byte tells how many bytes follow and how many of its own bits count.
                // For U+4E2D, sent as E4 B8 AD, extra is 2, the mask is 0x0F, and code grows from
                // 4 to 0x138 to 0x4E2D.
                int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
                if (extra > 0) {
                    code = c & (0x3F >> extra);
                }
                for (int k = 1; k <= extra; k++) {
                    code = code << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
                }
                put(code);
                i += 1 + extra;
            }
        }
    }

    // Whether the terminal shows cell as wanted: the character, the background, reverse video,
    // and the foreground of anything but a blank.
    bool shows(int x, int y, const TermCell &want) const {
        const TermCell &is = cell(x, y);
        // A blank in reverse video is painted in its foreground colour, so only an unreversed
        // blank may differ there.
        bool blank = want.character.code == U' ' && !want.reverse;
        return is.character.code == want.character.code && is.background == want.background &&
               is.reverse == want.reverse && (blank || is.foreground == want.foreground);
    }
    std::string describe(int x, int y) const { return quill::describe(cell(x, y)); }
    int cursor_x() const { return x_; }
    int cursor_y() const { return y_; }
    bool cursor_visible() const { return visible_; }

private:
    TermCell &cell(int x, int y) { return cells_[static_cast<std::size_t>(y * width_ + x)]; }
    const TermCell &cell(int x, int y) const {
        return cells_[static_cast<std::size_t>(y * width_ + x)];
    }
    TermCell erased() const {
        TermCell blank;
        // Only the background comes from the pen; reverse video and the foreground do not carry
        // over into erased cells.
        blank.background = erase_in_colour_ ? pen_.background : -1;
        return blank;
    }

    void control(unsigned char c) {
        switch (c) {
        case '\r':
            x_ = 0;
            wrap_ = false;
            break;
        case '\n':
            wrap_ = false;
            // Only the region's last row scrolls. Below the region the cursor moves down until the
            // last row of the screen and then stays; the column never changes.
            if (y_ == bottom_) {
                scroll(top_, bottom_, 1);
            } else if (y_ < height_ - 1) {
                y_++;
            }
            break;
        case '\b':
            // With a wrap pending, the backspace only cancels the wait and the cursor stays in the
            // last column.
            x_ = std::max(0, x_ - (wrap_ ? 0 : 1));
            wrap_ = false;
            break;
        default:
            ADD_FAILURE() << "control character " << int(c);
        }
    }

    void put(char32_t code) {
        bool wide = wide_character(code);
        // The pending wrap is carried out before anything is written: after a character in column
        // 39 of a 40-column row, the next one lands in column 0 of the row below, scrolling first
        // if the row was the region's last.
        if (wrap_) {
            control('\r');
            control('\n');
        }
        TermCell written = pen_;
        written.character = CellCharacter{code, {}};
        cell(x_, y_) = written;
        // The right half is a cell with code 0, the form Screen::text() uses as well. Advancing x_
        // here makes the margin test below count from the right half.
        if (wide && x_ + 1 < width_) {
            written.character = CellCharacter{0, {}};
            cell(++x_, y_) = written;
        }
        if (x_ < width_ - 1) {
            x_++;
        } else if (wait_to_wrap_) {
            wrap_ = true;
        } else {
            // Wrapping at once means that filling the last cell of the bottom row scrolls the
            // region, which is why random_screens() can be told to leave that corner out.
            control('\r');
            control('\n');
        }
    }

    // Rows top..bottom move up by n (down when n is negative); the rows opened are erased.
    void scroll(int top, int bottom, int n) {
        // Each step moves the rows by one, copying in the direction that reads a row before it is
        // overwritten: from the top when moving up, from the bottom when moving down.
        for (int step = 0; step < std::abs(n); step++) {
            if (n > 0) {
                for (int y = top; y < bottom; y++) {
                    for (int x = 0; x < width_; x++) {
                        cell(x, y) = cell(x, y + 1);
                    }
                }
                for (int x = 0; x < width_; x++) {
                    cell(x, bottom) = erased();
                }
            } else {
                for (int y = bottom; y > top; y--) {
                    for (int x = 0; x < width_; x++) {
                        cell(x, y) = cell(x, y - 1);
                    }
                }
                for (int x = 0; x < width_; x++) {
                    cell(x, top) = erased();
                }
            }
        }
    }

    std::size_t escape(const std::string &bytes, std::size_t i) {
        if (bytes[i] == '(') {
            // Skips the parenthesis and the letter after it, as i stands just past the Escape.
            return i + 2;  // a character set
        }
        EXPECT_EQ(bytes[i], '[') << "escape " << bytes.substr(i - 1, 8);
        i++;
        bool query = bytes[i] == '?';
        i += query;
        // An empty parameter counts as 0 and one value is always pushed after the loop, so
        // sequence() can read v[0] even for "\033[K".
        std::vector<int> values;
        std::string number;
        for (; i < bytes.size() && (std::isdigit(bytes[i]) || bytes[i] == ';'); i++) {
            if (bytes[i] == ';') {
                values.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
                number.clear();
            } else {
                number += bytes[i];
            }
        }
        values.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
        sequence(bytes[i], values, query);
        return i + 1;
    }

    void sequence(char final, const std::vector<int> &v, bool query) {
        // A count left out or given as 0 means 1. Sequences whose parameters are not counts, such
        // as 'm' and 'r', read v themselves.
        int n = std::max(1, v[0]);
        if (query) {
            // Only mode 25, the cursor's visibility, is tracked; the ?12l inside cursor_normal has
            // no effect.
            if (v[0] == 25) {
                visible_ = final == 'h';
            }
            return;
        }
        // Changing colours keeps the wait too, so a new colour may be set between the last column
        // and the character that wraps.
        if (final != 'm' && final != 'd') {
            wrap_ = false;  // as tmux, a move to a row by its number keeps waiting to wrap
        }
        auto row = [this](int y) { return std::clamp(y, 0, height_ - 1); };
        auto column = [this](int x) { return std::clamp(x, 0, width_ - 1); };
        switch (final) {
        case 'H':
            y_ = row(n - 1);
            x_ = column(v.size() > 1 ? std::max(1, v[1]) - 1 : 0);
            break;
        case 'G':
            x_ = column(n - 1);
            break;
        case 'd':
            y_ = row(n - 1);
            break;
        case 'C':
            x_ = column(x_ + n);
            break;
        case 'A':
            y_ = row(y_ - n);
            break;
        case 'B':
            y_ = row(y_ + n);
            break;
        case 'D':
            x_ = column(x_ - n);
            break;
        case 'K':
            for (int x = x_; x < width_; x++) {
                cell(x, y_) = erased();
            }
            break;
        case 'X':
            for (int x = x_; x < std::min(width_, x_ + n); x++) {
                cell(x, y_) = erased();
            }
            break;
        case 'J':
            for (TermCell &c : cells_) {
                c = erased();
            }
            break;
        case 'r':
            // The region is sent counted from 1 with both ends included, so "\033[2;11r" covers
            // rows 1 to 10; without parameters it is the whole screen. Setting it also sends the
            // cursor home, so a writer must place the cursor again afterwards.
            top_ = std::max(1, v[0]) - 1;
            bottom_ = v.size() > 1 && v[1] > 0 ? v[1] - 1 : height_ - 1;
            x_ = y_ = 0;
            break;
        case 'S':
            scroll(top_, bottom_, n);
            break;
        case 'T':
            scroll(top_, bottom_, -n);
            break;
        case '@':
            // Runs from the right so that each source is read before it is overwritten. With the
            // cursor in column 2 and n = 1, column 39 takes 38, column 3 takes 2, and column 2 is
            // erased; the old column 39 is lost.
            for (int x = width_ - 1; x >= x_; x--) {
                cell(x, y_) = x - n >= x_ ? cell(x - n, y_) : erased();
            }
            break;
        case 'P':
            // The mirror image of the insertion: cells move left, and the n columns opened at the
            // right edge are erased.
            for (int x = x_; x < width_; x++) {
                cell(x, y_) = x + n < width_ ? cell(x + n, y_) : erased();
            }
            break;
        case 'm':
            rendition(v);
            break;
        default:
            ADD_FAILURE() << "sequence " << final;
        }
    }

    void rendition(const std::vector<int> &v) {
        // Codes apply in order, so a reset followed by a colour in one sequence leaves the colour
        // set. 38;5;250 uses up three values; without the extra step of 2 the 5 would be taken for
        // a code of its own and fail the test.
        for (std::size_t k = 0; k < v.size(); k++) {
            int p = v[k];
            if (p == 0) {
                pen_ = TermCell{};
            } else if (p == 7) {
                pen_.reverse = true;
            } else if (p == 39) {
                pen_.foreground = -1;
            } else if (p == 49) {
                pen_.background = -1;
            } else if ((p == 38 || p == 48) && k + 2 < v.size() && v[k + 1] == 5) {
                (p == 38 ? pen_.foreground : pen_.background) = v[k + 2];
                k += 2;
            } else if (p >= 30 && p <= 37) {
                pen_.foreground = p - 30;
            } else if (p >= 40 && p <= 47) {
                pen_.background = p - 40;
            } else if (p >= 90 && p <= 97) {
                pen_.foreground = p - 90 + 8;
            } else if (p >= 100 && p <= 107) {
                pen_.background = p - 100 + 8;
            } else {
                ADD_FAILURE() << "rendition " << p;
            }
        }
    }

    int width_, height_;
    std::vector<TermCell> cells_;
    bool erase_in_colour_;  // bce
    bool wait_to_wrap_;     // xenl
    // The rendition in force: put() writes all of it, while erased() takes only its background.
    TermCell pen_;
    int x_ = 0, y_ = 0;
    // True while the cursor waits in the last column for the character that will wrap.
    bool wrap_ = false;
    bool visible_ = true;
    // First and last row of the scroll region, counted from 0 and both included.
    int top_ = 0, bottom_ = 0;

public:
    void start() { bottom_ = height_ - 1; }
};

TermCell text_cell(char32_t c, int foreground = 16, int background = 231) {
    TermCell cell;
    cell.character = CellCharacter{c, {}};
    cell.foreground = foreground;
    cell.background = background;
    return cell;
}

// A screen like the editor's: a bar, text rows with a scroll bar column, a status row.
struct Screen {
    int width, height;
    std::vector<TermCell> cells;
    Screen(int w, int h) : width(w), height(h), cells(static_cast<std::size_t>(w * h)) {
        for (TermCell &c : cells) {
            c = text_cell(' ');
        }
    }
    TermCell &at(int x, int y) { return cells[static_cast<std::size_t>(y * width + x)]; }
    void text(int x, int y, const std::u32string &s, int foreground = 16, int background = 231) {
        // A wide character takes two cells, the second with code 0. Text is cut at the right edge,
        // where a wide character in the last column keeps only its left half.
        for (char32_t c : s) {
            if (x >= width) {
                break;
            }
            at(x++, y) = text_cell(c, foreground, background);
            if (wide_character(c) && x < width) {
                at(x++, y) = text_cell(0, foreground, background);
            }
        }
    }
};

class TermWriterTest : public ::testing::Test {
public:
    // Public, like editor_screen(), because random_screens() and the variants test use them from
    // outside the fixture.
    static constexpr int W = 40, H = 12;

protected:
    TermWriter writer{xterm()};
    ColourTerminal terminal{W, H};

    void SetUp() override {
        terminal.start();
        writer.reset(W, H);
    }

    // Writes screen with the cursor at (x, y); the terminal must then show it. The bytes sent.
    std::string show(const Screen &screen, int x, int y, bool cursor = true) {
        // The writer sends what it thinks has changed, so the whole grid is compared, not just the
        // edited cells: a stray erase or scroll elsewhere shows up too. The first wrong cell ends
        // the check, to keep one fault from filling the log.
        std::string bytes = writer.update(screen.cells, x, y, cursor);
        terminal.feed(bytes);
        for (int row = 0; row < H; row++) {
            for (int column = 0; column < W; column++) {
                const TermCell &want = screen.cells[static_cast<std::size_t>(row * W + column)];
                if (!terminal.shows(column, row, want)) {
                    ADD_FAILURE() << "cell " << column << "," << row << " after "
                                  << testing::PrintToString(bytes);
                    return bytes;
                }
            }
        }
        EXPECT_EQ(terminal.cursor_visible(), cursor);
        // A hidden cursor may be left anywhere, so its position counts only while it is visible.
        if (cursor) {
            EXPECT_EQ(terminal.cursor_x(), x);
            EXPECT_EQ(terminal.cursor_y(), y);
        }
        return bytes;
    }

public:
    static Screen editor_screen(int first_line) {
        Screen s(W, H);
        for (int x = 0; x < W; x++) {
            s.at(x, 0) = text_cell(' ', 16, 250);
            s.at(x, H - 1) = text_cell(' ', 16, 250);
        }
        s.text(1, 0, U"File", 16, 250);
        s.at(1, 0).foreground = 88;
        s.text(3, H - 1, U"Command " + std::u32string(1, U'0' + first_line % 10), 16, 250);
        for (int y = 1; y < H - 1; y++) {
            // The words depend on first_line + y alone, so row y of editor_screen(1) equals row y
            // + 1 of editor_screen(0) and the change can be shown by scrolling.
            int line = first_line + y;
            std::u32string words;
            for (int k = 0; k < (line * 7) % 30 + 3; k++) {
                words += static_cast<char32_t>(k % 5 == 4 ? ' ' : 'a' + (line * 3 + k) % 26);
            }
            s.text(0, y, words);
            s.at(W - 1, y) = text_cell(' ', 16, 250);
        }
        // The scroll bar marks keep their rows whatever first_line is, so scrolling whole rows
        // displaces them and the writer has to put them right.
        s.at(W - 1, 1) = text_cell('^', 16, 250);
        s.at(W - 1, 2) = text_cell('#', 16, 244);
        return s;
    }
};

TEST_F(TermWriterTest, EachChangeOfTheScreenIsShownInFewBytes) {
    Screen screen = editor_screen(0);
    show(screen, 0, 1);
    // Each change edits the screen left by the case before, so the order of the table matters. x
    // and y say where the cursor must end up, and an empty uses is found in any string, which
    // turns that check off.
    struct Case {
        const char *what;
        void (*change)(Screen &);
        int x, y;
        std::size_t most;  // bytes
        const char *uses;  // a sequence the bytes hold, or ""
    };
    const Case cases[] = {
        {"the cursor moves", [](Screen &) {}, 3, 4, 8, ""},
        {"a letter changes", [](Screen &s) { s.at(5, 4).character.code = 'Z'; }, 6, 4, 20, ""},
        {"a letter is inserted",
         [](Screen &s) {
             // The shift stops short of column 39, the scroll bar. Inserting a cell on the
             // terminal moves that column as well, so the 48 bytes have to cover its repair.
             for (int x = W - 2; x > 2; x--) {
                 s.at(x, 3) = s.at(x - 1, 3);
             }
             s.at(2, 3) = text_cell('q');
         },
         3, 3, 48, "\033[1@"},
        {"a letter is deleted",
         [](Screen &s) {
             for (int x = 2; x < W - 2; x++) {
                 s.at(x, 3) = s.at(x + 1, 3);
             }
             // The last text column becomes blank while the scroll bar stays, so here too a plain
             // deletion is not the whole change.
             s.at(W - 2, 3) = text_cell(' ');
         },
         2, 3, 48, "\033[1P"},
        {"the text scrolls a line",
         [](Screen &s) {
             // The new screen also lacks the Z typed earlier and has another digit in the status
             // row, so some cells must be rewritten besides the scroll.
             Screen next = editor_screen(1);
             s = next;
         },
         0, 10, 120, "\033[1S"},
        {"the text scrolls back",
         [](Screen &s) {
             Screen next = editor_screen(0);
             s = next;
         },
         0, 1, 120, "\033[1T"},
        {"the bar turns red", [](Screen &s) { s.at(2, 0).foreground = 88; }, 0, 1, 30, ""},
        {"a wide character comes in", [](Screen &s) { s.text(4, 5, U"\u4e2dx"); }, 4, 5, 40, ""},
        {"it goes", [](Screen &s) { s.text(4, 5, U"ab"); }, 4, 5, 40, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.change(screen);
        std::string bytes = show(screen, c.x, c.y);
        EXPECT_LE(bytes.size(), c.most) << testing::PrintToString(bytes);
        EXPECT_NE(bytes.find(c.uses), std::string::npos) << testing::PrintToString(bytes);
    }
    // Cells and cursor are the same as in the last case, so not even a cursor movement may be
    // sent; hiding the cursor then costs just its own sequence.
    EXPECT_EQ(show(screen, 4, 5), "") << "nothing changed, nothing sent";
    EXPECT_EQ(show(screen, 4, 5, false), "\033[?25l");
}

TEST_F(TermWriterTest, WithoutColoursReverseVideoAndTheDefaultColoursServe) {
    Screen screen(W, H);
    for (TermCell &c : screen.cells) {
        c = TermCell{};
    }
    screen.text(0, 0, U"menu", -1, -1);
    for (int x = 0; x < 4; x++) {
        screen.at(x, 0).reverse = true;
    }
    screen.text(0, 3, U"text", -1, -1);
    std::string bytes = show(screen, 0, 3);
    EXPECT_NE(bytes.find("\033[7m"), std::string::npos);
    // Only the 'm' loses reverse video; show() then confirms that "enu" kept it.
    screen.at(0, 0).reverse = false;
    show(screen, 1, 3);
}

void random_screens(TermWriter &writer, ColourTerminal &terminal, bool corner_unwritable) {
    constexpr int W = TermWriterTest::W, H = TermWriterTest::H;
    // The fixed seed takes every variant through the same run of screens, so a failure comes back
    // at the same round.
    std::mt19937 random(7);
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const int colours[] = {16, 231, 250, 244, 88, 3, 12, -1};
    const char32_t characters[] = {U'a', U'b', U' ', U' ', U'#', U'\u00e9', U'\u4e2d', U'z'};
    Screen screen = TermWriterTest::editor_screen(0);
    for (int round = 0; round < 300; round++) {
        SCOPED_TRACE(round);
        switch (pick(5)) {
        case 0:  // rows move
            screen = TermWriterTest::editor_screen(pick(4));
            break;
        case 1: {  // a stretch of one row moves sideways
            int y = pick(H), from = pick(W - 4), n = 1 + pick(3);
            // Copies from the right so that no source is overwritten early. With from = 10 and n =
            // 2, column 39 takes 37 and column 12 takes 10, while 10 and 11 stay and so appear
            // twice.
            for (int x = W - 1; x >= from + n; x--) {
                screen.at(x, y) = screen.at(x - n, y);
            }
            break;
        }
        default:
            for (int k = pick(12); k > 0; k--) {
                int x = pick(W), y = pick(H);
                std::u32string one(1, characters[pick(8)]);
                screen.text(x, y, one, colours[pick(8)], colours[pick(8)]);
            }
            break;
        }
        // Halves without their other half, as a surface may hold them, show as blanks.
        for (int y = 0; y < H; y++) {
            for (int x = 0; x < W; x++) {
                // A character written over one half of a wide one leaves the other half alone.
                // Such halves are blanked before update(), so the writer and the comparison work
                // from the same screen, in which each wide character has its right half.
                TermCell &c = screen.at(x, y);
                bool left_wide = x > 0 && wide_character(screen.at(x - 1, y).character.code);
                bool right = x + 1 < W && screen.at(x + 1, y).character.code == 0;
                if ((c.character.code == 0 && !left_wide) ||
                    (wide_character(c.character.code) && !right)) {
                    c.character = CellCharacter{};
                }
            }
        }
        int x = pick(W), y = pick(H);
        bool cursor = pick(4) != 0;
        std::string bytes = writer.update(screen.cells, x, y, cursor);
        terminal.feed(bytes);
        for (int row = 0; row < H; row++) {
            for (int column = 0; column < W; column++) {
                bool wide = wide_character(screen.at(column, row).character.code);
                // On a terminal that wraps at once, the bottom right cell cannot be filled without
                // scrolling. A wide character starting in column 38 needs that cell too, so both
                // of its columns are excused.
                bool corner = row == H - 1 && column + (wide ? 2 : 1) >= W && corner_unwritable;
                if (!corner && !terminal.shows(column, row, screen.at(column, row))) {
                    ADD_FAILURE() << "cell " << column << "," << row << " shows "
                                  << terminal.describe(column, row) << ", not "
                                  << describe(screen.at(column, row)) << ", after "
                                  << testing::PrintToString(bytes);
                    return;
                }
            }
        }
        for (int row = 0; row < H; row++) {
            for (int column = 0; column < W; column++) {
                TermCell believed;
                bool corner = row == H - 1 && column == W - 1 && corner_unwritable;
                // Compares the writer's record with the terminal wherever shown_at() reports a
                // cell. A wrong record may do no harm in this round, but a later update that
                // relies on it would skip a cell that needs sending.
                if (!corner && writer.shown_at(column, row, &believed) &&
                    !terminal.shows(column, row, believed)) {
                    ADD_FAILURE() << "the writer holds cell " << column << "," << row << " to show "
                                  << describe(believed) << ", it shows "
                                  << terminal.describe(column, row) << ", after "
                                  << testing::PrintToString(bytes);
                    return;
                }
            }
        }
        EXPECT_EQ(terminal.cursor_visible(), cursor);
        if (cursor && (terminal.cursor_x() != x || terminal.cursor_y() != y)) {
            ADD_FAILURE() << "the cursor is not at " << x << "," << y << " after "
                          << testing::PrintToString(bytes);
            return;
        }
    }
}

// Terminals that lack one thing or another.
struct Variant {
    const char *name;
    // Takes capabilities away from the xterm set; an empty string stands for one the terminal
    // lacks.
    void (*change)(TermWriterCapabilities &);
};
const Variant variants[] = {
    {"xterm", [](TermWriterCapabilities &) {}},
    {"no erasing in colour", [](TermWriterCapabilities &c) { c.back_color_erase = false; }},
    {"wraps at once", [](TermWriterCapabilities &c) { c.eat_newline_glitch = false; }},
    {"no scrolling, inserting or deleting",
     [](TermWriterCapabilities &c) {
         c.change_scroll_region.clear();
         c.parm_ich.clear();
         c.parm_dch.clear();
         c.erase_chars.clear();
         c.column_address.clear();
         c.row_address.clear();
     }},
};

TEST(TermWriterVariants, RandomScreensAreShownExactly) {
    constexpr int W = TermWriterTest::W, H = TermWriterTest::H;
    for (const Variant &variant : variants) {
        SCOPED_TRACE(variant.name);
        TermWriterCapabilities caps = xterm();
        variant.change(caps);
        TermWriter writer(caps);
        writer.reset(W, H);
        // The emulator gets the same two flags as the writer; if they differed, correct output
        // would be shown wrongly.
        ColourTerminal terminal(W, H, caps.back_color_erase, caps.eat_newline_glitch);
        terminal.start();
        // True only for the variant that wraps at once; the others must show the corner as well.
        random_screens(writer, terminal, caps.auto_right_margin && !caps.eat_newline_glitch);
        // Ends the run at the first variant that fails.
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

}  // namespace
}  // namespace quill
