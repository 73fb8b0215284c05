#include "term/redraw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "buffer/blk.h"
#include "buffer/chars.h"
#include "buffer/misc.h"
#include "ex/optvar.h"
#include "platform/assert.h"
#include "platform/utf8.h"
#include "term/curses.h"
#include "term/tio.h"
#include "visual/vi.h"

namespace quill {

// The line on screen row 0; a line's row is its number minus topline.
std::int32_t topline = 1;
// The text column shown at the left edge, counted in display columns and not in characters.
std::int16_t leftcol = 0;
std::int16_t physrow = 0;
std::int16_t physcol = 0;

namespace {

// Also the size of the cell arrays below, so text_columns must not return more than this.
constexpr int IMAGE_SIZE = 256;  // columns of a line image
constexpr int NUMBER_WIDTH = 8;  // "%6ld  " before each row under number
constexpr int END_OF_LINE = 2047;

// The pending change record, filled by redrawrange and consumed by redraw.
std::int32_t dirty_from = NO_LINE;  // first line to repaint
std::int32_t dirty_old_end = 0;     // where the changed stretch ended before the change
std::int32_t dirty_new_end = 0;     // ... and after it (NO_LINE: everything after dirty_from)
bool lines_dirty = false;           // some lines must be repainted

// The window state.
std::int32_t shown_top = 0;           // the lines whose rows show their text (others show "@")
std::int32_t shown_bottom = NO_LINE;  // ...
std::int32_t drawn_changes = 0;       // changes at the last redraw
std::int32_t smart_line = 0;          // the line whose drawn image is kept, 0 = none
struct Cell;
int smart_length = 0;  // its columns up to the last non-blank

// The visible selection as last shown.
std::int32_t sel_top = 0, sel_bottom = 0;  // its first and last line, 0 = none
int sel_start_col = 0;                     // character index where it starts in sel_top
int sel_end_col = 0;                       // character index after its end in sel_bottom
bool sel_shown = false;                    // it was shown in the last redraw

bool forget_before_drawing = false;  // the size changed while a bottom-row line was read
bool bottom_clear_owed = false;      // the last row is to be cleared before the redraw ends

// A page key over unchanged text: the rows that still show lines can be scrolled into place.
bool rows_show_text = false;  // every text row showed its line at the end of the last redraw
std::int32_t page_top = 0;    // the top line the rows showed when the page key came, 0 = none
long records = 0;             // redrawrange calls so far
long records_at_page = -1;    // ... when the page key came

// idx2col's cache: the column where character index cache_index of cache_line starts.
const char *cache_text = nullptr;  // the text it was found in
// The entry holds as long as text pointer, line and change count all match; the count guards
// against text edited in place at the same address.
std::int32_t cache_line = 0;
int cache_index = 0;
int cache_column = 0;
std::int32_t cache_changes = -1;

// char_columns with the plain ASCII character (no tab, control, font change or joining mark
// after it) kept inline: the common case of every line.
inline int columns_at(const char *text, int index, int column, int *length) {
    unsigned char c = static_cast<unsigned char>(text[index]);
    if (c > 32 && c < 127 && c != '\\' && static_cast<unsigned char>(text[index + 1]) < 0x80) {
        *length = 1;
        return 1;
    }
    return char_columns(text, index, column, length);
}

// One cell of a laid-out row.
constexpr int CELL_BYTES = 14;  // a character with a few combining marks; more marks go unshown
struct Cell {
    char bytes[CELL_BYTES];   // the character shown (UTF-8 in UTF-8 text), not terminated
    unsigned char length;     // its bytes; 0 for the right half of a wide character
    unsigned char attribute;  // ATTR_NORMAL, _BOLD, _UNDERLINE, _ALTERNATE or _SELECTION
};

Cell smart_image[IMAGE_SIZE];  // the smart line's image, one cell per column from leftcol

Cell byte_cell(char c, unsigned char attribute) {
    Cell cell;
    cell.bytes[0] = c;
    cell.length = 1;
    cell.attribute = attribute;
    return cell;
}

bool blank(const Cell &cell) {
    return cell.length == 1 && cell.bytes[0] == ' ';
}

bool same_character(const Cell &a, const Cell &b) {
    if (a.length == 1) {
        return b.length == 1 && a.bytes[0] == b.bytes[0];
    }
    return a.length == b.length && std::memcmp(a.bytes, b.bytes, a.length) == 0;
}

// Writes a cell; the right half of a wide character was written with its left half.
void put_cell(const Cell &cell) {
    for (int i = 0; i < cell.length; i++) {
        addch(static_cast<unsigned char>(cell.bytes[i]));
    }
}

bool utf8_text() {
    return text_is_utf8();
}

// Decodes the character at text, a NUL-terminated line (the NUL ends any sequence).
char32_t decode_at(const char *text, int *used) {
    return utf8_decode(text, text + 4, used);
}

// A byte that is no character, or a C1 control: shown as its value in hex between angle
// brackets, four cells.
bool shown_as_hex(char32_t code) {
    return (code & kUtf8InvalidByte) != 0 || code < 0xA0;
}

// Cells of the non-ASCII UTF-8 character at text[index]; *length becomes its bytes with the
// marks that join it (one cursor stop). A mark with nothing before it takes a cell of its own.
int utf8_columns(const char *text, int index, int *length) {
    int used = 1;
    char32_t code = decode_at(text + index, &used);
    *length = char_next(text, index) - index;
    if (shown_as_hex(code)) {
        return 4;
    }
    return std::clamp(char_cells(code), 1, 2);
}

// The k-th cell of the character at text[index] (length bytes, w cells wide) as shown.
Cell shown_cell(const char *text, int index, int length, int w, int k, unsigned char attribute) {
    unsigned char c = static_cast<unsigned char>(text[index]);
    if (c == '\t' && !o_list[0]) {
        return byte_cell(' ', attribute);
    }
    if (c < 32 || c == 127) {
        return byte_cell(k == 0 ? '^' : static_cast<char>(c ^ 0x40), attribute);
    }
    if (w == 4 && c >= 0x80 && utf8_text()) {
        int used = 1;
        char32_t code = decode_at(text + index, &used);
        char hex[16];
        std::snprintf(hex, sizeof hex, "<%02x>",
                      static_cast<unsigned>(code & kUtf8InvalidByte ? c : code));
        return byte_cell(hex[k], attribute);
    }
    if (k > 0) {
        Cell right{};
        right.length = 0;
        right.attribute = attribute;
        return right;
    }
    Cell cell;
    int kept = std::min(length, CELL_BYTES);
    while (kept < length && kept > 1 &&
           (static_cast<unsigned char>(text[index + kept]) & 0xC0) == 0x80) {
        kept--;  // marks that do not fit are left out whole
    }
    cell.length = static_cast<unsigned char>(kept);
    std::memcpy(cell.bytes, text + index, cell.length);
    cell.attribute = attribute;
    return cell;
}

bool visual_screen() {
    return mode == MODE_VI || mode == MODE_COLON;
}

// char_columns divides by the result, so a zero option falls back to 8.
int tabstop() {
    return o_tabstop[0] > 0 ? o_tabstop[0] : 8;
}

// The tests run left to right and stop at the terminating zero, so text ending in a backslash is
// not read past its end.
bool font_change(const char *text, int index) {
    return o_charattr[0] && text[index] == '\\' && text[index + 1] == 'f' &&
           text[index + 2] != '\0';
}

bool has_font_changes(const char *text) {
    if (!o_charattr[0]) {
        return false;
    }
    for (int i = 0; text[i] != '\0'; i++) {
        if (font_change(text, i)) {
            return true;
        }
    }
    return false;
}

std::int32_t bottom_line() {
    return topline + LINES - 2;
}

int window_size() {
    int rows = LINES - 1;
    return o_window[0] == 0 || o_window[0] > rows ? rows : o_window[0];
}

// With both ends at NO_LINE no rows are shifted, and repaint_recorded runs from the top row to the
// bottom.
void record_everything() {
    lines_dirty = true;
    dirty_from = 0;
    dirty_old_end = dirty_new_end = NO_LINE;
}

// A new end of 0 tells redrawrange that nothing is recorded. lines_dirty is left alone: set
// together with an empty record, it makes repaint redraw everything.
void reset_record() {
    dirty_from = NO_LINE;
    dirty_old_end = dirty_new_end = 0;
}

// The characters of one line that the visible selection covers, as character indexes.
struct SelectedSpan {
    bool any;  // the line lies in the shown selection
    int from;  // first index selected
    int to;    // index after the last one selected
    bool covers(int index) const { return any && index >= from && index < to; }
};

SelectedSpan selection_on_line(std::int32_t line) {
    SelectedSpan span;
    span.any = sel_shown && V_from != 0 && line >= sel_top && line <= sel_bottom;
    span.from = line == sel_top ? sel_start_col : 0;
    span.to = line == sel_bottom ? sel_end_col : END_OF_LINE + 1;
    return span;
}

// The attribute a font change's letter switches to; other letters keep the current one.
unsigned char font_attribute(char letter, unsigned char current) {
    switch (letter) {
    case 'B':
        return ATTR_BOLD;
    case 'I':
        return ATTR_ALTERNATE;
    case 'U':
        return ATTR_UNDERLINE;
    case 'P':
    case 'R':
        return ATTR_NORMAL;
    default:
        return current;
    }
}

// A row being laid out: the cells from leftcol, at most width of them.
struct RowLayout {
    Cell *cells;
    int width;
    int count;   // cells laid out so far
    int column;  // the line's screen column reached, from its start
    bool full() const { return count >= width; }
};

// The w cells of the character at text[index] (length bytes); those left of leftcol are
// skipped, and half a wide character at either edge shows as a blank.
void lay_out_character(RowLayout &row, const char *text, int index, int length, int w,
                       unsigned char attribute) {
    bool wide = w == 2 && static_cast<unsigned char>(text[index]) >= 0x80;
    for (int k = 0; k < w && !row.full(); k++, row.column++) {
        if (row.column < leftcol) {
            continue;
        }
        if (wide && (k == 1 ? row.column == leftcol : row.count + 1 >= row.width)) {
            row.cells[row.count++] = byte_cell(' ', attribute);
            continue;
        }
        row.cells[row.count++] = shown_cell(text, index, length, w, k, attribute);
    }
}

// Lays out the part of text that shows from leftcol: at most width cells; returns their count.
int layout(const char *text, std::int32_t line, Cell *cells, int width) {
    SelectedSpan selection = selection_on_line(line);
    RowLayout row{cells, width, 0, 0};
    unsigned char font = ATTR_NORMAL;
    int i = 0;
    while (text[i] != '\0' && !row.full()) {
        int length = 1;
        int w = columns_at(text, i, row.column, &length);
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (w == 0 && font_change(text, i)) {
            font = font_attribute(text[i + 2], font);
        }
        unsigned char attribute = selection.covers(i) ? ATTR_SELECTION : font;
        if (w == 1 && length == 1 && c >= 32 && c != 127) {
            if (row.column++ >= leftcol) {  // the common case, kept inline
                cells[row.count++] = byte_cell(static_cast<char>(c), attribute);
            }
        } else {
            lay_out_character(row, text, i, length, w, attribute);
        }
        i += length;
    }
    if (o_list[0] && !row.full() && row.column >= leftcol) {
        cells[row.count++] = byte_cell('$', selection.covers(i) ? ATTR_SELECTION : ATTR_NORMAL);
    }
    return row.count;
}

void set_attribute(unsigned char from, unsigned char to) {
    if (from == to) {
        return;
    }
    if (from == ATTR_SELECTION) {
        visible_off();
    } else if (from != ATTR_NORMAL) {
        attrset(ATTR_NORMAL);
    }
    if (to == ATTR_SELECTION) {
        visible_on();
    } else if (to != ATTR_NORMAL) {
        attrset(to);
    }
}

void draw_number(std::int32_t line) {
    if (o_number[0]) {
        char number[24];
        std::snprintf(number, sizeof number, "%6ld  ", static_cast<long>(line));
        qaddstr(number);
    }
}

bool plain_ascii(const Cell *cells, int count) {
    for (int k = 0; k < count; k++) {
        if (cells[k].length != 1 || static_cast<unsigned char>(cells[k].bytes[0]) >= 0x80) {
            return false;
        }
    }
    return true;
}

// Draws line on the current row, from its column 0 (drawtext).
void drawtext(const char *text, std::int32_t line, bool clear_first) {
    draw_number(line);
    if (o_hideformat[0] && text[0] == '.') {
        clrtoeol();
        newline();
        return;
    }
    int width = text_columns();
    Cell cells[IMAGE_SIZE];
    int count = layout(text, line, cells, width);
    int last = count;
    while (last > 0 && blank(cells[last - 1]) && cells[last - 1].attribute == ATTR_NORMAL) {
        last--;
    }
    // Where the terminal may give a character another width than ours, the row is cleared
    // before it is written, so that nothing it showed before is left at its end.
    bool clear_after = clear_first && plain_ascii(cells, last);
    if (clear_first && !clear_after) {
        clrtoeol();
    }
    unsigned char attribute = ATTR_NORMAL;
    for (int k = 0; k < last; k++) {
        set_attribute(attribute, cells[k].attribute);
        attribute = cells[k].attribute;
        put_cell(cells[k]);
    }
    set_attribute(attribute, ATTR_NORMAL);
    if (clear_after && last < width) {
        clrtoeol();  // after the text: a row known to end sooner needs no clearing
    }
    if (last < width || !AM) {
        newline();
    }
}

// The row of a line that is not shown: "~" past the end of the text, "@" outside the window.
void draw_filler(std::int32_t line) {
    addch(line > nlines ? '~' : '@');
    clrtoeol();
    newline();
}

void draw_line_here(std::int32_t line, bool clear_first) {
    // This test comes first so that fetchline is asked just for lines from 1 to nlines.
    if (line > nlines || line < 1) {
        draw_filler(line);
    } else if (line < shown_top || line > shown_bottom) {
        draw_filler(line);
    } else {
        drawtext(fetchline(line), line, clear_first);
    }
}

int build_image(const char *text, Cell *image) {
    int width = text_columns();
    int count = layout(text, 0, image, width);
    int last = 0;
    for (int k = 0; k < count; k++) {
        if (!blank(image[k])) {
            last = k + 1;
        }
    }
    std::fill(image + count, image + width, byte_cell(' ', 0));  // only the row's cells count
    return last;
}

// Image columns leave out the number margin: under number, column 5 is screen column 13.
void move_to_column(int row, int column) {
    move(row, column + (o_number[0] ? NUMBER_WIDTH : 0));
}

constexpr int MOST_INSERTED = 8;  // characters put in by the terminal's insert mode at once

// How many characters were put in at first to make image out of the kept one: the row that
// results from shifting the rest of the row right (what passes its edge is lost) is image's.
// 0 when no such insertion gives it, or when what was put in is not plain ASCII.
int inserted_at(const Cell *image, int first) {
    int width = text_columns();
    if (first >= smart_length || width > IMAGE_SIZE) {
        return 0;
    }
    for (int added = 1; added <= MOST_INSERTED && first + added < width; added++) {
        if (image[first + added - 1].length != 1 ||
            static_cast<unsigned char>(image[first + added - 1].bytes[0]) >= 0x80) {
            return 0;
        }
        bool shifted = image[first + added].length != 0;  // no wide character cut in half
        for (int k = first + added; shifted && k < width; k++) {
            shifted = same_character(image[k], smart_image[k - added]);
        }
        if (shifted) {
            return added;
        }
    }
    return 0;
}

// Characters put into the line: the terminal shifts the rest of the row itself. False (nothing
// sent) when the new image is not the kept one with a few characters put in.
bool insert_into_smart_line(int row, const Cell *image, int length, int first) {
    int added = curses_can_insert_chars() && length > 0 ? inserted_at(image, first) : 0;
    if (added == 0) {
        return false;
    }
    move_to_column(row, first);
    for (int k = first; k < first + added; k++) {
        insch(static_cast<unsigned char>(image[k].bytes[0]));
    }
    return true;
}

// Rewrites only the columns of the smart line that differ from its kept image; a changed half
// of a wide character rewrites the whole character.
void update_smart_line(int row, const Cell *image, int length) {
    int first = 0;
    int common = std::min(length, smart_length);
    while (first < common && same_character(image[first], smart_image[first])) {
        first++;
    }
    if (first == length && length == smart_length) {
        return;
    }
    while (first > 0 && (image[first].length == 0 || smart_image[first].length == 0)) {
        first--;
    }
    int width = text_columns();
    if (insert_into_smart_line(row, image, length, first)) {
        std::copy(image, image + text_columns(), smart_image);
        smart_length = length;
        return;
    }
    move_to_column(row, first);
    int skipped = 0;
    for (int k = first; k < length; k++) {
        bool same = k < smart_length && same_character(image[k], smart_image[k]) &&
                    (k + 1 >= length || image[k + 1].length != 0 ||
                     same_character(image[k + 1], smart_image[k + 1]));
        if (same) {
            skipped++;
            continue;
        }
        if (skipped > 4) {
            move_to_column(row, k);
        } else {
            for (int s = k - skipped; s < k; s++) {
                put_cell(image[s]);
            }
        }
        skipped = 0;
        put_cell(image[k]);
    }
    if (smart_length > length && length < width) {
        if (skipped > 0) {
            move_to_column(row, length);
        }
        clrtoeol();
    }
    std::copy(image, image + text_columns(), smart_image);
    smart_length = length;
}

// Updates line's row by the smart-line method; draws only when draw is set.
void smartdrawtext(const char *text, std::int32_t line, bool draw) {
    int row = line - topline;
    if (has_font_changes(text) || (o_hideformat[0] && text[0] == '.') ||
        (sel_shown && V_from != 0)) {
        move(row, 0);
        drawtext(text, line, true);
        smart_line = 0;
        return;
    }
    Cell image[IMAGE_SIZE];
    int length = build_image(text, image);
    if (!draw) {
        std::copy(image, image + text_columns(), smart_image);
        smart_length = length;
        smart_line = line;
        return;
    }
    if (line == smart_line) {
        update_smart_line(row, image, length);
        return;
    }
    move(row, 0);
    draw_number(line);
    for (int k = 0; k < length; k++) {
        put_cell(image[k]);
    }
    if (length < text_columns()) {
        clrtoeol();
    }
    std::copy(image, image + text_columns(), smart_image);
    smart_length = length;
    smart_line = line;
}

// Compares the selection with the one last shown and records the rows between the old and new
// ends, so extending it doesn't repaint what is highlighted already.
void track_selection() {
    sel_shown = true;
    if (V_from != 0) {
        LINEPOS first = std::min(V_from, cursor), last = std::max(V_from, cursor);
        std::int32_t top = pos_line(first), bottom = pos_line(last);
        if (V_linemd) {
            sel_start_col = 0;
            sel_end_col = END_OF_LINE;
        } else {
            sel_start_col = pos_col(first);
            // The character at the later end is part of the selection, hence the 1 for an
            // exclusive end.
            sel_end_col = pos_col(last) + 1;
        }
        int d = V_linemd ? 0 : 1;
        if (sel_top != 0) {
            if (top > sel_top) {
                redrawrange(sel_top, top + d, top + d);
            } else if (top < sel_top) {
                redrawrange(top, sel_top + d, sel_top + d);
            }
            if (bottom > sel_bottom) {
                redrawrange(sel_bottom + 1 - d, bottom, bottom);
            } else if (bottom < sel_bottom) {
                redrawrange(bottom + 1 - d, sel_bottom + 1, sel_bottom + 1);
            }
        } else {
            redrawrange(top, bottom, bottom);
        }
        sel_top = top;
        sel_bottom = bottom;
    } else if (sel_top != 0) {
        // The selection has just gone: its rows are recorded once to lose the highlight, and the
        // next call finds sel_top 0 and clears sel_shown.
        redrawrange(sel_top, sel_bottom + 1, sel_bottom + 1);
        sel_top = sel_bottom = 0;
        sel_start_col = sel_end_col = 0;
    } else {
        sel_shown = false;
    }
}

void forget_smart_line_off_screen() {
    if (smart_line != 0 && (smart_line < topline || smart_line > bottom_line())) {
        smart_line = 0;
    }
}

// The cursor went a few lines above the screen: the rows move down one at a time.
void scroll_back(std::int32_t line) {
    // For each line, topline drops first, so that the line drawn is the one belonging on row 0.
    // Drawing ends on row 1, and cursorup returns to row 0 for the next round.
    move(0, 0);
    while (line < topline) {
        topline--;
        scrollback();
        draw_line_here(topline, false);
        cursorup();
    }
    // The scroll pushed a text row down onto the last screen row, which must not show text.
    move(LINES - 1, 0);
    clrtoeol();
    forget_smart_line_off_screen();
}

// The cursor went a few lines below the screen: each new bottom line is drawn on the last row,
// whose newline scrolls the screen up by one row.
void scroll_forward(std::int32_t line) {
    // The last row is cleared first because the lines are then drawn on it without clearing.
    move(LINES - 1, 0);
    clrtoeol();
    while (line > bottom_line()) {
        topline++;
        // topline has already grown, so bottom_line() is the line that comes into view.
        draw_line_here(bottom_line(), false);
    }
    forget_smart_line_off_screen();
}

void bring_line_on_screen(std::int32_t line) {
    std::int32_t bottom = bottom_line();
    int near = o_nearscroll[0];
    if (line < topline && topline - line <= near) {
        // With changes pending the rows no longer match their lines, and scrolling them would move
        // stale text; setting topline and repainting avoids that.
        if (lines_dirty || !curses_can_scroll_back()) {
            topline = line;
            record_everything();
        } else {
            scroll_back(line);
        }
    } else if (line > bottom && line - bottom <= near) {
        if (lines_dirty) {
            topline = line - (LINES - 2);
            record_everything();
        } else {
            scroll_forward(line);
        }
    } else {
        topline = std::max<std::int32_t>(1, line - (LINES - 1) / 2);
        record_everything();
        smart_line = 0;
        changes++;  // the caches that depend on the screen position start afresh
    }
}

void extend_shown(std::int32_t line) {
    if (shown_top > shown_bottom) {
        shown_top = shown_bottom = line;
        redrawrange(line, line + 1, line + 1);
        return;
    }
    if (line < shown_top) {
        redrawrange(line, shown_top, shown_top);
        shown_top = line;
    } else if (line > shown_bottom) {
        redrawrange(shown_bottom + 1, line + 1, line + 1);
        shown_bottom = line;
    }
}

void move_smart_line_with_change() {
    if (smart_line == 0 || smart_line < dirty_from) {
        return;
    }
    if (dirty_old_end == dirty_new_end) {
        return;  // a change in place
    }
    if (dirty_new_end != NO_LINE && dirty_old_end != NO_LINE && smart_line >= dirty_old_end) {
        smart_line += dirty_new_end - dirty_old_end;
    } else {
        smart_line = 0;
    }
}

void shift_rows_for_inserted_lines(std::int32_t bottom) {
    std::int32_t k = std::max(dirty_old_end, topline);
    std::int32_t added = dirty_new_end - dirty_old_end;
    // Shifting doesn't help when the new lines reach past the bottom or when the numbers beside
    // the lower rows change too. Open ends then make repaint_recorded redraw down to the last text
    // row.
    if (k + added > bottom || o_number[0] || !curses_can_edit_rows()) {
        dirty_old_end = dirty_new_end = NO_LINE;
        return;
    }
    move(k - topline, 0);
    for (std::int32_t i = 0; i < added; i++) {
        insertln();
    }
    // The inserted rows pushed text onto the last screen row.
    move(LINES - 1, 0);
    clrtoeol();
}

void shift_rows_for_deleted_lines(std::int32_t bottom) {
    if (dirty_old_end > bottom || dirty_new_end < topline || o_number[0] ||
        !curses_can_edit_rows()) {
        dirty_old_end = dirty_new_end = NO_LINE;
        return;
    }
    std::int32_t removed = dirty_old_end - dirty_new_end;
    // Cleared before the deletion, since deleting rows moves this row up into the text area.
    move(LINES - 1, 0);
    clrtoeol();
    move(dirty_new_end - topline, 0);
    for (std::int32_t i = 0; i < removed; i++) {
        deleteln();
    }
    for (std::int32_t line = bottom - removed + 1; line <= bottom; line++) {
        move(line - topline, 0);
        draw_line_here(line, true);
    }
}

void window_around(std::int32_t line, int size, std::int32_t bottom) {
    if (size == LINES - 1) {
        shown_top = 1;
        shown_bottom = NO_LINE;
        return;
    }
    if (line >= shown_top && line <= shown_bottom) {
        return;
    }
    std::int32_t top = std::max<std::int32_t>(line - size / 2, topline);
    if (top + size - 1 > bottom) {
        top = std::max<std::int32_t>(topline, bottom - size + 1);
    }
    std::int32_t end = top + size - 1;
    if (shown_top > shown_bottom) {
        shown_top = top;
        shown_bottom = end;
    } else {
        shown_top = std::min(shown_top, top);
        shown_bottom = std::max(shown_bottom, end);
    }
}

// The lines the recorded change repaints: first .. end - 1, at most to the bottom line.
struct RepaintedLines {
    std::int32_t first;
    std::int32_t end;
    bool holds(std::int32_t line, std::int32_t bottom) const {
        return line >= first && line < end && line <= bottom;
    }
};

RepaintedLines repainted_lines() {
    // A change in place records an empty stretch: its own line is still repainted.
    return {std::max(dirty_from, topline), std::max(dirty_new_end, dirty_from + 1)};
}

// Every text row is to be repainted: when the last row may go blank too, the whole screen is
// cleared at once rather than row by row.
bool clear_for_full_repaint(std::int32_t bottom) {
    RepaintedLines lines = repainted_lines();
    bool every_row = lines.first == topline && lines.end > bottom;
    if (!every_row || !(bottom_clear_owed || curses_row_blank(LINES - 1)) ||
        !curses_clear_screen()) {
        return false;
    }
    bottom_clear_owed = false;
    smart_line = 0;  // its row's image is gone
    return true;
}

// The cursor's line, when it is among them, is drawn in its turn by the smart-line method.
void repaint_recorded(std::int32_t line, std::int32_t bottom) {
    RepaintedLines lines = repainted_lines();
    bool positioned = false;
    for (std::int32_t l = lines.first; l <= bottom && l < lines.end; l++) {
        if (l == line) {
            pfetch(line);
            smartdrawtext(ptext, line, true);
            positioned = false;
            continue;
        }
        if (!positioned) {
            move(l - topline, 0);
            positioned = true;
        }
        draw_line_here(l, true);
    }
}

// A page key moved the top line and nothing else was recorded since: the rows that still
// show lines are scrolled into place by the terminal, and only the others are repainted.
void keep_rows_of_page() {
    std::int32_t from = page_top;
    page_top = 0;
    if (from == 0 || records != records_at_page || window_size() != LINES - 1) {
        return;
    }
    std::int32_t shift = topline - from;
    if (shift == 0 || shift >= LINES - 1 || -shift >= LINES - 1 ||
        !curses_scroll_rows(0, LINES - 2, static_cast<int>(shift))) {
        return;
    }
    if (shift > 0) {
        dirty_from = from + LINES - 1;  // the lines below the old bottom
        dirty_old_end = dirty_new_end = NO_LINE;
    } else {
        dirty_from = topline;  // the lines above the old top
        dirty_old_end = dirty_new_end = from;
    }
    forget_smart_line_off_screen();
}

void repaint(std::int32_t line, int size) {
    keep_rows_of_page();
    std::int32_t bottom = bottom_line();
    if (dirty_from == NO_LINE) {
        dirty_from = 0;
        dirty_old_end = dirty_new_end = NO_LINE;
    }
    if (dirty_new_end == NO_LINE) {
        shown_top = NO_LINE;
        shown_bottom = 0;
    } else if (shown_top <= shown_bottom) {
        shown_top = std::max(shown_top, topline);
        shown_bottom = std::min(shown_bottom, bottom);
    }
    move_smart_line_with_change();
    if (dirty_old_end < dirty_new_end && dirty_new_end != NO_LINE && dirty_old_end <= bottom) {
        shift_rows_for_inserted_lines(bottom);
    } else if (dirty_old_end > dirty_new_end && dirty_old_end != NO_LINE &&
               dirty_new_end <= bottom) {
        shift_rows_for_deleted_lines(bottom);
    }
    window_around(line, size, bottom);
    clear_for_full_repaint(bottom);
    if (!repainted_lines().holds(line, bottom)) {
        pfetch(line);
        smartdrawtext(ptext, line, true);
    }
    repaint_recorded(line, bottom);
    lines_dirty = false;
}

void forget_screen() {
    curses_forget_screen();  // the screen may show anything: every row is cleared as drawn
    if (topline < 1 || topline > nlines) {
        topline = 1;
    } else if (visual_screen()) {
        move(LINES - 1, 0);
        clrtoeol();
    }
    leftcol = 0;
    lines_dirty = true;
    rows_show_text = false;
    page_top = 0;
    reset_record();
    drawn_changes = 0;
    smart_line = 0;
    smart_length = 0;
    sel_top = sel_bottom = 0;
    sel_shown = false;
    shown_top = 0;
    shown_bottom = NO_LINE;
    cache_changes = -1;   // the options that set the widths may have changed
    forget_mode_label();  // the last row was cleared
}

}  // namespace

int char_columns(const char *text, int index, int column, int *length) {
    *length = 1;
    unsigned char c = static_cast<unsigned char>(text[index]);
    if (c < 32 || c == 127) {
        if (utf8_text() && static_cast<unsigned char>(text[index + 1]) >= 0x80) {
            *length = char_next(text, index) - index;  // marks on it go unshown
        }
        return c == '\t' && !o_list[0] ? tabstop() - column % tabstop() : 2;
    }
    if (c >= 0x80 && utf8_text()) {
        return utf8_columns(text, index, length);
    }
    if (font_change(text, index)) {
        *length = 3;
        return 0;
    }
    if (utf8_text() && static_cast<unsigned char>(text[index + 1]) >= 0x80) {
        *length = char_next(text, index) - index;  // the marks that join it
    }
    return 1;
}

// With 80 columns, number leaves 72 for text.
int text_columns() {
    return std::min(IMAGE_SIZE, COLS - (o_number[0] ? NUMBER_WIDTH : 0));
}

void redrawrange(std::int32_t from, std::int32_t old_end, std::int32_t new_end) {
    QUILL_ASSERT(from <= old_end && from <= new_end);
    records++;
    if (from == dirty_from) {
        dirty_old_end -= new_end - old_end;
        if (new_end > dirty_new_end) {
            dirty_old_end += new_end - dirty_new_end;
            dirty_new_end = new_end;
        }
        if (dirty_from > dirty_old_end) {
            dirty_from = dirty_old_end;
        }
        if (dirty_from < 1) {
            dirty_from = 0;
            dirty_old_end = dirty_new_end = NO_LINE;
        }
    } else if (dirty_new_end > 0) {
        dirty_old_end = dirty_new_end = NO_LINE;
        dirty_from = std::min(dirty_from, from);
    } else {
        dirty_from = from;
        dirty_old_end = old_end;
        dirty_new_end = new_end;
    }
    lines_dirty = true;
}

int idx2col(LINEPOS pos, const char *text, int inputting) {
    std::int32_t line = pos_line(pos);
    int index = pos_col(pos);
    int i = 0, column = 0;
    bool cacheable = !has_font_changes(text);
    if (cacheable && text == cache_text && line == cache_line && changes == cache_changes &&
        index >= cache_index) {
        i = cache_index;
        column = cache_column;
    }
    int length = 1;
    while (i < index && text[i] != '\0') {
        column += columns_at(text, i, column, &length);
        i += length;
    }
    if (cacheable) {
        cache_text = text;
        cache_line = line;
        cache_index = i;
        cache_column = column;
        cache_changes = changes;
    }
    if (i == index && text[i] == '\t' && !inputting && !o_list[0]) {
        column += char_columns(text, i, column, &length) - 1;
    }
    return column;
}

int mark2phys(LINEPOS pos, const char *text, int inputting) {
    int column = idx2col(pos, text, inputting);
    // At least 1, or the loops below would not end.
    int step = std::max(1, static_cast<int>(o_sidescroll[0]));
    int width = text_columns();
    while (column < leftcol) {
        leftcol = static_cast<std::int16_t>(std::max(0, leftcol - step));
        redrawrange(1, NO_LINE, NO_LINE);
    }
    // With width 80 and steps of 8, column 85 moves leftcol from 0 to 8 and ends at physcol 77.
    // Every row shifts sideways, so the whole text is recorded.
    while (column > leftcol + width - 1) {
        leftcol = static_cast<std::int16_t>(leftcol + step);
        redrawrange(1, NO_LINE, NO_LINE);
    }
    physrow = static_cast<std::int16_t>(pos_line(pos) - topline);
    physcol = static_cast<std::int16_t>(column - leftcol + (o_number[0] ? NUMBER_WIDTH : 0));
    return physcol;
}

namespace {

bool screen_behind = false;  // redraws ran muted while keys waited: the terminal shows less

// The rows that redraws made while keys waited would have changed, drawn now from the text.
void catch_up_screen() {
    MutedChanges changed = curses_muted_changes();
    curses_muted_forget();
    screen_behind = false;
    if (changed.cleared_bottom) {
        bottom_clear_owed = true;  // with the rows if they are all drawn, else on its own
    }
    if (changed.all_rows) {
        record_everything();
        smart_line = 0;
    } else if (changed.row >= 0) {
        std::int32_t line = topline + changed.row;
        redrawrange(line, line + 1, line + 1);
        if (line == smart_line) {
            smart_line = 0;
        }
    }
}

void pay_bottom_clear() {
    if (bottom_clear_owed) {
        bottom_clear_owed = false;
        move(LINES - 1, 0);
        clrtoeol();
    }
}

void redraw_now(LINEPOS pos, bool inputting) {
    if (!visual_screen() || nlines < 1) {
        pay_bottom_clear();
        return;
    }
    if (forget_before_drawing && !win_in_ex_or_srch) {
        forget_before_drawing = false;
        forget_screen();
    }
    std::int32_t line = std::clamp<std::int32_t>(pos_line(pos), 1, nlines);
    pos = make_pos(line, pos_col(pos));
    bool at_cursor = pos == cursor;
    if (at_cursor) {
        track_selection();
    }
    pfetch(line);
    mark2phys(pos, ptext, inputting);
    if (line < topline || line > bottom_line()) {
        bring_line_on_screen(line);
        if (V_from != 0 && !at_cursor) {
            pay_bottom_clear();
            return;
        }
    }
    int size = window_size();
    if (!lines_dirty && (changes != drawn_changes || (sel_shown && V_from != 0) ||
                         line < shown_top || line > shown_bottom)) {
        pfetch(line);
        smartdrawtext(ptext, line, changes != drawn_changes || (sel_shown && V_from != 0));
    }
    if (size < LINES - 1) {
        extend_shown(line);
    }
    if (lines_dirty) {
        repaint(line, size);
    }
    reset_record();
    pay_bottom_clear();
    physrow = static_cast<std::int16_t>(line - topline);
    move(physrow, physcol);
    wqrefresh();
    drawn_changes = changes;
}

}  // namespace

// While typed-ahead keys wait, the redraw keeps the screen's state (the top line, the rows it
// scrolls) but sends nothing; once they are taken, the rows it would have changed are drawn.
void redraw(LINEPOS pos, bool inputting) {
    if (pos == 0) {
        forget_screen();
        return;
    }
    if (!o_pcbios[0] && visual_screen() && tio_keys_waiting()) {
        curses_mute(true);
        redraw_now(pos, inputting);
        curses_mute(false);
        screen_behind = true;
        rows_show_text = false;
        return;
    }
    if (screen_behind) {
        // The last of the dropped redraws: what it changes is drawn with the rest.
        curses_mute(true);
        redraw_now(pos, inputting);
        curses_mute(false);
        catch_up_screen();
    }
    redraw_now(pos, inputting);
    rows_show_text = visual_screen() && nlines >= 1;
    page_top = 0;  // a page key's chance is taken by its first redraw or not at all
}

void redraw_page() {
    bool keep = rows_show_text && !lines_dirty && !screen_behind;
    redrawrange(0, NO_LINE, NO_LINE);
    page_top = keep ? topline : 0;
    records_at_page = records;
}

void redraw_after_resize() {
    if (mode != MODE_VI && mode != MODE_COLON) {
        return;
    }
    // Repainting now would disturb the line being read on the bottom row, so the work is left to
    // the next redraw after it.
    if (win_in_ex_or_srch || mode == MODE_COLON) {
        forget_before_drawing = true;
        return;
    }
    forget_screen();
    redraw(cursor, (oldcurs & (KC_INPUT | KC_REPLACE)) != 0);
    wrefresh();
}

void redraw_reset() {
    forget_before_drawing = false;
    topline = 1;
    leftcol = 0;
    physrow = physcol = 0;
    reset_record();
    lines_dirty = false;
    shown_top = 0;
    shown_bottom = NO_LINE;
    drawn_changes = 0;
    smart_line = 0;
    smart_length = 0;
    sel_top = sel_bottom = 0;
    sel_start_col = sel_end_col = 0;
    sel_shown = false;
    cache_text = nullptr;
    cache_line = 0;
    cache_index = cache_column = 0;
    cache_changes = -1;
    screen_behind = false;
    bottom_clear_owed = false;
    rows_show_text = false;
    page_top = 0;
    records = 0;
    records_at_page = -1;
}

}  // namespace quill
