// The character-window terminal: for now the least forms of its screen primitives, and the key
// source of the editor (the terminal, standard input in batch, or a test queue).
#pragma once

#include <string>

namespace quill {

extern int vmode;  // attribute code given to each character written (0 normal .. 7 selection)

void v_move(int column, int row);
void v_up();
int v_put(int c);  // returns c
void v_ce();
void v_al();
void v_dl();
void v_sr();
void v_cb();
void v_cs();
int biosquit();
int bioscolor();
int v_cols();                                   // columns of the window grid (0: no window)
int v_rows();                                   // rows of the window grid (0: no window)
void win_set_char_size(int columns, int rows);  // resizes the window grid to the options' size

// Reads keys into buffer, never more than room (Pre: room >= 1). timeout > 0: waits at most that
// many tenths of a second and may return 0; timeout <= 0: waits for the next key and returns 0
// only at the end of input.
int ttyread(char *buffer, int room, int timeout);

// Test hook: while on, ttyread takes its keys from a queue of arrivals instead of the terminal.
// Each ttyread call delivers (part of) the next arrival; an empty queue is the end of input.
void ttyread_fake(bool on);
void ttyread_push(const std::string &arrival);
void pcwin_reset();  // the fake source off and emptied

}  // namespace quill
