// The character-window terminal: a screen image (a grid of characters, each with an attribute
// code) that the curses layer's character-window form draws into and the shell paints into its
// window when the editor next waits for a key; and the editor's key source (the shell's keys
// while the image is shown, else the terminal, standard input in batch, or a test queue).
#pragma once

#include <cstdint>
#include <string>

#include "term/attr.h"

namespace quill {

extern int vmode;                  // attribute code (ATTR_*) given to each character written
extern std::int16_t grid_rows;     // rows of the grid; -1 until first asked for
extern std::int16_t grid_cols;     // columns of the grid; -1 until first asked for
extern std::int16_t cur_col;       // where the next character goes: column
extern std::int16_t cur_row;       // and row (the callers keep both inside the grid)
extern std::int16_t bell_enabled;  // 0 while a mouse or scroll-bar move runs: no beeps

// Screen primitives: they change the image only, marking the rows to repaint.
void v_move(int column, int row);
void v_up();       // one row up, not above row 0
int v_put(int c);  // writes c at the cursor (bell, backspace, newline, return act); returns c
void v_ce();       // clears from the cursor to the end of the row
void v_al();       // inserts a blank row at the cursor row; the last row is lost
void v_dl();       // deletes the cursor row
void win_scroll(int row);  // deletes row; the rows below move up, a blank row comes at the bottom
void v_sr();               // inserts a blank row at the top; the last row is lost
void v_cb();               // the large cursor shape: nothing in the character window
void v_cs();               // the small cursor shape: nothing in the character window
int biosquit();
// The colour command in the window: role (an attribute code ATTR_*) is drawn from now on in the
// PC colours of attribute (foreground bits 0-3, background bits 4-6) instead of the scheme's.
int bioscolor(int role, int attribute);
int raw_set_stdio(int on);
int switchar();
int v_cols();  // columns of the grid (the start-up size until there is an image)
int v_rows();  // rows of the grid (the start-up size until there is an image)

// The image's life.
bool pcwin_exists();       // whether the image exists (the editor runs in the character window)
void init_pcwin();         // settles the grid size and builds a blank image, cursor at (0, 0)
void free_screen_mem();    // every row becomes blank
void free_pcwin_memory();  // frees the image
// Changes the grid to columns x rows (false, nothing done, when it is the same or there is no
// image), then updates LINES, COLS and the options.
bool pcwin_set_grid(int columns, int rows);
// The same, and then the shell fits its windows to the grid.
void win_set_char_size(int columns, int rows);

// Reads keys into buffer, never more than room (Pre: room >= 1). timeout > 0: waits at most that
// many tenths of a second and may return 0; timeout <= 0: waits for the next key and returns 0
// only at the end of input. In the character window the keys come from the keystroke queue and
// a timeout returns at once when nothing is queued.
int ttyread(char *buffer, int room, int timeout);

// What the keys the last ttyread returned are: KEY_SENT when the windows sent them (a menu's or
// the window's own sequence), KEY_FUNCTION for a cursor or function key ("#" and its code).
constexpr unsigned char KEY_SENT = 1;
constexpr unsigned char KEY_FUNCTION = 2;
unsigned char ttyread_kind();

// The windows ask the open input to end before they act (a menu command, a drop, a click while
// typing): the key wait returns without a key, and the key reader hands input an Escape.
void win_end_key_wait();
bool ttyread_wait_ended();       // asked and not yet taken
bool ttyread_take_wait_ended();  // the same, and the request is taken

// Moves keys that have arrived into buffer without waiting (never more than room): the
// terminal's ready bytes, or one key of the window's key messages through the keystroke queue
// (ttyread_kind then tells what it is). Returns how many bytes; 0 when none has arrived, and in
// batch, where the script is not read ahead.
int ttyread_ready(char *buffer, int room);

// One cell of the image: a character in UTF-8 with its combining marks (in a cp1252 text the
// byte's Unicode character; a byte with none stays as it is), or the right half of a wide
// character.
constexpr int CELL_BYTES = 14;  // a character with a few marks; more marks go unshown
struct ScreenCell {
    char bytes[CELL_BYTES];  // the character, not terminated
    std::uint8_t length;     // its bytes; 0 for the right half of the wide character before it
    std::uint8_t wide;       // 1: a wide character, whose right half is the next cell
};

// The image as the shell paints it (Pre: pcwin_exists(), 0 <= row < grid_rows): a row's
// grid_cols + 2 cells (null for a blank row) and grid_cols + 1 attribute codes; a blank row's
// text (grid_cols + 2 blanks); whether the row waited to be repainted (it no longer does).
const ScreenCell *pcwin_row_cells(int row);
const std::uint16_t *pcwin_row_attrs(int row);
const char *pcwin_blank_text();
bool pcwin_take_row_change(int row);
void pcwin_mark_row_changed(int row);  // the row is repainted at the next paint
bool pcwin_cursor_inside();            // the cursor is on a cell of the image
// The UTF-8 text of cells from..to-1 (right halves of wide characters add nothing) into text.
void pcwin_cells_text(const ScreenCell *cells, int from, int to, std::string &text);

// The image as text (for tests and the screen dump): a row's grid_cols characters, the attribute
// code of a cell, whether a row waits to be repainted.
std::string pcwin_row_text(int row);
int pcwin_cell_attribute(int row, int column);
bool pcwin_row_changed(int row);

// The next timed read of the terminal waits ms milliseconds instead of its tenths (the other key
// sources keep their own waits).
void ttyread_next_wait_ms(int ms);

// Test hook: while on, ttyread takes its keys from a queue of arrivals instead of the terminal.
// Each ttyread call delivers (part of) the next arrival; an empty queue is the end of input.
void ttyread_fake(bool on);
void ttyread_push(const std::string &arrival);
int ttyread_fake_reads();  // reads of the test queue so far, waits that found nothing included
void pcwin_reset();        // no image, the fake source off and emptied

}  // namespace quill
