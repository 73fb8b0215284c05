// The visual commands: the handlers the visual key table names with the prefix v_. The loop
// gathers their arguments and moves the cursor to the position they return (0 = failure, which
// makes the loop beep). Each handler that changes text makes exactly one undoable change.
// Operators receive (from, to) with `to` exclusive; for a line-mode range both are in column 0
// and `to` is the start of the line after the last line.
#pragma once

#include <cstdint>

#include "ex/lquill.h"

namespace quill {

extern std::int32_t overtype_length;  // characters the last R replaced on one line, -1 when that
                                      // R went beyond one line; reused when . repeats R
extern int increment_key;             // the key that followed the last # (# + - =), for .
extern int popup_selection;           // the pop-up menu's remembered entry, 0-10

// No arguments.
void v_quit();    // Q: to ex mode
void v_redraw();  // ^L ^R: the whole screen again
void v_status();  // ^G: the file's status line

// Cursor, count, key.
LINEPOS v_undo(LINEPOS cursor, long count, int key);
LINEPOS v_xchar(LINEPOS cursor, long count, int key);
LINEPOS v_ulcase(LINEPOS cursor, long count, int key);
LINEPOS v_overtype(LINEPOS cursor, long count, int key);
LINEPOS v_paste(LINEPOS cursor, long count, int key);
LINEPOS v_insert(LINEPOS cursor, long count, int key);
LINEPOS v_subst(LINEPOS cursor, long count, int key);
LINEPOS v_join(LINEPOS cursor, long count, int key);
LINEPOS v_switch(LINEPOS cursor, long count, int key);
LINEPOS v_undoline(LINEPOS cursor, long count, int key);
LINEPOS v_errlist(LINEPOS cursor, long count, int key);
LINEPOS v_start(LINEPOS cursor, long count, int key);
LINEPOS v_pop(LINEPOS cursor, long count, int key);

// Cursor, count, extra key.
LINEPOS v_mark(LINEPOS cursor, long count, int key);
LINEPOS v_replace(LINEPOS cursor, long count, int key);
LINEPOS v_selcut(LINEPOS cursor, long count, int key);
LINEPOS v_xit(LINEPOS cursor, long count, int key);
LINEPOS v_at(LINEPOS cursor, long count, int key);

// A line of text that begins with the key itself (a colon, then the command).
LINEPOS v_1ex(LINEPOS cursor, char *text);

// The word under the cursor.
LINEPOS v_tag(char *word, LINEPOS cursor, long count);
LINEPOS v_keyword(char *word, LINEPOS cursor, long count);
LINEPOS v_increment(char *word, LINEPOS cursor, long count);

// Operators over (from, to).
LINEPOS v_delete(LINEPOS from, LINEPOS to);
LINEPOS v_change(LINEPOS from, LINEPOS to);
LINEPOS v_yank(LINEPOS from, LINEPOS to);
LINEPOS v_lshift(LINEPOS from, LINEPOS to);
LINEPOS v_rshift(LINEPOS from, LINEPOS to);
LINEPOS v_reformat(LINEPOS from, LINEPOS to);
LINEPOS v_filter(LINEPOS from, LINEPOS to);
LINEPOS v_again(LINEPOS from, LINEPOS to);
LINEPOS v_popup(LINEPOS from, LINEPOS to);

// Back to the state of a freshly started editor (for tests).
void vcmd_reset();

}  // namespace quill
