#include "visual/vi.h"

#include <cstring>
#include <limits>

#include "buffer/blk.h"
#include "buffer/chars.h"
#include "buffer/misc.h"
#include "buffer/modify.h"
#include "ex/optvar.h"
#include "ex/shell.h"
#include "term/curses.h"
#include "term/redraw.h"
#include "term/tio.h"
#include "visual/move1.h"
#include "visual/move2.h"
#include "visual/move3.h"
#include "visual/move4.h"
#include "visual/move5.h"
#include "visual/vcmd.h"

namespace quill {

int doingdot = 0;
std::uint16_t force_flags = 0;
LINEPOS V_from = 0;
bool V_linemd = false;
std::uint16_t wanted_col = 0;
int win_Z_key = 0;
int win_in_ctrl_v = 0;
int win_in_ex_or_srch = 0;

namespace {

constexpr int PREVIOUS_CONTEXT_MARK = 26;  // the mark a jump leaves behind
constexpr int END_COLUMN = 2047;           // a movement's column for the end of the line
constexpr int LINE_TEXT_SIZE = 132;        // the : / ? line: the key, the text, the terminator
constexpr int WORD_SIZE = 132;             // bytes of the word buffer, NUL included
char cursor_word[WORD_SIZE];               // the last word get_cursor_word found

// The key contexts of an extra key, chosen by the high four bits of args.
constexpr int EXTRA_KEY_CONTEXTS[5] = {0, KC_REPLACE_ONE, KC_BUFFER, KC_MARK, KC_DEST_CHAR};

constexpr unsigned char kind_of(const ViKey &entry) {
    return entry.args & 0x0F;
}

// args with the extra key's context index.
constexpr unsigned char with_context(unsigned char kind, int context_index) {
    // For the " key, kind 9 with context index 2 gives 0x29: kind_of masks out the 9 again, and
    // args >> 4 gives the 2.
    return static_cast<unsigned char>(kind | (context_index << 4));
}
constexpr int CONTEXT_REPLACE_ONE = 1, CONTEXT_BUFFER = 2, CONTEXT_MARK = 3, CONTEXT_DEST = 4;

}  // namespace

int extra_key_context(const ViKey &entry) {
    return EXTRA_KEY_CONTEXTS[entry.args >> 4];
}

// The visual key table, in the order of the key codes.
const ViKey vi_keys[128] = {
    /* 0 NUL */ {},
    /* 1 ^A */ {m_wsrch, ARG_WORD, MOVE | JUMP | IN_VISIBLE},
    /* 2 ^B */ {keyed<m_scroll>, ARG_CURSOR, TO_FRONT | IN_VISIBLE},
    /* 3 ^C */ {},
    /* 4 ^D */ {keyed<m_scroll>, ARG_CURSOR, KEEP_COL | IN_VISIBLE},
    /* 5 ^E */ {keyed<m_scroll>, ARG_CURSOR, KEEP_COL | IN_VISIBLE},
    /* 6 ^F */ {keyed<m_scroll>, ARG_CURSOR, TO_FRONT | IN_VISIBLE},
    /* 7 ^G */ {v_status, ARG_NONE, 0},
    /* 8 ^H */ {counted<m_left>, ARG_CURSOR, MOVE | IN_VISIBLE},
    /* 9 ^I */ {},
    /* 10 ^J */ {keyed<m_updnto>, ARG_CURSOR, MOVE | INCLUSIVE | LINE_MODE | IN_VISIBLE},
    /* 11 ^K */ {},
    /* 12 ^L */ {v_redraw, ARG_NONE, IN_VISIBLE},
    /* 13 ^M */
    {keyed<m_updnto>, ARG_CURSOR, MOVE | TO_FRONT | INCLUSIVE | LINE_MODE | IN_VISIBLE},
    /* 14 ^N */
    {keyed<m_updnto>, ARG_CURSOR, MOVE | INCLUSIVE | LINE_MODE | KEEP_COL | IN_VISIBLE},
    /* 15 ^O */ {},
    /* 16 ^P */
    {keyed<m_updnto>, ARG_CURSOR, MOVE | INCLUSIVE | LINE_MODE | KEEP_COL | IN_VISIBLE},
    /* 17 ^Q */ {},
    /* 18 ^R */ {v_redraw, ARG_NONE, IN_VISIBLE},
    /* 19 ^S */ {},
    /* 20 ^T */ {keyed<v_pop>, ARG_CURSOR, 0},
    /* 21 ^U */ {keyed<m_scroll>, ARG_CURSOR, KEEP_COL | IN_VISIBLE},
    /* 22 ^V */ {},
    /* 23 ^W */ {},
    /* 24 ^X */ {keyed<m_tocol>, ARG_CURSOR, MOVE | JUMP | IN_VISIBLE},
    /* 25 ^Y */ {keyed<m_scroll>, ARG_CURSOR, KEEP_COL | IN_VISIBLE},
    /* 26 ^Z */ {},
    /* 27 ESC */ {},
    /* 28 ^\ */ {},
    /* 29 ^] */ {v_tag, ARG_WORD, 0},
    /* 30 ^^ */ {keyed<v_switch>, ARG_CURSOR, TO_FRONT},
    /* 31 ^_ */ {keyed<m_row>, ARG_CURSOR, MOVE | INCLUSIVE | KEEP_COL | IN_VISIBLE},
    /* 32 space */ {m_right, ARG_CURSOR, MOVE | INCLUSIVE | IN_VISIBLE},
    /* 33 ! */ {v_filter, ARG_OPERATOR, TO_FRONT | INCLUSIVE | LINE_MODE | IN_VISIBLE},
    /* 34 " */ {v_selcut, with_context(ARG_KEY_KEEP, CONTEXT_BUFFER), AFTER_OP | IN_VISIBLE},
    /* 35 # */ {v_increment, ARG_WORD, DOT},
    /* 36 $ */ {counted<m_rear>, ARG_CURSOR, MOVE | INCLUSIVE | IN_VISIBLE},
    /* 37 % */ {counted<m_match>, ARG_CURSOR, MOVE | INCLUSIVE | IN_VISIBLE},
    /* 38 & */ {v_again, ARG_OPERATOR, INCLUSIVE | LINE_MODE | KEEP_COL | DOT},
    /* 39 ' */
    {m_tomark, with_context(ARG_KEY, CONTEXT_MARK),
     MOVE | TO_FRONT | INCLUSIVE | LINE_MODE | JUMP | IN_VISIBLE},
    /* 40 ( */ {keyed<m_sentence>, ARG_CURSOR, MOVE | IN_VISIBLE},
    /* 41 ) */ {keyed<m_sentence>, ARG_CURSOR, MOVE | IN_VISIBLE},
    /* 42 * */ {keyed<v_errlist>, ARG_CURSOR, TO_FRONT | JUMP},
    /* 43 + */
    {keyed<m_updnto>, ARG_CURSOR, MOVE | TO_FRONT | INCLUSIVE | LINE_MODE | IN_VISIBLE},
    /* 44 , */ {keyed<m__ch>, ARG_CURSOR, MOVE | INCLUSIVE | IN_VISIBLE},
    /* 45 - */
    {keyed<m_updnto>, ARG_CURSOR, MOVE | TO_FRONT | INCLUSIVE | LINE_MODE | IN_VISIBLE},
    /* 46 . */ {},
    /* 47 / */ {m_fsrch, ARG_LINE, MOVE | JUMP | IN_VISIBLE},
    /* 48 0 */ {{}, ARG_ZERO, MOVE | AFTER_OP | IN_VISIBLE},
    /* 49 1 */ {{}, ARG_DIGIT, AFTER_OP | IN_VISIBLE},
    /* 50 2 */ {{}, ARG_DIGIT, AFTER_OP | IN_VISIBLE},
    /* 51 3 */ {{}, ARG_DIGIT, AFTER_OP | IN_VISIBLE},
    /* 52 4 */ {{}, ARG_DIGIT, AFTER_OP | IN_VISIBLE},
    /* 53 5 */ {{}, ARG_DIGIT, AFTER_OP | IN_VISIBLE},
    /* 54 6 */ {{}, ARG_DIGIT, AFTER_OP | IN_VISIBLE},
    /* 55 7 */ {{}, ARG_DIGIT, AFTER_OP | IN_VISIBLE},
    /* 56 8 */ {{}, ARG_DIGIT, AFTER_OP | IN_VISIBLE},
    /* 57 9 */ {{}, ARG_DIGIT, AFTER_OP | IN_VISIBLE},
    /* 58 : */ {v_1ex, ARG_LINE, IN_VISIBLE},
    /* 59 ; */ {keyed<m__ch>, ARG_CURSOR, MOVE | INCLUSIVE | IN_VISIBLE},
    /* 60 < */ {v_lshift, ARG_OPERATOR, TO_FRONT | INCLUSIVE | LINE_MODE | DOT | IN_VISIBLE},
    /* 61 = */ {v_reformat, ARG_OPERATOR, TO_FRONT | INCLUSIVE | LINE_MODE | DOT | IN_VISIBLE},
    /* 62 > */ {v_rshift, ARG_OPERATOR, TO_FRONT | INCLUSIVE | LINE_MODE | DOT | IN_VISIBLE},
    /* 63 ? */ {m_bsrch, ARG_LINE, MOVE | JUMP | IN_VISIBLE},
    /* 64 @ */ {v_at, with_context(ARG_KEY, CONTEXT_BUFFER), 0},
    /* 65 A */ {keyed<v_insert>, ARG_CURSOR, DOT},
    /* 66 B */ {keyed<m_bword>, ARG_CURSOR, MOVE | IN_VISIBLE},
    /* 67 C */ {v_change, ARG_TO_EOL, DOT},
    /* 68 D */ {v_delete, ARG_TO_EOL, DOT},
    /* 69 E */ {keyed<m_eword>, ARG_CURSOR, MOVE | INCLUSIVE | IN_VISIBLE},
    /* 70 F */ {m__Fch, with_context(ARG_KEY, CONTEXT_DEST), MOVE | INCLUSIVE | IN_VISIBLE},
    /* 71 G */
    {keyed<m_updnto>, ARG_CURSOR, MOVE | TO_FRONT | INCLUSIVE | LINE_MODE | JUMP | IN_VISIBLE},
    /* 72 H */ {keyed<m_row>, ARG_CURSOR, MOVE | TO_FRONT | INCLUSIVE | LINE_MODE | IN_VISIBLE},
    /* 73 I */ {keyed<v_insert>, ARG_CURSOR, DOT},
    /* 74 J */ {keyed<v_join>, ARG_CURSOR, DOT},
    /* 75 K */ {v_keyword, ARG_WORD, 0},
    /* 76 L */ {keyed<m_row>, ARG_CURSOR, MOVE | TO_FRONT | INCLUSIVE | LINE_MODE | IN_VISIBLE},
    /* 77 M */ {keyed<m_row>, ARG_CURSOR, MOVE | TO_FRONT | INCLUSIVE | LINE_MODE | IN_VISIBLE},
    /* 78 N */ {keyed<m_nsrch>, ARG_CURSOR, MOVE | JUMP | IN_VISIBLE},
    /* 79 O */ {keyed<v_insert>, ARG_CURSOR, DOT},
    /* 80 P */ {keyed<v_paste>, ARG_CURSOR, DOT},
    /* 81 Q */ {v_quit, ARG_NONE, 0},
    /* 82 R */ {keyed<v_overtype>, ARG_CURSOR, DOT},
    /* 83 S */ {v_change, ARG_OPERATOR, DOT},
    /* 84 T */ {m__Tch, with_context(ARG_KEY, CONTEXT_DEST), MOVE | INCLUSIVE | IN_VISIBLE},
    /* 85 U */ {keyed<v_undoline>, ARG_CURSOR, TO_FRONT},
    /* 86 V */ {keyed<v_start>, ARG_CURSOR, INCLUSIVE | LINE_MODE | IN_VISIBLE},
    /* 87 W */ {m_fword, ARG_CURSOR, MOVE | INCLUSIVE | WORD_END | IN_VISIBLE},
    /* 88 X */ {keyed<v_xchar>, ARG_CURSOR, DOT},
    /* 89 Y */ {v_yank, ARG_OPERATOR, KEEP_COL},
    /* 90 Z */ {v_xit, ARG_KEY, 0},
    /* 91 [ */ {keyed<m_paragraph>, ARG_CURSOR, MOVE | LINE_MODE | JUMP | IN_VISIBLE},
    /* 92 \ */ {v_popup, ARG_OPERATOR, IN_VISIBLE},
    /* 93 ] */ {keyed<m_paragraph>, ARG_CURSOR, MOVE | LINE_MODE | JUMP | IN_VISIBLE},
    /* 94 ^ */ {counted<m_front>, ARG_CURSOR, MOVE | IN_VISIBLE},
    /* 95 _ */ {keyed<m_updnto>, ARG_CURSOR, MOVE | TO_FRONT | INCLUSIVE | LINE_MODE},
    /* 96 ` */ {m_tomark, with_context(ARG_KEY, CONTEXT_MARK), MOVE | JUMP | IN_VISIBLE},
    /* 97 a */ {keyed<v_insert>, ARG_CURSOR, DOT},
    /* 98 b */ {keyed<m_bword>, ARG_CURSOR, MOVE | IN_VISIBLE},
    /* 99 c */ {v_change, ARG_OPERATOR, DOT | IN_VISIBLE},
    /* 100 d */ {v_delete, ARG_OPERATOR, DOT | IN_VISIBLE},
    /* 101 e */ {keyed<m_eword>, ARG_CURSOR, MOVE | INCLUSIVE | IN_VISIBLE},
    /* 102 f */ {m_fch, with_context(ARG_KEY, CONTEXT_DEST), MOVE | INCLUSIVE | IN_VISIBLE},
    /* 103 g */ {},
    /* 104 h */ {counted<m_left>, ARG_CURSOR, MOVE | IN_VISIBLE},
    /* 105 i */ {keyed<v_insert>, ARG_CURSOR, DOT},
    /* 106 j */
    {keyed<m_updnto>, ARG_CURSOR, MOVE | INCLUSIVE | LINE_MODE | KEEP_COL | IN_VISIBLE},
    /* 107 k */
    {keyed<m_updnto>, ARG_CURSOR, MOVE | INCLUSIVE | LINE_MODE | KEEP_COL | IN_VISIBLE},
    /* 108 l */ {m_right, ARG_CURSOR, MOVE | INCLUSIVE | IN_VISIBLE},
    /* 109 m */ {v_mark, with_context(ARG_KEY, CONTEXT_MARK), 0},
    /* 110 n */ {keyed<m_nsrch>, ARG_CURSOR, MOVE | JUMP | IN_VISIBLE},
    /* 111 o */ {keyed<v_insert>, ARG_CURSOR, DOT},
    /* 112 p */ {keyed<v_paste>, ARG_CURSOR, DOT},
    /* 113 q */ {},
    /* 114 r */ {v_replace, with_context(ARG_KEY, CONTEXT_REPLACE_ONE), DOT},
    /* 115 s */ {keyed<v_subst>, ARG_CURSOR, DOT},
    /* 116 t */ {m_tch, with_context(ARG_KEY, CONTEXT_DEST), MOVE | INCLUSIVE | IN_VISIBLE},
    /* 117 u */ {keyed<v_undo>, ARG_CURSOR, 0},
    /* 118 v */ {keyed<v_start>, ARG_CURSOR, INCLUSIVE | IN_VISIBLE},
    /* 119 w */ {m_fword, ARG_CURSOR, MOVE | INCLUSIVE | WORD_END | IN_VISIBLE},
    /* 120 x */ {keyed<v_xchar>, ARG_CURSOR, DOT},
    /* 121 y */ {v_yank, ARG_OPERATOR, KEEP_COL | IN_VISIBLE},
    /* 122 z */ {m_z, ARG_KEY, KEEP_COL | IN_VISIBLE},
    /* 123 { */ {keyed<m_paragraph>, ARG_CURSOR, MOVE | IN_VISIBLE},
    /* 124 | */ {keyed<m_tocol>, ARG_CURSOR, MOVE | JUMP | IN_VISIBLE},
    /* 125 } */ {keyed<m_paragraph>, ARG_CURSOR, MOVE | IN_VISIBLE},
    /* 126 ~ */ {keyed<v_ulcase>, ARG_CURSOR, DOT},
    /* 127 DEL */ {},
};

namespace {

// Plain ASCII ranges, so the answer does not depend on the locale and a negative char is simply
// not a match.
bool is_alphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_upper(int c) {
    return c >= 'A' && c <= 'Z';
}

// What the dot command repeats.
struct DotRecord {
    int key = 0;             // the command key
    int op = 0;              // the operator it completed, 0 when none
    int arg = 0;             // the extra key it read, 0 when none
    std::int32_t count = 0;  // its count
};

// A count stops growing at the largest the commands take: every command limits it further to
// what it can use (the end of the line, the last line), so a long count never wraps.
std::int32_t next_count(std::int32_t count, int digit) {
    constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();
    return count > (most - digit) / 10 ? most : count * 10 + digit;
}

// The state of one call of vi().
struct Loop {
    int pending = 0;               // a key used instead of reading one, once
    std::int32_t count = 0;        // the count being typed; 0 = none
    int op = 0;                    // the pending operator's key, 0 when none
    LINEPOS start = 0;             // where the operator began
    LINEPOS end = 0;               // the result of the current key
    // The record belongs to one call of vi(), so it starts empty whenever visual mode is entered
    // again.
    DotRecord dot;                 // the dot command's record
    char text[LINE_TEXT_SIZE];     // the : / ? line: the key, then the text
    const ViKey *entry = nullptr;  // the entry of the current key
    int key = 0;                   // the current key

    void set_operator(int key_code) {
        op = key_code;
        editor_shell().set_pending_operator(op);
    }
};

// Keeps the text the cursor's line had before a run of changes. While U_line already names this
// line nothing is copied, so a second change on it does not overwrite the older text. A line
// longer than U_text is cut to fit, and a cursor outside 1..nlines saves nothing.
void remember_line_for_undo() {
    std::int32_t line = pos_line(cursor);
    if (line != U_line && line >= 1 && line <= nlines) {
        U_line = line;
        std::snprintf(U_text, sizeof U_text, "%s", fetchline(line));
    }
}

// Announces the line count the last command left in rptlines when it reaches the report option.
// The count is cleared either way: with a limit of 5, a command that touched 3 lines stays silent
// and its 3 is not added to the next one.
void report_lines() {
    if (rptlines > 0 && rptlines >= o_report[0] && rptlabel != nullptr) {
        redraw(cursor, false);
        msg("%ld line%s %s", static_cast<long>(rptlines), rptlines == 1 ? "" : "s", rptlabel);
    }
    rptlines = 0;
}

int read_command_key() {
    int key;
    // Keys outside 0..127 are dropped, because the result indexes the 128 entries of vi_keys
    // directly.
    do {
        key = getkey(KC_COMMAND);
    } while (key < 0 || key > 127);
    return key;
}

// The keys that read one more key.
void dispatch_extra_key(Loop &loop) {
    int extra;
    if (doingdot) {
        extra = loop.dot.arg;
    } else {
        int context = EXTRA_KEY_CONTEXTS[std::min(4, loop.entry->args >> 4)];
        extra = getkey(context);
        if (extra == 27) {
            loop.count = 0;
            loop.end = 0;
            return;
        }
        if (extra == 22) {
            win_in_ctrl_v = 1;
            extra = getkey(0);
            win_in_ctrl_v = 0;
        }
        extra &= 0xFF;
        // f F t T and r take a whole character of the text.
        if (std::strchr("fFtTr", loop.key) != nullptr) {
            extra = static_cast<int>(getkey_character(extra, context));
        }
    }
    if ((loop.entry->flags & DOT) || (loop.op != 0 && (vi_keys[loop.op].flags & DOT))) {
        loop.dot.arg = extra;
    }
    loop.end = loop.entry->handler.key(cursor, loop.count, extra);
    if (kind_of(*loop.entry) == ARG_KEY) {
        loop.count = 0;
    }
}

// : / and ?: the line is read on the bottom row and handed to the handler.
void dispatch_line(Loop &loop) {
    do {
        loop.text[0] = static_cast<char>(loop.key);
        loop.text[1] = '\0';
        win_in_ex_or_srch = 1;
        int got = 0;
        // A replay reads nothing, so the handler gets the key followed by an empty text.
        if (!doingdot) {
            // The first byte of text already holds the key, so the input starts one byte later and
            // has one byte less room.
            got = vgets(static_cast<char>(loop.key), loop.text + 1, LINE_TEXT_SIZE - 1);
        }
        if (got < 0) {
            if (exwrote || mode == MODE_COLON) {
                redraw(0, false);
            }
            // Besides restoring the mode, this ends the enclosing loop, which otherwise asks for
            // another line as long as the handler leaves mode at MODE_COLON.
            mode = MODE_VI;
            // A cancelled line cancels a pending operator as well.
            loop.end = loop.op != 0 ? 0 : cursor;
        } else {
            addch('\r');
            wrefresh();
            loop.end = loop.entry->handler.line(cursor, loop.text);
        }
        win_in_ex_or_srch = 0;
    } while (mode == MODE_COLON);
    loop.count = 0;
}

// An operator waits for its movement; over a selection it takes the selection at once, shaped
// as v or V shape it.
void dispatch_operator(Loop &loop) {
    loop.set_operator(loop.key);
    loop.start = cursor;
    if (V_from != 0) {
        loop.end = V_from;
        loop.count = 0;
        loop.entry = &vi_keys[V_linemd ? int{'V'} : int{'v'}];
    }
}

// C and D: the operator applies at once to the rest of the line (to $, or 0 on an empty
// line); a count typed before them is dropped.
void dispatch_to_end_of_line(Loop &loop) {
    loop.set_operator(loop.key);
    loop.start = cursor;
    pfetch(pos_line(cursor));
    if (plen == 0) {
        loop.end = cursor;
        loop.entry = &vi_keys['0'];
    } else {
        loop.end = m_rear(cursor, 1);
        loop.entry = &vi_keys['$'];
    }
    loop.count = 0;
}

void dispatch(Loop &loop) {
    switch (kind_of(*loop.entry)) {
    case ARG_NONE:
        if (loop.entry->handler.none != nullptr) {
            loop.entry->handler.none();
        } else {
            beep();
        }
        loop.count = 0;
        break;
    case ARG_CURSOR:
        loop.end = loop.entry->handler.cursor(cursor, loop.count, loop.key, loop.op);
        loop.count = 0;
        break;
    case ARG_KEY:
    case ARG_KEY_KEEP:
        dispatch_extra_key(loop);
        break;
    case ARG_OPERATOR:
        dispatch_operator(loop);
        break;
    case ARG_TO_EOL:
        dispatch_to_end_of_line(loop);
        break;
    case ARG_ZERO:
        if (loop.count == 0) {
            loop.end = make_pos(pos_line(cursor), 0);
            break;
        }
        [[fallthrough]];
    case ARG_DIGIT:
        loop.count = next_count(loop.count, loop.key - '0');
        break;
    case ARG_LINE:
        dispatch_line(loop);
        break;
    case ARG_WORD: {
        char *word = get_cursor_word(cursor);
        loop.end = word != nullptr ? loop.entry->handler.word(word, cursor, loop.count) : 0;
        loop.count = 0;
        break;
    }
    default:
        beep();
        break;
    }
}

// The end of the line before line (one past its last character).
LINEPOS end_of_line_before(std::int32_t line) {
    return make_pos(line - 1, static_cast<int>(std::strlen(fetchline(line - 1))));
}

// The place just past the character at pos (and the marks that join it).
LINEPOS after_character(LINEPOS pos) {
    if (!text_is_utf8() || pos_line(pos) < 1 || pos_line(pos) > nlines) {
        return pos + 1;
    }
    pfetch(pos_line(pos));
    if (pos_col(pos) >= plen) {
        return pos + 1;
    }
    return make_pos(pos_line(pos), char_next(ptext, pos_col(pos)));
}

// Widens the range [start, end) by the flags of the movement and the operator.
void shape_range(LINEPOS &start, LINEPOS &end, std::uint16_t flags) {
    switch (flags & (INCLUSIVE | LINE_MODE)) {
    case INCLUSIVE:
        end = after_character(end);
        break;
    case INCLUSIVE | LINE_MODE:
        start = make_pos(pos_line(start), 0);
        end = make_pos(pos_line(end) + 1, 0);
        break;
    case LINE_MODE:
        // [[ and ]]: whole lines; a target in column 0 is the first line left alone, a target
        // inside a line (the end of the text) keeps that line in the range.
        start = make_pos(pos_line(start), 0);
        end = make_pos(pos_line(end) + (pos_col(end) != 0 ? 1 : 0), 0);
        break;
    default:
        break;
    }
}

// The operator is applied to the range from start to the movement's result.
void apply_operator(Loop &loop) {
    // The selection is over whether or not the operator goes ahead, so this comes before the test
    // for failure.
    V_from = 0;
    if (loop.end == 0) {
        loop.set_operator(0);
        loop.count = 0;
        return;
    }
    const ViKey &op_entry = vi_keys[loop.op];
    cursor = loop.start;
    LINEPOS start = loop.start, end = loop.end;
    // A backward movement such as the b of db ends before it starts, while the handlers are given
    // the lower position first.
    if (end < start) {
        std::swap(start, end);
    }
    if ((loop.entry->flags & WORD_END) && pos_line(end) > pos_line(start) &&
        (pos_line(end) > nlines || end == m_front(end, 1))) {
        end = end_of_line_before(pos_line(end));
    }
    // Either side can widen the range: > carries LINE_MODE itself, so >w shifts whole lines
    // although w is a movement by characters.
    shape_range(start, end, loop.entry->flags | op_entry.flags | force_flags);
    LINEPOS result = op_entry.handler.range(start, end);
    // A handler that changed the mode keeps the cursor it set.
    if (mode == MODE_VI) {
        // Called only for its effect on wanted_col, which the adjustment of the movement had set
        // to the far end of the range. An operator with KEEP_COL, such as y, would otherwise put
        // the cursor in that column.
        adjmove(cursor, cursor, USER_MOVE);
        cursor = adjmove(cursor, result, op_entry.flags | USER_MOVE);
    }
    loop.set_operator(0);
}

// The start of a cycle: the queue learns the pending operator, U forgets a line the cursor
// left, and a multi-line change is reported.
void begin_cycle(const Loop &loop) {
    win_Z_key = 0;
    editor_shell().set_pending_operator(loop.op);
    if (pos_line(cursor) != U_line) {
        U_line = 0;
    }
    report_lines();
}

void take_key(Loop &loop) {
    if (loop.pending != 0) {
        loop.key = loop.pending;
        loop.pending = 0;
    } else {
        loop.key = read_command_key();
    }
    if (loop.key == 'Z') {
        win_Z_key = 1;
    }
}

// The keys that stand for others: a doubled operator is the whole line (dd is d_), ESC ends a
// selection (v), and S, Y and & are their operators applied to the line.
void translate_key(Loop &loop) {
    if (loop.op != 0 && loop.key == loop.op) {
        loop.key = '_';
    }
    if (loop.count == 0 && loop.op == 0 && V_from != 0 && loop.key == 27) {
        loop.key = 'v';
    }
    loop.entry = &vi_keys[loop.key];
    if (loop.op == 0 && kind_of(*loop.entry) == ARG_OPERATOR &&
        (loop.key == '&' || is_upper(loop.key))) {
        loop.start = cursor;
        loop.set_operator(loop.key);
        loop.key = '_';
        loop.entry = &vi_keys['_'];
    }
}

// A key the selection or the pending operator does not allow beeps and drops the operator
// and the count; the selection stays.
bool refuse_key(Loop &loop) {
    bool refused_in_selection = V_from != 0 && !(loop.entry->flags & IN_VISIBLE);
    bool refused_after_operator = loop.op != 0 && !(loop.entry->flags & (MOVE | AFTER_OP));
    if (!refused_in_selection && !refused_after_operator) {
        return false;
    }
    beep();
    loop.set_operator(0);
    loop.count = 0;
    return true;
}

void record_dot(Loop &loop) {
    if (((loop.entry->flags & DOT) || (loop.op != 0 && (vi_keys[loop.op].flags & DOT))) &&
        V_from == 0) {
        loop.dot = DotRecord{loop.key, loop.op, 0, loop.count};
        remember_line_for_undo();
    }
}

// . becomes the remembered command; a count typed before it becomes the remembered count.
void replay_dot(Loop &loop) {
    if (loop.key != '.') {
        doingdot = 0;
        return;
    }
    loop.key = loop.dot.key;
    loop.entry = &vi_keys[loop.key];
    loop.set_operator(loop.dot.op);
    if (loop.op != 0) {
        loop.start = cursor;
    }
    if (loop.count == 0) {
        loop.count = loop.dot.count;
    } else {
        loop.dot.count = loop.count;
    }
    doingdot = 1;
    remember_line_for_undo();
}

// A movement (or a selection) that completes the pending operator: its result is adjusted
// and the operator applied.
void complete_operator(Loop &loop) {
    std::uint16_t flags = loop.entry->flags | force_flags;
    // } and ) in the last paragraph or sentence go to the end of the text: the range takes
    // the last character with it.
    if ((loop.key == '}' || loop.key == ')') && loop.end != 0 && pos_col(loop.end) == END_COLUMN) {
        flags |= PAST_END;
    }
    loop.end = adjmove(cursor, loop.end, flags);
    apply_operator(loop);
}

// Any other key: its result is adjusted as the user's own move, and the cursor goes there
// unless an operator still waits for its movement.
void finish_move(Loop &loop) {
    std::uint16_t flags =
        kind_of(*loop.entry) == ARG_OPERATOR
            ? USER_MOVE
            : static_cast<std::uint16_t>(loop.entry->flags | force_flags | USER_MOVE);
    loop.end = adjmove(cursor, loop.end, flags);
    if (loop.op == 0 && loop.end != 0) {
        cursor = loop.end;
    }
}

// One command cycle of vi().
void cycle(Loop &loop) {
    begin_cycle(loop);
    take_key(loop);
    translate_key(loop);
    if (refuse_key(loop)) {
        return;
    }
    record_dot(loop);
    replay_dot(loop);
    loop.end = cursor;
    force_flags = 0;
    dispatch(loop);
    if (mode != MODE_VI) {
        return;
    }
    if (loop.op != 0 && ((loop.entry->flags & MOVE) || V_from != 0) && loop.count == 0) {
        complete_operator(loop);
    } else {
        finish_move(loop);
    }
}

// The character offset in text where screen column wanted_col falls (adjmove's KEEP_COL).
int offset_at_wanted_column(const char *text, std::uint16_t flags) {
    int column = 0, i = 0, previous = 0;
    while (text[i] != '\0') {
        int length = 1;
        int before = column;
        column += char_columns(text, i, column, &length);
        previous = i;
        i += length;
        if (column > wanted_col) {
            if (wanted_col >= before) {
                // wanted_col lies inside this character's span
                return previous;
            }
            break;
        }
    }
    if (i > 0 && !(flags & PAST_END)) {
        return previous;
    }
    return i;
}

}  // namespace

void vi() {
    redraw(0, false);
    Loop loop;
    loop.pending = o_inputmode[0] ? 'i' : 0;
    loop.text[0] = '\0';
    doingdot = 0;
    while (mode == MODE_VI) {
        cycle(loop);
    }
    editor_shell().set_pending_operator(0);
}

LINEPOS adjmove(LINEPOS old, LINEPOS target, std::uint16_t flags) {
    if (target == 0) {
        if (flags & USER_MOVE) {
            beep();
            return old;
        }
        return 0;
    }
    if (flags & JUMP) {
        mark[PREVIOUS_CONTEXT_MARK] = old;
    }
    if (pos_line(target) <= 0) {
        target = make_pos(1, 0);
    } else if (pos_line(target) > nlines) {
        if (!(flags & USER_MOVE)) {
            return make_pos(nlines, END_COLUMN);
        }
        target = make_pos(nlines, 0);
    }
    std::int32_t line = pos_line(target);
    if (flags & TO_FRONT) {
        LINEPOS front = m_front(target, 1);
        if (front != 0) {
            target = front;
        }
    }
    pfetch(line);
    if (flags & KEEP_COL) {
        return make_pos(line, char_snap(ptext, offset_at_wanted_column(ptext, flags)));
    }
    if (pos_col(target) == END_COLUMN) {
        int column = plen == 0 ? 0 : (flags & PAST_END) ? plen : char_prev(ptext, plen);
        wanted_col = WANTED_END;
        return make_pos(line, column);
    }
    if (plen == 0) {
        wanted_col = 0;
        return make_pos(line, 0);
    }
    int column = pos_col(target);
    int last = (flags & PAST_END) ? plen : char_prev(ptext, plen);
    if (column > last) {
        column = last;
    }
    target = make_pos(line, char_snap(ptext, column));
    wanted_col = static_cast<std::uint16_t>(idx2col(target, ptext, 0));
    return target;
}

// Widens from the character at pos to both sides. An underscore ends a word: in foo_bar, column 5
// gives bar. The result lies in a shared buffer and lasts until the next call.
char *get_cursor_word(LINEPOS pos) {
    std::int32_t line = pos_line(pos);
    if (line < 1 || line > nlines) {
        return nullptr;
    }
    const char *text = fetchline(line);
    int column = pos_col(pos);
    // Looks for the terminator before text[column] is read, since the column may lie beyond the
    // text.
    for (int i = 0; i < column; i++) {
        if (text[i] == '\0') {
            return nullptr;  // the column is past the end of the line
        }
    }
    if (!is_alphanumeric(text[column])) {
        return nullptr;
    }
    int start = column;
    while (start > 0 && is_alphanumeric(text[start - 1])) {
        start--;
    }
    int length = 0;
    while (length < WORD_SIZE - 1 && is_alphanumeric(text[start + length])) {
        cursor_word[length] = text[start + length];
        length++;
    }
    cursor_word[length] = '\0';  // a longer word is cut short
    return cursor_word;
}

// Covers the globals of this part only; counts, operators and the dot record live in the Loop of a
// vi() call.
void vi_reset() {
    doingdot = 0;
    force_flags = 0;
    V_from = 0;
    V_linemd = false;
    wanted_col = 0;
    win_Z_key = win_in_ctrl_v = win_in_ex_or_srch = 0;
    cursor_word[0] = '\0';
}

}  // namespace quill
