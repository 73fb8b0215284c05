// The headless desktop: a grid of character cells in memory, input from a script or from tests,
// and dumps of what a person would see. Knows nothing of windows or of the editor.
//
// A script is text, one step a line (blank lines and lines starting with '#' are skipped):
//   size 100x30          the desktop's size, only before the first event (default 80x25)
//   frames free          top-level windows may take any size, as on a pixel desktop (only
//                        before the first event; by default they fill the desktop, as in a
//                        terminal)
//   desktop pixels 640x480  a pixel desktop of that many pixels with real fonts, drawn into a
//                        picture (only before the first event); X and Y are then pixels
//   keys TEXT            TEXT as typed; <Name> is a special key (see below), <lt> is '<'
//   press [BUTTON] X Y   a mouse button (left, middle or right; default left) pressed at cell
//   release [BUTTON] X Y
//   move X Y             the pointer moves to a cell (with the buttons still held)
//   click [BUTTON] X Y   press and release
//   wheel up|down X Y [N]  N wheel notches (default 1) at a cell
//   resize 100x30        the desktop changes size
//   drop NAME...         files dropped on the desktop (names separated by blanks; "a b" quotes)
//   paste TEXT           a pasted piece of text; \n is a line break, \\ a backslash
//   wait MS              MS milliseconds pass (the clock stands still otherwise: two clicks on
//                        one cell with no wait between them are a double-click)
//   close                the user closes the window
//   dump                 writes the screen: rows of text
//   dump colours         the same with a row of colour letters under each row
//   dump image NAME.png  a pixel desktop's picture written to a PNG file, and a line naming it
// X counts columns and Y rows, both from 0. Key names (case does not matter): Esc, Enter (CR,
// Return), Tab, BS, Space, Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert (Ins), Del,
// F1 .. F12, and modifiers before them or before a letter: C- (Ctrl), S- (Shift), A- or M- (Alt),
// as in <C-x>, <A-f>, <S-F5>, <C-Home>.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/cell_text.h"
#include "platform/pixel_canvas.h"

namespace quill {

struct HeadlessStep {
    enum class Kind {
        Event,  // event happens
        Dump,   // the screen is written (colours: with colour rows)
    };
    Kind kind = Kind::Event;
    BackendEvent event;
    bool colours = false;
    std::string image;  // a Dump of the picture: the PNG file it goes to
    int line = 0;       // the script line it came from
};

struct HeadlessScript {
    int columns = 80;  // pixels across on a pixel desktop
    int rows = 25;     // pixels down on a pixel desktop
    bool frames_fill = true;
    bool pixels = false;  // a pixel desktop with real fonts
    std::vector<HeadlessStep> steps;
    long long clock_ms = 0;  // the time the next event happens at (advanced by "wait")
};

// Parses script text. False with error set to "line N: what is wrong" for a line it cannot
// read; script then holds nothing.
bool parse_headless_script(std::string_view text, HeadlessScript &script, std::string &error);
// Reads and parses the file at path; false with error set when it cannot be read or parsed.
bool load_headless_script(const std::string &path, HeadlessScript &script, std::string &error);
// The events of TEXT in a keys line; false with error set for an unknown <name>.
bool parse_headless_keys(std::string_view text, std::vector<BackendEvent> &events,
                         std::string &error);

struct HeadlessCell {
    char32_t character = ' ';  // 0: the right half of the wide character before it
    BackendColour foreground{0, 0, 0};
    BackendColour background{0, 0, 0};
    bool inverted = false;            // XORed an odd number of times (the cursor block)
    char32_t marks[CELL_MARKS] = {};  // combining marks on the character, 0 where none
};

class HeadlessBackend : public DesktopBackend {
public:
    HeadlessBackend(int columns = 80, int rows = 25);
    ~HeadlessBackend() override;
    // Why add_script could not make the script's pixel desktop (empty when it could).
    const std::string &error() const { return error_; }

    // Input: steps run in order, one event per wait. A dump runs when the program next waits
    // for input without polling (it has finished with the input before it). After the last
    // step input has ended (the window system then closes the windows). add_script also gives
    // the desktop the script's size.
    void add_script(const HeadlessScript &script);
    void push_event(const BackendEvent &event);
    void push_dump(bool colours, const std::string &image = "");
    // Makes the desktop a pixel desktop of width by height pixels drawn with real fonts (false
    // with message when the fonts cannot be had; the desktop stays as it was).
    bool use_pixels(int width, int height, std::string &message);
    // The pixel desktop's picture; null on a character desktop.
    const PixelCanvas *picture() const { return picture_.get(); }
    // Where dumps go; default standard output.
    void set_dump_writer(std::function<void(const std::string &)> writer);
    void set_frames_fill(bool fill) { frames_fill_ = fill; }
    // While open, running out of steps is not the end of input: waits just find nothing (for
    // tests that poll; a blocking wait would then never return).
    void keep_input_open(bool open) { input_open_ = open; }

    // What a person would see (a pixel desktop: a header line only).
    std::string dump(bool colours) const;
    // Writes a pixel desktop's picture to path; the line that says so (or why not).
    std::string dump_image(const std::string &path) const;
    std::string row_text(int row) const;  // trailing blanks removed
    const HeadlessCell &cell(int column, int row) const;
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // The first inverted cell in reading order; false when none.
    bool cursor_cell(int *column, int *row) const;
    const std::string &title() const { return title_; }
    int beeps() const { return beeps_; }
    int presents() const { return presents_; }
    int dumps_written() const { return dumps_written_; }
    bool suspended() const { return suspended_; }
    void resize(int columns, int rows);  // the desktop changes size now (a Resize event follows)

    DesktopMetrics metrics() const override;
    void fill_rect(const BackendRect &rect, BackendColour colour, const BackendRect &clip) override;
    void draw_text(int x, int y, std::string_view bytes, const BackendFont &font,
                   BackendColour foreground, BackendColour background, bool opaque,
                   const BackendRect &clip) override;
    void xor_rect(const BackendRect &rect, BackendColour colour, const BackendRect &clip) override;
    void draw_line(int x0, int y0, int x1, int y1, BackendColour colour,
                   const BackendRect &clip) override;
    void measure_text(std::string_view bytes, const BackendFont &font, int *width,
                      int *height) const override;
    std::vector<std::string> font_faces() const override;
    bool set_cell_font(const std::string &face, int points) override;
    std::vector<int> font_sizes(const std::string &face) const override;
    void place_cursor(CursorPlace place, int x, int y) override;
    // Where a terminal would put its own cursor now: the place the window system last asked
    // for, and for `at` the cell.
    CursorPlace cursor_place(int *column, int *row) const;
    void present() override;
    void set_title(const std::string &title) override;
    void beep() override;
    void suspend() override;
    void resume() override;
    bool wait_event(BackendEvent &event, int timeout_ms) override;
    bool input_ended() const override;

private:
    HeadlessCell &at(int column, int row) { return cells_[row * columns_ + column]; }
    bool inside(int column, int row, const BackendRect &clip) const;
    std::string cursor_words() const;  // ", cursor ..." or ", no cursor" for a dump's header
    void toggle_xor(const BackendRect &rect);
    void forget_xor(const BackendRect &rect, const BackendRect &clip);

    int columns_;  // pixels across on a pixel desktop
    int rows_;
    std::unique_ptr<PixelCanvas> picture_;  // a pixel desktop's picture, else null
    std::vector<BackendRect> xored_;        // on it, the rectangles XORed an odd number of times
    bool frames_fill_ = true;
    bool input_open_ = false;
    std::vector<HeadlessCell> cells_;  // rows_ * columns_, row by row
    std::vector<HeadlessStep> steps_;  // still to come
    std::size_t next_step_ = 0;
    std::function<void(const std::string &)> dump_writer_;
    std::string title_;
    CursorPlace place_ = CursorPlace::block;
    int place_x_ = 0;
    int place_y_ = 0;
    int beeps_ = 0;
    int presents_ = 0;
    int dumps_written_ = 0;
    bool suspended_ = false;
    std::string error_;
};

}  // namespace quill
