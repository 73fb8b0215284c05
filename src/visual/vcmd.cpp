#include "visual/vcmd.h"

namespace quill {

std::int32_t overtype_length = 0;
int increment_key = 0;
int popup_selection = 0;

void v_quit() {}

void v_redraw() {}

void v_status() {}

LINEPOS v_undo(LINEPOS cursor, long count, int key) {
    (void)cursor;
    (void)count;
    (void)key;
    return 0;
}

LINEPOS v_xchar(LINEPOS cursor, long count, int key) {
    (void)cursor;
    (void)count;
    (void)key;
    return 0;
}

LINEPOS v_ulcase(LINEPOS cursor, long count, int key) {
    (void)cursor;
    (void)count;
    (void)key;
    return 0;
}

LINEPOS v_overtype(LINEPOS cursor, long count, int key) {
    (void)cursor;
    (void)count;
    (void)key;
    return 0;
}

LINEPOS v_paste(LINEPOS cursor, long count, int key) {
    (void)cursor;
    (void)count;
    (void)key;
    return 0;
}

LINEPOS v_insert(LINEPOS cursor, long count, int key) {
    (void)cursor;
    (void)count;
    (void)key;
    return 0;
}

LINEPOS v_subst(LINEPOS cursor, long count, int key) {
    (void)cursor;
    (void)count;
    (void)key;
    return 0;
}

LINEPOS v_join(LINEPOS cursor, long count, int key) {
    (void)cursor;
    (void)count;
    (void)key;
    return 0;
}

LINEPOS v_switch(LINEPOS cursor, long count, int key) {
    (void)cursor;
    (void)count;
    (void)key;
    return 0;
}

LINEPOS v_undoline(LINEPOS cursor, long count, int key) {
    (void)cursor;
    (void)count;
    (void)key;
    return 0;
}

LINEPOS v_errlist(LINEPOS cursor, long count, int key) {
    (void)cursor;
    (void)count;
    (void)key;
    return 0;
}

LINEPOS v_start(LINEPOS cursor, long count, int key) {
    (void)cursor;
    (void)count;
    (void)key;
    return 0;
}

LINEPOS v_pop(LINEPOS cursor, long count, int key) {
    (void)cursor;
    (void)count;
    (void)key;
    return 0;
}

LINEPOS v_mark(LINEPOS cursor, long count, int key) {
    (void)cursor;
    (void)count;
    (void)key;
    return 0;
}

LINEPOS v_replace(LINEPOS cursor, long count, int key) {
    (void)cursor;
    (void)count;
    (void)key;
    return 0;
}

LINEPOS v_selcut(LINEPOS cursor, long count, int key) {
    (void)cursor;
    (void)count;
    (void)key;
    return 0;
}

LINEPOS v_xit(LINEPOS cursor, long count, int key) {
    (void)cursor;
    (void)count;
    (void)key;
    return 0;
}

LINEPOS v_at(LINEPOS cursor, long count, int key) {
    (void)cursor;
    (void)count;
    (void)key;
    return 0;
}

LINEPOS v_1ex(LINEPOS cursor, char *text) {
    (void)cursor;
    (void)text;
    return 0;
}

LINEPOS v_tag(char *word, LINEPOS cursor, long count) {
    (void)word;
    (void)cursor;
    (void)count;
    return 0;
}

LINEPOS v_keyword(char *word, LINEPOS cursor, long count) {
    (void)word;
    (void)cursor;
    (void)count;
    return 0;
}

LINEPOS v_increment(char *word, LINEPOS cursor, long count) {
    (void)word;
    (void)cursor;
    (void)count;
    return 0;
}

LINEPOS v_delete(LINEPOS from, LINEPOS to) {
    (void)from;
    (void)to;
    return 0;
}

LINEPOS v_change(LINEPOS from, LINEPOS to) {
    (void)from;
    (void)to;
    return 0;
}

LINEPOS v_yank(LINEPOS from, LINEPOS to) {
    (void)from;
    (void)to;
    return 0;
}

LINEPOS v_lshift(LINEPOS from, LINEPOS to) {
    (void)from;
    (void)to;
    return 0;
}

LINEPOS v_rshift(LINEPOS from, LINEPOS to) {
    (void)from;
    (void)to;
    return 0;
}

LINEPOS v_reformat(LINEPOS from, LINEPOS to) {
    (void)from;
    (void)to;
    return 0;
}

LINEPOS v_filter(LINEPOS from, LINEPOS to) {
    (void)from;
    (void)to;
    return 0;
}

LINEPOS v_again(LINEPOS from, LINEPOS to) {
    (void)from;
    (void)to;
    return 0;
}

LINEPOS v_popup(LINEPOS from, LINEPOS to) {
    (void)from;
    (void)to;
    return 0;
}

void vcmd_reset() {
    overtype_length = 0;
    increment_key = 0;
    popup_selection = 0;
}

}  // namespace quill
