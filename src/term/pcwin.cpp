#include "term/pcwin.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "buffer/chars.h"
#include "buffer/tmp.h"
#include "ex/lquill.h"
#include "ex/shell.h"
#include "platform/clipboard.h"
#include "platform/cp1252.h"
#include "platform/tty.h"
#include "platform/utf8.h"
#include "term/curses.h"
#include "term/redraw.h"
#include "term/tio.h"
#include "visual/vi.h"

namespace quill {

int vmode = 0;
std::int16_t grid_rows = -1;
std::int16_t grid_cols = -1;
std::int16_t cur_col = 0;
std::int16_t cur_row = 0;
std::int16_t bell_enabled = 1;

namespace {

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
int pending_length = 0;       // bytes of it so far
int pending_need = 0;         // bytes it takes
bool image_exists = false;    // init_pcwin ran and the image was not freed since
unsigned char read_kind = 0;  // ttyread_kind
bool wait_ended = false;      // win_end_key_wait asked, ttyread_take_wait_ended not yet

bool fake_source = false;          // keys come from arrivals, not from standard input
std::deque<std::string> arrivals;  // the keys of each fake read, in order
int fake_reads = 0;                // reads of the arrivals, those that found none included

void settle_size() {
    if (grid_cols < 0 || grid_rows < 0) {
        int columns = 0, rows = 0;
        editor_shell().start_grid(&columns, &rows);
        if (grid_cols < 0) {
            grid_cols = static_cast<std::int16_t>(columns);
        }
        if (grid_rows < 0) {
            grid_rows = static_cast<std::int16_t>(rows);
        }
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

}  // namespace

void pcwin_cells_text(const ScreenCell *cells, int from, int to, std::string &text) {
    text.clear();
    for (int k = from; k < to; k++) {
        if (cells[k].length == 1) {
            text += cells[k].bytes[0];
        } else {
            text.append(cells[k].bytes, cells[k].length);
        }
    }
}

namespace {

std::string cells_text(const ScreenCell *cells, int from, int to) {
    std::string text;
    pcwin_cells_text(cells, from, to, text);
    return text;
}

int read_fake(char *buffer, int room) {
    fake_reads++;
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

}  // namespace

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
            editor_shell().beep();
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
    editor_shell().set_role_colour(role, attribute);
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

bool pcwin_set_grid(int columns, int rows) {
    if (!image_exists || (columns == grid_cols && rows == grid_rows)) {
        return false;
    }
    rebuild(columns, rows);
    getsize(true);
    return true;
}

void win_set_char_size(int columns, int rows) {
    if (pcwin_set_grid(columns, rows)) {
        editor_shell().grid_resized();
    }
}

void free_pcwin_memory() {
    if (image_exists) {
        image.clear();
        blank_row.reset();
        image_exists = false;
    }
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
        return fake_source ? read_fake(buffer, room)
                           : editor_shell().read_keys(buffer, room, timeout, &read_kind);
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
    return editor_shell().read_ready_keys(buffer, room, &read_kind);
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

const ScreenCell *pcwin_row_cells(int row) {
    return image[static_cast<std::size_t>(row)].text.get();
}

const std::uint16_t *pcwin_row_attrs(int row) {
    return image[static_cast<std::size_t>(row)].attrs.get();
}

const char *pcwin_blank_text() {
    return blank_row.get();
}

bool pcwin_take_row_change(int row) {
    ScreenRow &r = image[static_cast<std::size_t>(row)];
    bool changed = r.changed != 0;
    r.changed = 0;
    return changed;
}

void pcwin_mark_row_changed(int row) {
    if (inside(row, 0)) {
        image[static_cast<std::size_t>(row)].changed = 1;
    }
}

bool pcwin_cursor_inside() {
    return inside(cur_row, cur_col);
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

int ttyread_fake_reads() {
    return fake_reads;
}

void ttyread_push(const std::string &arrival) {
    if (!arrival.empty()) {
        arrivals.push_back(arrival);
    }
}

void pcwin_reset() {
    fake_source = false;
    arrivals.clear();
    fake_reads = 0;
    vmode = ATTR_NORMAL;
    free_pcwin_memory();
    grid_rows = grid_cols = -1;
    cur_col = cur_row = 0;
    bell_enabled = 1;
    read_kind = 0;
    wait_ended = false;
}

}  // namespace quill
