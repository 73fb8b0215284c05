#include "visual/input.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "buffer/blk.h"
#include "buffer/chars.h"
#include "buffer/misc.h"
#include "buffer/modify.h"
#include "buffer/tmp.h"
#include "ex/cmd2.h"
#include "ex/ex.h"
#include "ex/optvar.h"
#include "platform/cp1252.h"
#include "term/curses.h"
#include "term/redraw.h"
#include "term/tio.h"
#include "visual/cut.h"
#include "visual/digraph.h"
#include "visual/move1.h"
#include "visual/move2.h"
#include "visual/move4.h"
#include "visual/vcmd.h"
#include "visual/vi.h"

namespace quill {

int win_in_ctrl_o = 0;
LINEPOS input_end = 0;

namespace {

constexpr int LINE_MAX_TEXT = 2046;    // characters a line holds (its newline fills the block)
constexpr int SHOW_MATCH_TENTHS = 10;  // how long the cursor rests on a matching bracket

constexpr int NO_CARET = -1;                   // Input::under_caret: ^V shows no "^"
constexpr int INSERTED = -2;                   // Input::under_caret: the "^" was inserted
constexpr int INVALID_UNDER_CARET = 0x200000;  // or'ed with a byte of no UTF-8 character

constexpr int CTRL_A = 1, CTRL_B = 2, CTRL_D = 4, CTRL_F = 6, CTRL_H = 8, CTRL_J = 10, CTRL_L = 12,
              CTRL_M = 13, CTRL_O = 15, CTRL_P = 16, CTRL_R = 18, CTRL_T = 20, CTRL_U = 21,
              CTRL_V = 22, CTRL_W = 23, CTRL_Z = 26, ESC = 27;

// The state of one input.
struct Input {
    LINEPOS from;        // where the input began (moves after a ^O command)
    LINEPOS to;          // end of the old text still pending replacement (cursor..to)
    int context;         // KC_INPUT or KC_REPLACE
    bool change_open;    // an undoable change is open
    bool save_and_exit;  // ended by ^Z ^Z
    bool caller_change;  // the caller opened a change (and closes the last one); otherwise the
                         // first key that changes text opens one and the input closes it
    bool opened;         // a change has been opened for this input (by the caller or here)
    LINEPOS before;      // the cursor before the command, where undoing the first change goes
    int under_caret = NO_CARET;  // while ^V waits: the character its "^" overtyped, or INSERTED
    bool ended = false;          // input_end_now has ended it
};

Input *active = nullptr;  // the open input, the innermost when one runs inside another

int length_of(std::int32_t line) {
    pfetch(line);
    return plen;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The leading spaces and tabs of line.
std::string indentation_of(std::int32_t line) {
    const char *text = fetchline(line);
    std::size_t length = 0;
    while (is_blank(text[length])) {
        length++;
    }
    return std::string(text, length);
}

bool has_pending(const Input &in) {
    return cursor < in.to;
}

void delete_pending(Input &in) {
    if (has_pending(in)) {
        del(cursor, in.to);
        in.to = cursor;
    }
}

void open_change(Input &in) {
    if (!in.change_open) {
        LINEPOS now = cursor;
        if (!in.opened) {
            cursor = in.before;  // undo returns to where the command was given
        }
        beforedo(false);
        cursor = now;
        in.change_open = true;
        in.opened = true;
    }
}

// A line that would outgrow its block is refused before the text changes.
bool room_for(std::int32_t line, int added) {
    if (length_of(line) + added <= LINE_MAX_TEXT) {
        return true;
    }
    msg("Line too long");
    beep();
    return false;
}

// The place after the last character of pasted text (the column 2047 of a line ending in the
// newline that was pasted).
LINEPOS past(LINEPOS end) {
    if (pos_col(end) == 2047 || !text_is_utf8()) {
        return end + 1;
    }
    return make_pos(pos_line(end), chars_forward(fetchline(pos_line(end)), pos_col(end), 1));
}

// --- Keys that type text.

// A character the text cannot hold is refused aloud, never put in as another.
void refuse_character() {
    msg("%s", TEXT_CANNOT_HOLD);
    beep();
}

// The bytes a character typed in UTF-8 text stands for: the key and the rest of its sequence;
// over another character with the option digraph the character the pair names.
std::string typed_utf8(Input &in, int key, bool overtype) {
    char32_t code = getkey_character(key, in.context);
    if (overtype) {
        pfetch(pos_line(cursor));
        code = digraph(text_char(ptext, pos_col(cursor), nullptr), code);
    }
    char bytes[4];
    int size = text_store(code, bytes);
    return std::string(bytes, static_cast<std::size_t>(size));
}

void type_character_utf8(Input &in, int key) {
    std::int32_t line = pos_line(cursor);
    int column = pos_col(cursor);
    int length = length_of(line);
    bool overtype = (has_pending(in) || in.context == KC_REPLACE) && column < length;
    std::string text = typed_utf8(in, key, overtype);
    int size = static_cast<int>(text.size());
    if (size == 0) {
        refuse_character();
        return;
    }
    if (overtype) {
        pfetch(line);
        int old_end = char_next(ptext, column);
        if (!room_for(line, size - (old_end - column))) {
            return;
        }
        change(cursor, make_pos(line, old_end), text.c_str());
        if (in.to > cursor && pos_line(in.to) == line) {
            in.to += size - (old_end - column);
        }
    } else {
        if (!room_for(line, size)) {
            return;
        }
        add(cursor, text.c_str());
        if (in.to > cursor && pos_line(in.to) == line) {
            in.to += size;
        }
    }
    cursor += size;
    if (in.to < cursor && in.context != KC_REPLACE) {
        in.to = cursor;
    }
}

void type_character(Input &in, int key) {
    if (text_is_utf8()) {
        type_character_utf8(in, key == 0 ? 0x80 : key);
        return;
    }
    char text[2] = {static_cast<char>(key == 0 ? 0x80 : key), '\0'};
    if (key >= 0x80 && keys_are_utf8() &&
        text_store(getkey_character(key, in.context), text) == 0) {
        refuse_character();
        return;
    }
    std::int32_t line = pos_line(cursor);
    int column = pos_col(cursor);
    int length = length_of(line);
    bool overtype = (has_pending(in) || in.context == KC_REPLACE) && column < length;
    if (overtype) {
        pfetch(line);
        char32_t made = digraph(digraph_key(static_cast<unsigned char>(ptext[column])),
                                digraph_key(static_cast<unsigned char>(text[0])));
        if (text_store(made, text) == 0) {
            refuse_character();
            return;
        }
        change(cursor, cursor + 1, text);
    } else {
        if (!room_for(line, 1)) {
            return;
        }
        add(cursor, text);
        if (in.to > cursor && pos_line(in.to) == line) {
            in.to++;
        }
    }
    cursor++;
    if (in.to < cursor && in.context != KC_REPLACE) {
        in.to = cursor;
    }
}

// Shows the partner of a closing bracket just typed when it is on the screen.
void show_match(int key) {
    if (!o_showmatch[0] || std::strchr(")}]", key) == nullptr) {
        return;
    }
    redraw(cursor, true);
    LINEPOS partner = m_match(cursor - 1, 0);
    if (partner == 0 || pos_line(partner) < topline || pos_line(partner) >= topline + LINES - 1) {
        return;
    }
    redraw(partner, true);
    if (!o_pcbios[0]) {
        wrefresh();
    }
    tio_wait_for_key(SHOW_MATCH_TENTHS);  // the next key typed ends the look at once
}

void line_break(Input &in) {
    std::int32_t line = pos_line(cursor);
    std::string text = "\n";
    if (o_autoindent[0]) {
        std::string indent = indentation_of(line);
        text += indent;
        int length = length_of(line);
        if (pos_col(cursor) == static_cast<int>(indent.size()) && length > 0 && !indent.empty()) {
            del(make_pos(line, 0), cursor);  // a line of nothing but indentation ends up empty
            if (in.to > cursor && pos_line(in.to) == line) {
                in.to -= static_cast<LINEPOS>(indent.size());
            }
            cursor = make_pos(line, 0);
        }
        int rest = length_of(line) - pos_col(cursor);
        if (rest + static_cast<int>(indent.size()) > LINE_MAX_TEXT) {
            text.resize(1);  // only the newline: the indentation would not fit the new line
        }
    }
    if (has_pending(in)) {
        change(cursor, in.to, text.c_str());
    } else {
        add(cursor, text.c_str());
    }
    redraw(cursor, true);
    cursor = make_pos(line + 1, static_cast<int>(text.size()) - 1);
    in.to = cursor;
}

// The "^" that ^V showed goes away again.
void take_back_caret(Input &in) {
    if (in.under_caret == INSERTED) {
        del(cursor, cursor + 1);
        if (in.to > cursor) {
            in.to--;
        }
    } else if (in.under_caret != NO_CARET) {
        char text[5] = {static_cast<char>(in.under_caret), '\0'};
        if (text_is_utf8() && in.under_caret >= 0x80) {
            bool invalid = (in.under_caret & INVALID_UNDER_CARET) != 0;
            int size = invalid ? 1 : utf8_encode(static_cast<char32_t>(in.under_caret), text);
            text[size] = '\0';
            if (in.to > cursor) {
                in.to += size - 1;  // the character is longer than the ^ it replaces
            }
        }
        change(cursor, cursor + 1, text);
    }
    in.under_caret = NO_CARET;
}

// ^V: the next key goes in as it is. False when the input was ended instead.
bool literal_key(Input &in) {
    std::int32_t line = pos_line(cursor);
    int length = length_of(line);
    pfetch(line);
    int under = pos_col(cursor) < length ? static_cast<unsigned char>(ptext[pos_col(cursor)]) : 0;
    if (text_is_utf8() && under >= 0x80) {
        // The whole character the ^ may overtype, so that taking the ^ back restores it.
        char32_t code = text_char(ptext, pos_col(cursor), nullptr);
        under =
            (code & kUtf8InvalidByte) != 0 ? INVALID_UNDER_CARET | under : static_cast<int>(code);
    }
    type_character(in, '^');
    cursor--;
    in.under_caret = length_of(line) > length ? INSERTED : under;
    redraw(cursor, true);
    win_in_ctrl_v = 1;
    int key = getkey(0);
    win_in_ctrl_v = 0;
    if (tio_key_ended_input()) {
        take_back_caret(in);
        return false;
    }
    int under_caret = in.under_caret;
    in.under_caret = NO_CARET;
    if (key == '\n') {
        key = '\r';
    }
    char text[5] = {static_cast<char>(key == 0 ? 0x80 : key), '\0'};
    int size = 1;
    if ((key & 0xFF) >= 0x80 && keys_are_utf8()) {
        size = text_store(getkey_character(key, 0), text);
        if (size == 0) {
            in.under_caret = under_caret;
            take_back_caret(in);
            refuse_character();
            return true;
        }
        text[size] = '\0';
    }
    change(cursor, cursor + 1, text);
    cursor += size;
    if (in.to < cursor && in.context != KC_REPLACE) {
        in.to = cursor;
    }
    return true;
}

// Wraps the line before the key is handled when the cursor stands past the wrap margin.
void wrap_line(Input &in) {
    if (o_wrapmargin[0] == 0) {
        return;
    }
    std::int32_t line = pos_line(cursor);
    std::string text = fetchline(line);
    if (pos_col(cursor) < static_cast<int>(text.size()) ||
        idx2col(cursor, text.c_str(), 1) <= COLS - o_wrapmargin[0]) {
        return;
    }
    std::size_t blank = text.find_last_of(" \t");
    if (blank == std::string::npos) {
        return;
    }
    std::string replacement = "\n";
    if (o_autoindent[0]) {
        replacement += indentation_of(line);
    }
    change(make_pos(line, static_cast<int>(blank)), make_pos(line, static_cast<int>(blank) + 1),
           replacement.c_str());
    int moved = static_cast<int>(text.size() - blank - 1);
    cursor = make_pos(line + 1, static_cast<int>(replacement.size()) - 1 + moved);
    in.to = in.to > make_pos(line, LINE_MAX_TEXT) ? in.to + BLKSIZE : cursor;
    std::size_t end = blank;
    while (end > 0 && is_blank(text[end - 1])) {
        end--;
    }
    if (end < blank) {
        del(make_pos(line, static_cast<int>(end)), make_pos(line, static_cast<int>(blank)));
    }
}

// ^A and ^P: the text of a cut buffer goes in before the cursor.
void reinsert(Input &in, bool last_typed) {
    delete_pending(in);
    if (last_typed) {
        cutname('.');
    }
    // Without a buffer name ^P takes the clipboard (a paste into the window arrives as ^P): its
    // text goes in at the cursor as it stands, not as whole lines above the line being typed.
    LINEPOS end =
        last_typed || cut_selected != 0 ? paste(cursor, false, true) : paste_clipboard_here(cursor);
    if (end == 0) {
        beep();
        return;
    }
    cursor = past(end);
    in.to = cursor;
}

// ^D and ^T: the line one shiftwidth left or right, the cursor with its text.
void shift_line(Input &in, int key) {
    delete_pending(in);
    LINEPOS line = make_pos(pos_line(cursor), 0);
    // The shift rewrites the whole line, so the cursor is carried by hand: after the
    // indentation it keeps its text, inside it it goes to the first non-blank.
    int column = pos_col(cursor);
    int old_front = pos_col(m_front(line, 1));
    int old_length = length_of(pos_line(line));
    char no_argument[1] = {'\0'};
    cmd_shift(line, line, key == CTRL_D ? CMD_SHIFTL : CMD_SHIFTR, 1, no_argument);
    cursor = column >= old_front
                 ? make_pos(pos_line(line), column + length_of(pos_line(line)) - old_length)
                 : m_front(line, 1);
    in.to = cursor;
}

void back_character(Input &in) {
    if (cursor <= in.from) {
        beep();
        return;
    }
    std::int32_t line = pos_line(cursor);
    if (pos_col(cursor) > 0) {
        pfetch(line);
        cursor = make_pos(line, chars_back(ptext, std::min(pos_col(cursor), plen), 1));
        cursor = std::max(cursor, in.from);
    } else {
        cursor = make_pos(line - 1, length_of(line - 1));
    }
}

void back_word(Input &in) {
    LINEPOS target = m_bword(cursor, 1, 'b');
    if (target == 0 || target < in.from || pos_line(target) != pos_line(cursor)) {
        beep();
        return;
    }
    cursor = target;
}

void back_line(Input &in) {
    cursor = pos_line(cursor) == pos_line(in.from) ? in.from : make_pos(pos_line(cursor), 0);
}

// --- ^O: one command without leaving input mode.

// The range a selection covers, for ^O \ d y.
void selection_range(LINEPOS &start, LINEPOS &end) {
    start = std::min(V_from, cursor);
    end = std::max(V_from, cursor);
    if (V_linemd) {
        start = make_pos(pos_line(start), 0);
        end = make_pos(pos_line(end) + 1, 0);
    } else if (pos_col(end) >= length_of(pos_line(end))) {
        end = pos_line(end) < nlines ? make_pos(pos_line(end) + 1, 0)
                                     : make_pos(pos_line(end), length_of(pos_line(end)));
    } else {
        end = make_pos(pos_line(end), chars_forward(fetchline(pos_line(end)), pos_col(end), 1));
    }
    V_from = 0;
}

LINEPOS selection_command(int key) {
    if (V_from == 0) {
        msg("You must mark the text first");
        beep();
        return cursor;
    }
    LINEPOS start = 0;
    LINEPOS end = 0;
    selection_range(start, end);
    redraw(0, true);
    if (key == 'y') {
        cut(start, end);
        return start;
    }
    beforedo(false);
    LINEPOS result = start;
    if (key == '\\') {
        result = v_popup(start, end);
    } else {
        cut(start, end);
        del(start, end);
    }
    afterdo();
    return result;
}

LINEPOS keyword_at_cursor() {
    std::string text(fetchline(pos_line(cursor)), static_cast<std::size_t>(pos_col(cursor)));
    std::size_t start = text.size();
    auto alphanumeric = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    };
    while (start > 0 && alphanumeric(text[start - 1])) {
        start--;
    }
    if (start < text.size()) {
        std::string word = text.substr(start, 131);
        v_keyword(word.data(), cursor, 0);
    }
    return cursor;
}

// The position a ^O command leads to; 0 when the key has no meaning there.
LINEPOS control_o_command(Input &in, int key, std::uint16_t &flags) {
    switch (key) {
    case CTRL_B:
    case CTRL_F:
        return m_scroll(cursor, 0, key);
    case '$':
        return m_rear(cursor, 1);
    case 'B':
    case 'b':
        return m_bword(cursor, 0, key);
    case 'W':
    case 'w':
        return m_fword(cursor, 0, key, 0);
    case '^':
        return m_front(cursor, 1);
    case 'h':
        return m_left(cursor, 0);
    case 'l':
        return make_pos(pos_line(cursor),
                        chars_forward(fetchline(pos_line(cursor)), pos_col(cursor), 1));
    case 'j':
    case 'k':
        flags |= KEEP_COL;
        return m_updnto(cursor, 0, key);
    case 'K':
        return keyword_at_cursor();
    case 'P':
    case 'p':
        V_from = 0;
        return paste(cursor, key == 'p', false);
    case 'V':
    case 'v':
        V_from = V_from != 0 ? 0 : cursor;
        V_linemd = key == 'V';
        redraw(0, true);
        return cursor;
    case '\\':
    case 'd':
    case 'y':
        return selection_command(key);
    case 'i':
        in.context = KC_INPUT + KC_REPLACE - in.context;
        return cursor;
    case 'x':
        if (V_from != 0) {
            return 0;
        }
        return v_xchar(cursor, 0, 'x');
    default:
        return 0;
    }
}

// False when the input was ended instead of a command being read.
bool control_o(Input &in) {
    if (in.change_open) {
        if (has_pending(in)) {
            del(cursor, in.to);
            redraw(cursor, true);
        }
        afterdo();
        in.change_open = false;
    }
    in.to = cursor;
    redraw(cursor, true);
    win_in_ctrl_o = 1;
    int key = getkey(0);
    win_in_ctrl_o = 0;
    if (tio_key_ended_input()) {
        return false;
    }
    std::uint16_t flags = USER_MOVE | PAST_END;
    LINEPOS result = control_o_command(in, key, flags);
    if (result != cursor) {
        result = adjmove(cursor, result, flags);  // a failed move beeps and stays
    }
    cursor = in.from = in.to = result;
    return true;
}

// --- Start and end.

// Returns true when the input is a replay by the dot command, which is then complete.
bool start(Input &in, int indent_source) {
    if (in.from != in.to) {
        cut(in.from, in.to);
    }
    if (doingdot) {
        del(in.from, in.to);
        cutname('.');
        LINEPOS end = paste(in.from, false, true);
        cursor = end != 0 ? past(end) : in.from;
        in.to = cursor;
        return true;
    }
    if (in.from == in.to || pos_line(in.from) != pos_line(in.to)) {
        if (in.from != in.to) {
            del(in.from, in.to);
        }
        in.to = in.from;
    } else {
        // A $ in place of the last character marks the end of the text being replaced.
        int last = chars_back(fetchline(pos_line(in.to)), pos_col(in.to), 1);
        change(make_pos(pos_line(in.to), last), in.to, "$");
        in.to = make_pos(pos_line(in.to), last + 1);
    }
    cursor = in.from;
    std::int32_t line = pos_line(cursor);
    std::int32_t source = line + indent_source;
    if (indent_source != 0 && o_autoindent[0] && pos_col(cursor) == 0 && source >= 1 &&
        source <= nlines && length_of(line) == 0) {
        std::string indent = indentation_of(source);
        if (!indent.empty()) {
            add(cursor, indent.c_str());
            bool before = in.to >= cursor;
            cursor += static_cast<LINEPOS>(indent.size());
            if (before) {
                in.to = cursor;
            }
        }
    }
    return false;
}

// Escape with autoindent: a line of nothing but blanks is emptied.
void drop_lone_indentation(Input &in) {
    std::int32_t line = pos_line(cursor);
    int length = length_of(line);
    std::string text = fetchline(line);
    if (!o_autoindent[0] || length == 0 || text.find_first_not_of(" \t") != std::string::npos) {
        return;
    }
    cursor = make_pos(line, 0);
    in.to = std::max(in.to, make_pos(line, length));
}

// The end steps of input. quiet (the fatal path): the screen stays as it is.
LINEPOS finish(Input &in, bool replay, bool quiet = false) {
    if (has_pending(in)) {
        open_change(in);
        del(cursor, in.to);
    }
    // The cursor never goes back past the start of the input; were it there, nothing is cut.
    if (!replay && cursor > in.from) {
        blksync();
        cutname('.');
        cut(in.from, cursor);
    }
    if (in.change_open && !in.caller_change) {
        afterdo();
        in.change_open = false;
    }
    input_end = cursor;
    if (pos_col(cursor) > 0) {
        pfetch(pos_line(cursor));
        cursor = make_pos(pos_line(cursor), chars_back(ptext, std::min(pos_col(cursor), plen), 1));
    }
    if (quiet) {
        return cursor;
    }
    redraw(cursor, false);
    if (in.save_and_exit) {
        abortdo();
        v_xit(cursor, 0, 'Z');
    }
    rptlines = 0;
    return cursor;
}

// Handles one key; false when the input ends.
bool handle_key(Input &in, int key) {
    switch (key) {
    case 0:
    case CTRL_A:
        reinsert(in, true);
        break;
    case CTRL_P:
        reinsert(in, false);
        break;
    case CTRL_D:
    case CTRL_T:
        shift_line(in, key);
        break;
    case CTRL_H:
        back_character(in);
        break;
    case CTRL_J:
    case CTRL_M:
        line_break(in);
        break;
    case CTRL_L:
    case CTRL_R:
        redraw(0, true);
        break;
    case CTRL_O:
        return control_o(in);
    case CTRL_U:
        back_line(in);
        break;
    case CTRL_V:
        return literal_key(in);
    case CTRL_W:
        back_word(in);
        break;
    case CTRL_Z: {
        int next = getkey(0);
        if (tio_key_ended_input()) {
            return false;
        }
        if (next == CTRL_Z) {
            in.save_and_exit = true;
            return false;
        }
        break;
    }
    case ESC:
        drop_lone_indentation(in);
        return false;
    default:
        type_character(in, key & 0xFF);
        show_match(key & 0xFF);
        break;
    }
    return true;
}

// The keys of an input until it ends.
void read_keys(Input &in) {
    static char line[BLKSIZE];  // the cursor's line, for abbreviations (the redraw fetches others)
    for (;;) {
        redraw(cursor, true);
        std::snprintf(line, sizeof line, "%s", fetchline(pos_line(cursor)));
        int key = getabkey(in.context, line, pos_col(cursor));
        if (key == ESC) {
            handle_key(in, key);
            break;
        }
        if (V_from != 0 && key != CTRL_O) {
            msg("Can't modify text during a selection");
            beep();
            continue;
        }
        if (key != CTRL_O) {
            open_change(in);
            wrap_line(in);
        }
        if (!handle_key(in, key)) {
            break;
        }
    }
}

}  // namespace

LINEPOS input(LINEPOS from, LINEPOS to, int context, int indent_source) {
    bool caller_change = do_depth > 0;
    Input in{from, to, context, caller_change, false, caller_change, caller_change, cursor};
    tmp_set_fatal_prelude(input_end_now);
    if (from != to || doingdot) {
        open_change(in);  // the start changes text at once
    }
    if (start(in, indent_source)) {
        return finish(in, true);
    }
    Input *outer = active;
    active = &in;
    read_keys(in);
    active = outer;
    return finish(in, false);
}

bool input_active() {
    return active != nullptr;
}

void input_end_now() {
    if (active == nullptr || active->ended) {
        return;
    }
    Input &in = *active;
    in.ended = true;
    if (in.under_caret != NO_CARET) {
        take_back_caret(in);
    }
    in.caller_change = false;  // the caller will not close it: the program ends
    finish(in, false, true);
    if (do_depth > 0) {
        do_depth = 1;
        afterdo();
    }
}

void input_reset() {
    win_in_ctrl_o = 0;
    active = nullptr;
}

}  // namespace quill
