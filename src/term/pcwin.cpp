#include "term/pcwin.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "buffer/blk.h"
#include "buffer/chars.h"
#include "buffer/misc.h"
#include "buffer/preserve.h"
#include "buffer/tmp.h"
#include "ex/lquill.h"
#include "ex/optvar.h"
#include "platform/clipboard.h"
#include "platform/cp1252.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/tty.h"
#include "platform/utf8.h"
#include "platform/windows.h"
#include "term/curses.h"
#include "term/redraw.h"
#include "term/tio.h"
#include "visual/cut.h"
#include "visual/input.h"
#include "visual/move1.h"
#include "visual/vi.h"
#include "win/wcolor.h"
#include "win/winbar.h"
#include "win/winchque.h"
#include "win/winchr.h"
#include "win/windefer.h"
#include "win/winqueue.h"
#include "win/wintop.h"
#include "win/wmenus.h"
#include "win/wqlset.h"

namespace quill {

int vmode = 0;
std::int16_t grid_rows = -1;
std::int16_t grid_cols = -1;
std::int16_t cur_col = 0;
std::int16_t cur_row = 0;
std::int16_t bell_enabled = 1;
std::int16_t resize_count = 0;

namespace {

constexpr int MIN_ROWS = 2;  // the smallest grid a window size gives
constexpr int MIN_COLUMNS = 30;

// One cell of the image: a character in UTF-8 with its combining marks (in a cp1252 text the
// byte's Unicode character; a byte with none stays as it is), or the right half of a wide
// character.
constexpr int CELL_BYTES = 14;  // a character with a few marks; more marks go unshown
struct ScreenCell {
    char bytes[CELL_BYTES];  // the character, not terminated
    std::uint8_t length;     // its bytes; 0 for the right half of the wide character before it
    std::uint8_t wide;       // 1: a wide character, whose right half is the next cell
};
constexpr ScreenCell BLANK_CELL = {{' '}, 1, 0};

// One row of the screen image.
struct ScreenRow {
    std::unique_ptr<ScreenCell[]> text;      // grid_cols + 2 cells; null for a blank row
    std::unique_ptr<std::uint16_t[]> attrs;  // grid_cols + 1 attribute codes (ATTR_*)
    std::uint16_t changed = 0;               // non-zero: repaint at the next flush
};

std::vector<ScreenRow> image;       // grid_rows rows while the image exists
std::unique_ptr<char[]> blank_row;  // grid_cols + 2 blanks and a NUL

// A UTF-8 sequence whose bytes are still coming through v_put.
char pending[4];
int pending_length = 0;     // bytes of it so far
int pending_need = 0;       // bytes it takes
bool image_exists = false;  // init_pcwin ran and the image was not freed since
bool running = true;        // false once the quit message came
HPEN erase_pen = nullptr;   // made by erase_window until erase_release_resources
HBRUSH erase_brush = nullptr;
int held_code = -1;           // the code byte of a function key not yet delivered
unsigned char read_kind = 0;  // ttyread_kind
bool wait_ended = false;      // win_end_key_wait asked, ttyread_take_wait_ended not yet

bool fake_source = false;          // keys come from arrivals, not from standard input
std::deque<std::string> arrivals;  // the keys of each fake read, in order

void settle_size() {
    if (grid_cols < 0) {
        grid_cols = static_cast<std::int16_t>(win_quill_settings.start_columns);
    }
    if (grid_rows < 0) {
        grid_rows = static_cast<std::int16_t>(win_quill_settings.start_rows);
    }
}

bool inside(int row, int column) {
    return image_exists && row >= 0 && row < grid_rows && column >= 0 && column < grid_cols;
}

ScreenRow &cursor_row() {
    return image[static_cast<std::size_t>(cur_row)];
}

// Gives a blank row its text, all blanks in the normal attribute.
void give_text(ScreenRow &row) {
    if (row.text == nullptr) {
        row.text = std::make_unique<ScreenCell[]>(static_cast<std::size_t>(grid_cols) + 2);
        std::fill_n(row.text.get(), grid_cols + 2, BLANK_CELL);
        std::fill_n(row.attrs.get(), grid_cols + 1, ATTR_NORMAL);
    }
}

// Before column of row is written: a wide character it is half of loses its other half.
void break_wide(ScreenRow &row, int column) {
    if (row.text == nullptr || column < 0 || column >= grid_cols) {
        return;
    }
    ScreenCell &cell = row.text[column];
    if (cell.length == 0 && column > 0) {
        row.text[column - 1] = BLANK_CELL;
    } else if (cell.wide && column + 1 < grid_cols) {
        row.text[column + 1] = BLANK_CELL;
    }
    cell = BLANK_CELL;
}

ScreenRow new_blank_row() {
    ScreenRow row;
    row.attrs = std::make_unique<std::uint16_t[]>(static_cast<std::size_t>(grid_cols) + 1);
    row.changed = 1;
    return row;
}

void mark_changed(int from) {
    for (int row = std::max(from, 0); row < grid_rows; row++) {
        image[static_cast<std::size_t>(row)].changed = 1;
    }
}

// The cursor goes to the next row; past the last row the image scrolls up.
void next_row() {
    if (cur_row + 1 >= grid_rows) {
        win_scroll(0);
        cur_row = static_cast<std::int16_t>(grid_rows - 1);
    } else {
        cur_row++;
    }
    if (win_in_ex_or_srch) {
        tio_exwrote();
    }
}

// Stores one character (bytes, length, taking cells columns) at the cursor and moves past it. A
// wide character that does not fit at the end of the row goes whole to the next row; a mark
// (cells 0) joins the character before it.
void put_character(const char *bytes, int length, int cells) {
    if (!inside(cur_row, cur_col)) {
        return;  // the callers keep the cursor inside; a slip writes nothing
    }
    ScreenRow &row = cursor_row();
    row.changed = 1;
    give_text(row);
    if (cells == 0) {
        int column = cur_col - 1;
        if (column > 0 && row.text[column].length == 0) {
            column--;
        }
        if (column >= 0) {
            ScreenCell &base = row.text[column];
            if (base.length + length <= CELL_BYTES) {
                std::memcpy(base.bytes + base.length, bytes, static_cast<std::size_t>(length));
                base.length = static_cast<std::uint8_t>(base.length + length);
            }
            return;
        }
        cells = 1;
    }
    if (cells == 2 && cur_col + 1 >= grid_cols) {
        put_character(" ", 1, 1);
        put_character(bytes, length, cells);
        return;
    }
    break_wide(row, cur_col);
    ScreenCell &cell = row.text[cur_col];
    cell.length = static_cast<std::uint8_t>(std::min(length, CELL_BYTES));
    std::memcpy(cell.bytes, bytes, cell.length);
    cell.wide = cells == 2 ? 1 : 0;
    row.attrs[cur_col] = static_cast<std::uint16_t>(vmode);
    if (cells == 2) {
        break_wide(row, cur_col + 1);
        row.text[cur_col + 1].length = 0;
        row.attrs[cur_col + 1] = static_cast<std::uint16_t>(vmode);
    }
    cur_col = static_cast<std::int16_t>(cur_col + cells);
    if (cur_col >= grid_cols) {
        cur_col = 0;
        next_row();
    }
}

// A byte that is no character of the text: shown as itself (the window shows such a byte as
// its code page 1252 character).
void put_byte(unsigned char c) {
    char byte = static_cast<char>(c);
    put_character(&byte, 1, 1);
}

// The bytes of an unfinished UTF-8 sequence go out one by one.
void flush_pending() {
    int length = pending_length;
    pending_length = pending_need = 0;
    for (int i = 0; i < length; i++) {
        put_byte(static_cast<unsigned char>(pending[i]));
    }
}

void put_decoded(const char *bytes, int length) {
    int used = 1;
    char32_t code = utf8_decode(bytes, bytes + length, &used);
    if ((code & kUtf8InvalidByte) != 0 || used != length) {
        for (int i = 0; i < length; i++) {
            put_byte(static_cast<unsigned char>(bytes[i]));
        }
        return;
    }
    put_character(bytes, length, char_joins(code) ? 0 : std::min(char_cells(code), 2));
}

void put_cp1252(unsigned char c) {
    char32_t code = cp1252_to_unicode(c);
    if (code == 0) {
        put_byte(c);
        return;
    }
    std::string bytes;
    append_utf8(bytes, code);
    put_character(bytes.data(), static_cast<int>(bytes.size()), 1);
}

void put_utf8(unsigned char c) {
    if (pending_length > 0 && (c & 0xC0) == 0x80) {
        pending[pending_length++] = static_cast<char>(c);
        if (pending_length == pending_need) {
            int length = pending_length;
            pending_length = pending_need = 0;
            put_decoded(pending, length);
        }
        return;
    }
    flush_pending();
    int need = utf8_multibyte_length(c);
    if (need == 0) {
        put_byte(c);
        return;
    }
    pending[0] = static_cast<char>(c);
    pending_length = 1;
    pending_need = need;
}

// An ASCII character over a cell that is no half of a wide one: the common case, kept short.
bool put_ascii(unsigned char byte) {
    if (pending_length > 0 || !inside(cur_row, cur_col)) {
        return false;
    }
    ScreenRow &row = cursor_row();
    if (row.text == nullptr) {
        return false;
    }
    ScreenCell &cell = row.text[cur_col];
    if (cell.wide || cell.length == 0) {
        return false;
    }
    row.changed = 1;
    cell.bytes[0] = static_cast<char>(byte);
    cell.length = 1;
    row.attrs[cur_col] = static_cast<std::uint16_t>(vmode);
    if (++cur_col >= grid_cols) {
        cur_col = 0;
        next_row();
    }
    return true;
}

void put_visible(int c) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
        if (put_ascii(byte)) {
            return;
        }
        flush_pending();
        char ascii = static_cast<char>(byte);
        put_character(&ascii, 1, 1);
    } else if (text_is_utf8()) {
        put_utf8(byte);
    } else {
        put_cp1252(byte);
    }
}

// The image of the old grid, kept while the new one is built so that ex output stays in view.
struct OldImage {
    std::vector<ScreenRow> rows;
    int columns = 0;
    int cursor_row = 0;
    int cursor_column = 0;
};

// Builds the image at the grid size; with old given, its rows are kept, aligned to the bottom
// (where the ex prompt is), cut to the new width.
void build_image(OldImage *old) {
    settle_size();
    image.clear();
    image.resize(static_cast<std::size_t>(grid_rows));
    for (ScreenRow &row : image) {
        row = new_blank_row();
        row.changed = 0;
    }
    pending_length = pending_need = 0;
    blank_row = std::make_unique<char[]>(static_cast<std::size_t>(grid_cols) + 4);
    std::memset(blank_row.get(), ' ', static_cast<std::size_t>(grid_cols) + 2);
    blank_row[static_cast<std::size_t>(grid_cols) + 2] = '\0';
    blank_row[static_cast<std::size_t>(grid_cols) + 3] = '\0';
    image_exists = true;
    cur_col = cur_row = 0;
    if (old == nullptr) {
        return;
    }
    int kept = std::min<int>(grid_rows, static_cast<int>(old->rows.size()));
    int skipped = static_cast<int>(old->rows.size()) - kept;
    int width = std::min(grid_cols, static_cast<std::int16_t>(old->columns));
    for (int i = 0; i < kept; i++) {
        ScreenRow &from = old->rows[static_cast<std::size_t>(skipped + i)];
        ScreenRow &to = image[static_cast<std::size_t>(grid_rows - kept + i)];
        to.changed = 1;
        if (from.text != nullptr) {
            give_text(to);
            std::copy_n(from.text.get(), width, to.text.get());
            std::copy_n(from.attrs.get(), width, to.attrs.get());
            if (width > 0 && to.text[width - 1].wide) {
                to.text[width - 1] = BLANK_CELL;  // its right half was cut off
            }
        }
    }
    // The cursor keeps its column and its distance from the bottom row.
    int row = old->cursor_row + grid_rows - static_cast<int>(old->rows.size());
    cur_row = static_cast<std::int16_t>(std::clamp(row, 0, grid_rows - 1));
    cur_col = static_cast<std::int16_t>(std::clamp<int>(old->cursor_column, 0, grid_cols - 1));
}

void rebuild(int columns, int rows) {
    OldImage old;
    old.rows = std::move(image);
    old.columns = grid_cols;
    old.cursor_row = cur_row;
    old.cursor_column = cur_col;
    grid_cols = static_cast<std::int16_t>(columns);
    grid_rows = static_cast<std::int16_t>(rows);
    // Ex mode writes lines: they stay in view. Visual mode redraws its whole screen at the next
    // key read.
    build_image(mode == MODE_EX ? &old : nullptr);
    if (mode != MODE_EX) {
        redraw(0, false);
    }
}

// The colour element of an attribute code.
int element_of(int attribute) {
    switch (attribute) {
    case ATTR_NORMAL:
        return 0;
    case ATTR_STANDOUT:
        return 1;
    case ATTR_POPUP:
    case ATTR_SELECTION:
        return 2;
    default:
        return 3;
    }
}

const WTERMCOLOR &active_scheme() {
    if (win_colors.mode < 0 || win_colors.mode > 4) {
        win_colors.mode = 0;
    }
    return win_colors.schemes[win_colors.mode];
}

// The colours the colour command gave a screen attribute code.
constexpr int COLOR_ROLE_COUNT = ATTR_COUNT;
struct RoleColour {
    COLORREF foreground;
    COLORREF background;
    bool set;
};
RoleColour role_colours[COLOR_ROLE_COUNT] = {};

// The sixteen colours of the PC's text attribute, in its order.
COLORREF pc_colour(int index) {
    static constexpr COLORREF colours[16] = {
        RGB(0, 0, 0),     RGB(0, 0, 170),    RGB(0, 170, 0),    RGB(0, 170, 170),
        RGB(170, 0, 0),   RGB(170, 0, 170),  RGB(170, 85, 0),   RGB(170, 170, 170),
        RGB(85, 85, 85),  RGB(85, 85, 255),  RGB(85, 255, 85),  RGB(85, 255, 255),
        RGB(255, 85, 85), RGB(255, 85, 255), RGB(255, 255, 85), RGB(255, 255, 255)};
    return colours[index & 0x0F];
}

void use_element(HDC hdc, int element) {
    const WTERMCOLOR &scheme = active_scheme();
    SetTextColor(hdc, scheme.foreground[element]);
    SetBkColor(hdc, scheme.background[element]);
}

void use_attribute(HDC hdc, int attribute) {
    if (attribute >= 0 && attribute < COLOR_ROLE_COUNT && role_colours[attribute].set) {
        SetTextColor(hdc, role_colours[attribute].foreground);
        SetBkColor(hdc, role_colours[attribute].background);
        return;
    }
    use_element(hdc, element_of(attribute));
}

bool blank_cell(const ScreenCell &cell) {
    return cell.length == 1 && cell.bytes[0] == ' ';
}

// The UTF-8 text of cells from..to-1 (right halves of wide characters add nothing) into text.
void cells_text(const ScreenCell *cells, int from, int to, std::string &text) {
    text.clear();
    for (int k = from; k < to; k++) {
        if (cells[k].length == 1) {
            text += cells[k].bytes[0];
        } else {
            text.append(cells[k].bytes, cells[k].length);
        }
    }
}

std::string cells_text(const ScreenCell *cells, int from, int to) {
    std::string text;
    cells_text(cells, from, to, text);
    return text;
}

void paint_row(HDC hdc, int row_number) {
    const ScreenRow &row = image[static_cast<std::size_t>(row_number)];
    int y = row_number * line_space;
    if (row.text == nullptr) {
        use_attribute(hdc, ATTR_NORMAL);
        TextOut(hdc, 0, y, blank_row.get(), grid_cols);
        return;
    }
    const ScreenCell *cells = row.text.get();
    int last = grid_cols - 1;
    while (last >= 0 && blank_cell(cells[last])) {
        last--;
    }
    int start = 0;
    while (start <= last) {
        int end = start + 1;
        while (end <= last && row.attrs[end] == row.attrs[start]) {
            end++;
        }
        use_attribute(hdc, row.attrs[start]);
        static std::string text;  // kept between paints: no allocation per run
        cells_text(cells, start, end, text);
        TextOut(hdc, start * char_space, y, text.data(), static_cast<int>(text.size()));
        start = end;
    }
    if (start < grid_cols) {
        use_attribute(hdc, ATTR_NORMAL);
        TextOut(hdc, start * char_space, y, blank_row.get(), grid_cols - start);
    }
}

void draw_cursor(HDC hdc) {
    if (!inside(cur_row, cur_col)) {
        return;
    }
    COLORREF colour = active_scheme().cursor;
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ old_pen = SelectObject(hdc, pen);
    HGDIOBJ old_brush = SelectObject(hdc, brush);
    int old_rop = SetROP2(hdc, R2_XORPEN);
    int x = cur_col * char_space;
    int y = cur_row * line_space;
    Rectangle(hdc, x, y, x + char_space, y + line_space);
    SetROP2(hdc, old_rop);
    SelectObject(hdc, old_pen);
    SelectObject(hdc, old_brush);
    DeleteObject(pen);
    DeleteObject(brush);
    cursor_row().changed = 1;  // the next paint takes the block away
}

constexpr std::int32_t SCROLL_RANGE = 32767;  // the largest position of the 16-bit scroll bar

// The cursor's display column from 1, the horizontal scroll included.
std::int32_t cursor_display_column() {
    std::int32_t line = pos_line(cursor);
    if (line < 1 || line > nlines) {
        return 1;
    }
    pfetch(line);
    return mark2phys(cursor, ptext, 0) + leftcol + 1;
}

void update_bars() {
    if (nlines <= 0) {
        return;
    }
    std::int32_t line = pos_line(cursor);
    SetScrollRange(ghWnd, SB_VERT, 1,
                   static_cast<std::int16_t>(std::min<std::int32_t>(nlines, SCROLL_RANGE)), FALSE);
    SetScrollPos(ghWnd, SB_VERT, static_cast<std::int16_t>(scroll_bar_position(line)), TRUE);
    std::int32_t column = cursor_display_column();
    if (nlines != bar_nlines || line != bar_current_line || column != bar_current_col) {
        bar_nlines = nlines;
        bar_current_line = line;
        bar_current_col = column;
        paint_status_window(0);
    }
}

// What a window closed under the running editor does: nothing typed is lost. Unsaved text is
// kept as the fatal path keeps it, then the temp file goes.
[[noreturn]] void quit_while_running() {
    input_end_now();
    if (tmpfd >= 0 && (viflags & FILE_MODIFIED)) {
        char saved[1024];
        if (preserve_text(saved, sizeof saved)) {
            std::fprintf(stderr, "The window was closed; the text was preserved in \"%s\"\n",
                         saved);
        } else {
            deathtrap(0);  // keeps the temp file and says where
        }
    }
    tmpabort(true);
    cutend();
    std::exit(0);
}

// Takes one key from the keystroke queue: a byte, or "#" and the code of a function key.
int take_key(char *buffer, int room) {
    if (held_code >= 0) {
        buffer[0] = static_cast<char>(held_code);
        held_code = -1;
        charkey -= 1;
        read_kind = KEY_FUNCTION;
        return 1;
    }
    int c = winch_getch();
    read_kind = winch_last_sent() ? KEY_SENT : 0;
    if (c != 0 || winch_getch_empty()) {
        buffer[0] = static_cast<char>(c);
        charkey -= 1;
        return 1;
    }
    read_kind |= KEY_FUNCTION;
    buffer[0] = '#';
    int code = winch_getch();
    if (room < 2) {
        held_code = code;  // the caller has room for one: the code comes with the next read
        charkey -= 1;
        return 1;
    }
    buffer[1] = static_cast<char>(code);
    charkey -= 2;
    return 2;
}

// The messages are pumped until a key is queued, the open input is asked to end, or (timeout
// positive) that many tenths of a second have passed.
int read_window(char *buffer, int room, int timeout) {
    win_flush();
    win_run_deferred();
    if (held_code >= 0) {
        return take_key(buffer, room);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout * 100);
    while (running && charkey < win_char_count() && !wait_ended) {
        if (timeout > 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !WaitMessageTimeout(static_cast<int>(left.count()))) {
                break;
            }
        }
        MSG message;
        running = GetMessage(&message, nullptr, 0, 0) != 0;
        if (int signal_number = tty_take_fatal_signal()) {
            deathtrap(signal_number);  // deferred by a long command that waits for a key
        }
        if (!running) {
            break;
        }
        if (status_hWnd != nullptr && IsDialogMessage(status_hWnd, &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    if (!running) {
        quit_while_running();
    }
    if (charkey < win_char_count()) {
        return 0;  // the time ran out, or the open input is to end
    }
    return take_key(buffer, room);
}

int read_fake(char *buffer, int room) {
    if (arrivals.empty()) {
        return 0;
    }
    std::string &next = arrivals.front();
    int count = std::min(room, static_cast<int>(next.size()));
    std::memcpy(buffer, next.data(), static_cast<size_t>(count));
    next.erase(0, static_cast<size_t>(count));
    if (next.empty()) {
        arrivals.pop_front();
    }
    return count;
}

int next_wait_ms =
    0;  // a timed read of the terminal waits this many milliseconds instead (0: its tenths)

int read_terminal(char *buffer, int room, int timeout) {
    for (;;) {
        if (tty_take_resize()) {
            getsize(true);
        }
        int wait_ms = std::exchange(next_wait_ms, 0);
        int got = timeout > 0 && wait_ms > 0 ? tty_read_ms(0, buffer, room, wait_ms)
                                             : tty_read(0, buffer, room, timeout);
        if (int signal_number = tty_take_fatal_signal()) {
            deathtrap(signal_number);  // deferred by a long command that waits for a key
        }
        if (got == TTY_INTERRUPTED) {
            if (timeout > 0) {
                return 0;
            }
            continue;
        }
        return got < 0 ? 0 : got;
    }
}

// The cursor's place on the screen: (column, row).
void screen_position(int *column, int *row) {
    std::int32_t line = pos_line(cursor);
    if (line < 1 || line > nlines) {
        *column = *row = 0;
        return;
    }
    pfetch(line);
    *column = mark2phys(cursor, ptext, 0);
    *row = physrow;
}

bool may_scroll() {
    return V_from != 0 || (vi_mode & (KC_COMMAND | KC_INPUT | KC_REPLACE)) != 0;
}

// Never while an input is open: the cursor stays where the typing goes on (a click ends the input
// first, then moves it).
bool may_move_cursor() {
    return !input_active() && may_scroll();
}

// One step as the user's own move: a failed one leaves the cursor where it was.
void step(LINEPOS target, std::uint16_t flags) {
    cursor = adjmove(cursor, target, static_cast<std::uint16_t>(USER_MOVE | flags));
}

void move_rows_to(int target_row) {
    int column = 0, row = 0;
    screen_position(&column, &row);
    while (row != target_row) {
        int before = row;
        step(m_updnto(cursor, 1, target_row > row ? 'j' : 'k'), KEEP_COL);
        screen_position(&column, &row);
        if (row == before) {
            break;
        }
    }
}

// Whether the character at pos takes two cells (a wide character of UTF-8 text).
bool wide_at(LINEPOS pos) {
    pfetch(pos_line(pos));
    int index = pos_col(pos);
    if (!text_is_utf8() || index >= plen || static_cast<unsigned char>(ptext[index]) < 0x80) {
        return false;
    }
    return char_cells(text_char(ptext, index, nullptr)) == 2;
}

void move_columns_to(int target_column) {
    int column = 0, row = 0;
    screen_position(&column, &row);
    while (column != target_column) {
        LINEPOS before = cursor;
        int before_column = column;
        bool right = target_column > column;
        step(right ? m_right(cursor, 1, 'l', 0) : m_left(cursor, 1), 0);
        if (right && cursor <= before && before != 0) {  // 0: no text, no position to move from
            pfetch(pos_line(before));
            int next = char_next(ptext, pos_col(before));
            if (next < plen) {
                cursor = make_pos(pos_line(before), next);  // one whole character on
            }
        }
        screen_position(&column, &row);
        if (column == before_column) {
            break;
        }
        if (right ? column >= target_column : column <= target_column) {
            // A wide character (a tab) passed the target: the nearer side wins; the right half
            // of a character two cells wide is that character's.
            bool right_half = right && column - before_column == 2 &&
                              target_column == before_column + 1 && wide_at(before);
            if (column != target_column && (right_half || std::abs(before_column - target_column) <
                                                              std::abs(column - target_column))) {
                cursor = before;
            }
            break;
        }
    }
}

}  // namespace

int scroll_bar_position(std::int32_t line) {
    line = std::clamp<std::int32_t>(line, 1, std::max(nlines, 1));
    if (nlines <= SCROLL_RANGE) {
        return line;
    }
    return static_cast<int>(1 + std::int64_t{line - 1} * (SCROLL_RANGE - 1) / (nlines - 1));
}

std::int32_t scroll_bar_line(int position) {
    position = std::clamp(position, 1, SCROLL_RANGE);
    if (nlines <= SCROLL_RANGE) {
        return position;
    }
    return static_cast<std::int32_t>(1 + std::int64_t{position - 1} * (nlines - 1) /
                                             (SCROLL_RANGE - 1));
}

void v_move(int column, int row) {
    flush_pending();
    cur_col = static_cast<std::int16_t>(column);
    cur_row = static_cast<std::int16_t>(row);
}

void v_up() {
    if (cur_row > 0) {
        cur_row--;
    }
}

int v_put(int c) {
    if (!image_exists) {
        return c;
    }
    switch (c) {
    case 7:
        if (bell_enabled) {
            MessageBeep(0);
        }
        break;
    case 8:
        if (cur_col > 0) {
            cur_col--;
        }
        if (inside(cur_row, cur_col) && cursor_row().text != nullptr) {
            break_wide(cursor_row(), cur_col);
            cursor_row().changed = 1;  // shown at the next paint rather than left stale
        }
        break;
    case '\n':
        cur_col = 0;
        if (cur_row >= 0 && cur_row < grid_rows) {
            next_row();
        }
        break;
    case '\r':
        cur_col = 0;
        break;
    default:
        put_visible(c);
        break;
    }
    return c;
}

void v_ce() {
    if (!image_exists || cur_row < 0 || cur_row >= grid_rows) {
        return;
    }
    ScreenRow &row = cursor_row();
    row.changed = 1;
    int from = std::clamp<int>(cur_col, 0, grid_cols);
    if (row.text != nullptr) {
        break_wide(row, from);
        std::fill(row.text.get() + from, row.text.get() + grid_cols, BLANK_CELL);
    }
    std::fill(row.attrs.get() + from, row.attrs.get() + grid_cols, ATTR_NORMAL);
}

void v_al() {
    if (!image_exists || cur_row < 0 || cur_row >= grid_rows) {
        return;
    }
    image.pop_back();
    image.insert(image.begin() + cur_row, new_blank_row());
    mark_changed(cur_row);
}

void v_dl() {
    win_scroll(cur_row);
}

void win_scroll(int row) {
    if (!image_exists || row < 0 || row >= grid_rows) {
        return;
    }
    image.erase(image.begin() + row);
    image.push_back(new_blank_row());
    mark_changed(row);
}

void v_sr() {
    if (!image_exists) {
        return;
    }
    image.pop_back();
    image.insert(image.begin(), new_blank_row());
    mark_changed(0);
}

void v_cb() {}
void v_cs() {}

int biosquit() {
    return 0;
}

int bioscolor(int role, int attribute) {
    if (role >= 0 && role < COLOR_ROLE_COUNT) {
        role_colours[role] = {pc_colour(attribute & 0x0F), pc_colour((attribute >> 4) & 0x07),
                              true};
        if (ghWnd != nullptr) {
            InvalidateRect(ghWnd, nullptr, FALSE);
        }
    }
    return 0;
}

int raw_set_stdio(int) {
    return 0;
}

int switchar() {
    return 0;
}

int v_cols() {
    settle_size();
    return grid_cols;
}

int v_rows() {
    settle_size();
    return grid_rows;
}

bool pcwin_exists() {
    return image_exists;
}

void init_pcwin() {
    build_image(nullptr);
}

void free_screen_mem() {
    for (ScreenRow &row : image) {
        row.text.reset();
    }
}

void free_pcwin_memory() {
    if (image_exists) {
        image.clear();
        blank_row.reset();
        image_exists = false;
    }
}

void win_set_char_size(int columns, int rows) {
    if (!image_exists || (columns == grid_cols && rows == grid_rows)) {
        return;
    }
    rebuild(columns, rows);
    getsize(true);
    win_char_resize();
    // A frame that cannot grow (one that fills the desktop) holds only so much: a bigger grid
    // would put its bottom row, where the editor reads its lines, out of sight.
    RECT client;
    if (top_hWnd == nullptr || !GetClientRect(top_hWnd, &client) || char_space <= 0 ||
        line_space <= 0) {
        return;
    }
    int fit_columns = (client.right - GetSystemMetrics(SM_CXVSCROLL)) / char_space;
    int fit_rows = (client.bottom - bar_margin) / line_space;
    if ((grid_cols > fit_columns && fit_columns >= MIN_COLUMNS) ||
        (grid_rows > fit_rows && fit_rows >= MIN_ROWS)) {
        rebuild(std::min<int>(grid_cols, std::max(fit_columns, MIN_COLUMNS)),
                std::min<int>(grid_rows, std::max(fit_rows, MIN_ROWS)));
        getsize(true);
        win_char_resize();
    }
}

void win_set_size(int client_width, int client_height) {
    if (!image_exists) {
        return;
    }
    int rows = line_space > 0 ? (client_height - bar_margin) / line_space : MIN_ROWS;
    int columns =
        char_space > 0 ? (client_width - GetSystemMetrics(SM_CXVSCROLL)) / char_space : MIN_COLUMNS;
    // The options and the redraw's line images hold at most this much: a bigger window keeps
    // the rest of its client area empty.
    columns = std::clamp<int>(columns, MIN_COLUMNS, o_columns[2]);
    rows = std::clamp<int>(rows, MIN_ROWS, o_lines[2]);
    bool same = columns == grid_cols && rows == grid_rows;
    if (!same) {
        rebuild(columns, rows);
        getsize(true);
        // While a visual command is awaited (a dialog or a menu may be up over the window) the
        // text is drawn into the new grid at once, so that what lies behind them shows.
        if (mode != MODE_EX && resize_count >= 2 && (vi_mode & KC_COMMAND)) {
            redraw(cursor, false);
        }
    }
    if (resize_count < 2) {
        resize_count++;  // the window sizing itself while it is made
        return;
    }
    // Ex mode has no screen to redraw, and a ^L would land in the line being typed. The key after
    // ^V or ^O is the user's: the screen is drawn afresh at once instead.
    if (!same && mode != MODE_EX && input_active() && (win_in_ctrl_v || win_in_ctrl_o)) {
        redraw(0, true);
        redraw(cursor, true);
        win_flush();
    } else if (!same && mode != MODE_EX) {
        begin_queue_resize();
        win_queue_add_char(12);
        end_queue();
    }
}

void win_flush() {
    if (!image_exists) {
        return;
    }
    HDC hdc = GetDC(ghWnd);
    HFONT font = get_display_font();
    HGDIOBJ old_font = SelectObject(hdc, font);
    for (int row = 0; row < grid_rows; row++) {
        if (image[static_cast<std::size_t>(row)].changed) {
            image[static_cast<std::size_t>(row)].changed = 0;
            paint_row(hdc, row);
        }
    }
    draw_cursor(hdc);
    SelectObject(hdc, old_font != nullptr ? old_font : GetStockObject(SYSTEM_FONT));
    ReleaseDC(ghWnd, hdc);
    delete_display_font(font);
    update_bars();
    win_reset_menus();  // the menu states follow what was just shown
}

void win_refresh(HDC hdc) {
    if (!image_exists) {
        return;
    }
    bool own = hdc == nullptr;
    HFONT font = nullptr;
    if (own) {
        hdc = GetDC(ghWnd);
        font = get_display_font();
        SelectObject(hdc, font);
    }
    for (int row = 0; row < grid_rows; row++) {
        image[static_cast<std::size_t>(row)].changed = 0;
        paint_row(hdc, row);
    }
    draw_cursor(hdc);
    if (own) {
        SelectObject(hdc, GetStockObject(SYSTEM_FONT));
        ReleaseDC(ghWnd, hdc);
        delete_display_font(font);
    }
}

void erase_window(HDC hdc) {
    erase_release_resources();
    COLORREF colour = active_scheme().background[0];
    erase_pen = CreatePen(PS_SOLID, 1, colour);
    erase_brush = CreateSolidBrush(colour);
    SelectObject(hdc, erase_pen);
    SelectObject(hdc, erase_brush);
    RECT client;
    GetClientRect(ghWnd, &client);
    Rectangle(hdc, client.left, client.top, client.right, client.bottom);
}

void erase_release_resources() {
    if (erase_pen != nullptr) {
        DeleteObject(erase_pen);
        erase_pen = nullptr;
    }
    if (erase_brush != nullptr) {
        DeleteObject(erase_brush);
        erase_brush = nullptr;
    }
}

void win_jump_cursor(POINT point) {
    if (!may_move_cursor() || char_space <= 0 || line_space <= 0) {
        return;
    }
    bell_enabled = 0;
    move_rows_to(point.y / line_space);
    move_columns_to(point.x / char_space);
    redraw(cursor, false);
    win_flush();
    bell_enabled = 1;
}

void win_scroll_cursor(int rows) {
    if (!may_move_cursor()) {
        return;
    }
    bell_enabled = 0;
    int column = 0, row = 0;
    screen_position(&column, &row);
    move_rows_to(row + rows);
    redraw(cursor, false);
    win_flush();
    bell_enabled = 1;
}

void win_scroll_view(int lines) {
    if (!may_scroll() || nlines < 1 || lines == 0) {
        return;
    }
    int text_rows = std::max(LINES - 1, 1);
    std::int32_t last_top = std::max<std::int32_t>(nlines - text_rows + 1, 1);
    std::int32_t top = std::clamp<std::int32_t>(topline + lines, 1, last_top);
    std::int32_t line = pos_line(cursor);
    // While an input is open the cursor stays where the typing goes on.
    bool typing = input_active() || ((vi_mode & (KC_INPUT | KC_REPLACE)) != 0 && V_from == 0);
    if (typing) {
        top = std::clamp<std::int32_t>(top, std::max<std::int32_t>(line - text_rows + 1, 1), line);
    }
    if (top == topline) {
        return;
    }
    bell_enabled = 0;
    if (!typing) {
        std::int32_t target = std::clamp<std::int32_t>(line, top, top + text_rows - 1);
        if (target != line) {
            step(m_updnto(cursor, std::abs(target - line), target > line ? 'j' : 'k'), KEEP_COL);
        }
    }
    redraw(0, false);
    topline = top;
    redrawrange(0, NO_LINE, NO_LINE);
    redraw(cursor, typing);
    win_flush();
    bell_enabled = 1;
}

int ttyread(char *buffer, int room, int timeout) {
    read_kind = 0;
    if (room < 1) {
        return 0;
    }
    if (int signal_number = tty_take_fatal_signal()) {
        deathtrap(signal_number);  // a long command stopped for it
    }
    clipboard_render_delayed();  // before the editor waits, other programs see the last cut
    if (fake_source || image_exists) {
        next_wait_ms = 0;  // the terminal's short wait is for the terminal's own bytes
        return fake_source ? read_fake(buffer, room) : read_window(buffer, room, timeout);
    }
    return read_terminal(buffer, room, timeout);
}

int ttyread_ready(char *buffer, int room) {
    read_kind = 0;
    if (room < 1) {
        return 0;
    }
    if (fake_source) {
        return 0;  // the arrivals of a test come one read at a time, as they are timed
    }
    if (!image_exists) {
        return tty_is_terminal(0) ? tty_read_ready(0, buffer, room) : 0;
    }
    // Only key messages: a click or a menu waits until the command is done.
    MSG message;
    while (PeekMessage(&message, nullptr, WM_KEYDOWN, WM_CHAR, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    // A sequence still arriving (win_char_wait) is left for the key reader to take whole.
    if (win_char_count() > 1 || (held_code < 0 && (charkey <= 0 || winch_getch_empty()))) {
        return 0;
    }
    return take_key(buffer, room);
}

std::string pcwin_row_text(int row) {
    if (!image_exists || row < 0 || row >= grid_rows) {
        return "";
    }
    const ScreenRow &r = image[static_cast<std::size_t>(row)];
    if (r.text == nullptr) {
        return std::string(blank_row.get(), static_cast<std::size_t>(grid_cols));
    }
    return cells_text(r.text.get(), 0, grid_cols);
}

int pcwin_cell_attribute(int row, int column) {
    if (!inside(row, column)) {
        return 0;
    }
    return image[static_cast<std::size_t>(row)].attrs[column];
}

bool pcwin_row_changed(int row) {
    return inside(row, 0) && image[static_cast<std::size_t>(row)].changed != 0;
}

unsigned char ttyread_kind() {
    return read_kind;
}

void win_end_key_wait() {
    wait_ended = true;
}

bool ttyread_wait_ended() {
    return wait_ended;
}

bool ttyread_take_wait_ended() {
    bool was = wait_ended;
    wait_ended = false;
    return was;
}

void ttyread_next_wait_ms(int ms) {
    next_wait_ms = ms;
}

void ttyread_fake(bool on) {
    fake_source = on;
}

void ttyread_push(const std::string &arrival) {
    if (!arrival.empty()) {
        arrivals.push_back(arrival);
    }
}

void pcwin_reset() {
    fake_source = false;
    arrivals.clear();
    vmode = ATTR_NORMAL;
    free_pcwin_memory();
    erase_release_resources();
    grid_rows = grid_cols = -1;
    cur_col = cur_row = 0;
    bell_enabled = 1;
    resize_count = 0;
    running = true;
    held_code = -1;
    read_kind = 0;
    wait_ended = false;
    for (RoleColour &colour : role_colours) {
        colour = RoleColour{};
    }
}

}  // namespace quill
