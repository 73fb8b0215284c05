// The pop-up operator menu: a list of operators drawn next to the cursor, chosen with j, k and
// Return or by an entry's own key, then applied to the range.
#include <cstring>

#include "buffer/blk.h"
#include "buffer/misc.h"
#include "ex/optvar.h"
#include "term/curses.h"
#include "term/redraw.h"
#include "term/tio.h"
#include "visual/vcmd.h"

namespace quill {

int popup_selection = 0;

namespace {

constexpr int ESC = 27;
constexpr int ENTRIES = 11;      // entries of the menu
constexpr int ENTRY_WIDTH = 20;  // characters of an entry's text
constexpr int MENU_WIDTH = 25;   // columns the menu may take, the marker included

// The menu's text; the second character of each entry is its key (entry 0: Escape).
constexpr char menu_text[ENTRIES][ENTRY_WIDTH + 1] = {
    "ESC cancel!         ", " d  delete (cut)    ", " y  yank (copy)     ", " p  paste after     ",
    " P  paste before    ", " >  more indented   ", " <  less indented   ", " =  reformat        ",
    " !  external filter ", " ZZ save & exit     ", " u  undo previous   ",
};

enum Entry {
    CANCEL,
    DELETE,
    YANK,
    PASTE_AFTER,
    PASTE_BEFORE,
    INDENT,
    OUTDENT,
    REFORMAT,
    FILTER,
    EXIT,
    UNDO
};

struct MenuPlace {
    int row;     // screen row of entry 0
    int column;  // screen column of the marker
};

// The cursor's screen row (-1 when its line is not on the screen) and column.
void cursor_on_screen(int *row, int *column) {
    std::int32_t line = pos_line(cursor);
    *row = line >= topline && line <= topline + LINES - 2 ? static_cast<int>(line - topline) : -1;
    pfetch(line);
    *column = idx2col(cursor, ptext, 0) - leftcol + (o_number[0] ? 8 : 0);
}

// Next to the cursor: below it when the whole menu fits there, otherwise above it.
MenuPlace place_menu() {
    int row = 0;
    int column = 0;
    cursor_on_screen(&row, &column);
    MenuPlace place{0, column - 11};
    if (place.column < 0) {
        place.column = 0;
    } else if (place.column + MENU_WIDTH > COLS) {
        place.column = COLS > MENU_WIDTH ? COLS - MENU_WIDTH : 0;
    }
    if (row >= 0) {
        place.row = row + 12 <= LINES - 2 ? row + 1 : row - 11;
    }
    if (place.row < 0) {
        place.row = 0;
    }
    return place;
}

void draw_entry(const MenuPlace &place, int entry) {
    int row = place.row + entry;
    if (row >= LINES - 1) {
        return;  // a screen too small for the whole menu shows what fits
    }
    move(row, place.column);
    attrset(ATTR_POPUP);
    qaddstr(entry == popup_selection ? "-->" : "   ");
    qaddstr(menu_text[entry]);
    attrset(ATTR_NORMAL);
}

void point_at_selection(const MenuPlace &place) {
    move(place.row + popup_selection, place.column + 4);
    wrefresh();
}

// The entry whose key is key, or -1.
int entry_of_key(int key) {
    for (int entry = 1; entry < ENTRIES; entry++) {
        if (menu_text[entry][1] == key) {
            return entry;
        }
    }
    return -1;
}

// Shows the menu and reads keys until an entry is chosen.
int choose_entry() {
    MenuPlace place = place_menu();
    for (int entry = 0; entry < ENTRIES; entry++) {
        draw_entry(place, entry);
    }
    for (;;) {
        point_at_selection(place);
        int key = getkey(KC_POPUP);
        if (key == '\\' || key == '\r' || key == '\n') {
            return popup_selection;
        }
        if (key == ESC) {
            return CANCEL;
        }
        int moved = key == 'j' ? popup_selection + 1 : key == 'k' ? popup_selection - 1 : -1;
        if (moved >= 0 && moved < ENTRIES) {
            int old = popup_selection;
            popup_selection = moved;
            draw_entry(place, old);
            draw_entry(place, moved);
        } else if (int entry = entry_of_key(key); entry > 0) {
            return entry;
        }
    }
}

// ZZ from the menu: a second Z (or Return or \) saves and exits; Escape does nothing.
LINEPOS exit_entry(LINEPOS from) {
    for (;;) {
        int key = getkey(0);
        if (key == ESC) {
            return from;
        }
        if (key == 'Z' || key == '\r' || key == '\n' || key == '\\') {
            return v_xit(cursor, 0, 'Z');
        }
    }
}

LINEPOS run_entry(int entry, LINEPOS from, LINEPOS to) {
    popup_selection = PASTE_AFTER;
    switch (entry) {
    case DELETE:
        return v_delete(from, to);
    case YANK:
        return v_yank(from, to);
    case PASTE_AFTER:
        return v_paste(to, 0, 'P');
    case PASTE_BEFORE:
        popup_selection = PASTE_BEFORE;
        return v_paste(from, 0, 'P');
    case INDENT:
        popup_selection = INDENT;
        return v_rshift(from, to);
    case OUTDENT:
        popup_selection = OUTDENT;
        return v_lshift(from, to);
    case REFORMAT:
        popup_selection = REFORMAT;
        return v_reformat(from, to);
    case FILTER:
        popup_selection = CANCEL;
        return v_filter(from, to);
    case EXIT:
        return exit_entry(from);
    case UNDO:
        popup_selection = EXIT;
        return v_undo(cursor, 0, 'u');
    default:
        popup_selection = CANCEL;
        return cursor;
    }
}

}  // namespace

LINEPOS v_popup(LINEPOS from, LINEPOS to) {
    LINEPOS result = run_entry(choose_entry(), from, to);
    if (mode == MODE_VI) {
        redraw(0, false);
    }
    return result != 0 ? result : from;
}

}  // namespace quill
