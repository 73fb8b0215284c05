// The character-window terminal: a screen image (a grid of characters, each with an attribute
// code) that the curses layer's character-window form draws into, painted into the character
// window by rows of equal attribute when the editor next waits for a key; and the editor's key
// source (the keystroke queue behind the window system's messages, the terminal, standard input
// in batch, or a test queue).
#pragma once

#include <cstdint>
#include <string>

#include "platform/wintypes.h"
#include "term/attr.h"

namespace quill {

extern int vmode;                  // attribute code (ATTR_*) given to each character written
extern std::int16_t grid_rows;     // rows of the grid; -1 until first asked for
extern std::int16_t grid_cols;     // columns of the grid; -1 until first asked for
extern std::int16_t cur_col;       // where the next character goes: column
extern std::int16_t cur_row;       // and row (the callers keep both inside the grid)
extern std::int16_t bell_enabled;  // 0 while a mouse or scroll-bar move runs: no beeps
extern std::int16_t resize_count;  // grid resizes from the window size, counted up to 2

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

// The window side.
bool pcwin_exists();       // whether the image exists (the editor runs in the character window)
void init_pcwin();         // settles the grid size and builds a blank image, cursor at (0, 0)
void free_screen_mem();    // every row becomes blank
void free_pcwin_memory();  // frees the image
// Changes the grid to columns x rows (nothing when it is the same or there is no image), then
// updates LINES, COLS and the options and fits the windows to the grid.
void win_set_char_size(int columns, int rows);
// Derives the grid from a client size in pixels (at least 2 rows and 30 columns); from the third
// call on, a redraw of the text is asked for through the keystroke queue.
void win_set_size(int client_width, int client_height);
void win_flush();            // paints the changed rows and the cursor, updates the bars
void win_refresh(HDC hdc);   // paints every row and the cursor (hdc null: the window's own)
void erase_window(HDC hdc);  // fills the client area with the regular background
void erase_release_resources();
// Moves the editor's cursor to the cell at a point of the character window (mouse), or by rows
// screen rows (scroll-bar arrows); only while a visual command, input or replace key is read or
// a selection is shown.
void win_jump_cursor(POINT point);
void win_scroll_cursor(int rows);
// Scrolls the text by lines (negative: back toward the start) as the mouse wheel does, the
// cursor kept on the screen: in visual command mode it moves with the edge it would pass; while
// typing it never moves, so the view goes only as far as the insertion point stays in sight.
void win_scroll_view(int lines);
// The scroll bar's 16-bit range stands for every line: the box's position for a line, and the
// line for a position the box was released at (1..32767; lines of a longer text are spread).
int scroll_bar_position(std::int32_t line);
std::int32_t scroll_bar_line(int position);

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
void pcwin_reset();  // no image, the fake source off and emptied

}  // namespace quill
