// A small input mode: printable characters and Return go in at the cursor (overtyping in the
// replace context), Escape ends; other keys beep.
#include "visual/input.h"

#include "buffer/blk.h"
#include "buffer/misc.h"
#include "buffer/modify.h"
#include "ex/cmd2.h"
#include "term/redraw.h"
#include "term/tio.h"
#include "visual/cut.h"
#include "visual/vi.h"

namespace quill {

LINEPOS input_end = 0;

namespace {

constexpr int ESC = 27;

// The change an input makes: the caller's, or one opened at the first key that changes text,
// so that an input that changes nothing keeps the undo of the change before it.
bool opened_change = false;

void open_change() {
    if (do_depth == 0) {
        beforedo(false);
        opened_change = true;
    }
}

// Puts the text of the last input in again before from; returns the position after it.
LINEPOS repeat_last_input(LINEPOS from) {
    if (named_buffers[CUT_DOT].count == 0) {
        return from;
    }
    cutname('.');
    LINEPOS last = paste(from, false, true);
    return last == 0 ? from : last + 1;
}

// One typed character at the cursor; false when the line has no room for it.
bool type_character(char c, int context) {
    pfetch(pos_line(cursor));
    bool overtype = context == KC_REPLACE && pos_col(cursor) < plen;
    if (!overtype && plen >= TEXT_LINE_MAX) {
        msg("Line too long");
        return false;
    }
    char text[2] = {c, '\0'};
    open_change();
    if (overtype) {
        change(cursor, cursor + 1, text);
    } else {
        add(cursor, text);
    }
    cursor++;
    return true;
}

void type_keys(int context) {
    for (;;) {
        int key = getkey(context);
        if (key == ESC) {
            return;
        }
        if (key == '\r' || key == '\n') {
            open_change();
            add(cursor, "\n");
            cursor = make_pos(pos_line(cursor) + 1, 0);
        } else if ((key >= ' ' && key != 127) || key < 0) {
            if (!type_character(static_cast<char>(key), context)) {
                beep();
            }
        } else {
            beep();
        }
    }
}

}  // namespace

LINEPOS input(LINEPOS from, LINEPOS to, int context, int) {
    if (to < from) {
        std::swap(from, to);
    }
    opened_change = false;
    if (from != to || doingdot) {
        open_change();
    }
    if (from != to) {
        cut(from, to);
        del(from, to);
    }
    cursor = from;
    if (doingdot) {
        cursor = repeat_last_input(from);
    } else {
        type_keys(context);
        cutname('.');
        cut(from, cursor);
    }
    if (opened_change) {
        afterdo();
    }
    input_end = cursor;
    if (pos_col(cursor) > 0) {
        cursor--;
    }
    redraw(cursor, false);
    rptlines = 0;
    return cursor;
}

}  // namespace quill
