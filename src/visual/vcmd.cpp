#include "visual/vcmd.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "buffer/blk.h"
#include "buffer/chars.h"
#include "buffer/misc.h"
#include "buffer/modify.h"
#include "ex/cmd1.h"
#include "ex/cmd2.h"
#include "ex/ex.h"
#include "ex/optvar.h"
#include "ex/system.h"
#include "term/curses.h"
#include "term/redraw.h"
#include "term/tio.h"
#include "visual/cut.h"
#include "visual/input.h"
#include "visual/move1.h"
#include "visual/vi.h"

namespace quill {

std::int32_t overtype_length = 0;
int increment_key = 0;

namespace {

char no_argument[1];  // the empty argument handed to the ex handlers (they may write into it)

char *empty_argument() {
    no_argument[0] = '\0';
    return no_argument;
}

// The length of the line that pos is on.
int line_length(LINEPOS pos) {
    pfetch(pos_line(pos));
    return plen;
}

// The last line of a line-mode operator range: `to` is the start of the line after it.
std::int32_t last_line_of(LINEPOS from, LINEPOS to) {
    std::int32_t last = pos_col(to) == 0 ? pos_line(to) - 1 : pos_line(to);
    if (last < pos_line(from)) {
        last = pos_line(from);
    }
    return last > nlines ? nlines : last;
}

// Replaces the text from..to of one line with text, in one undoable change.
void replace_in_line(LINEPOS from, LINEPOS to, const char *text) {
    beforedo(false);
    // change puts the new text in before it takes the old out: a long line would not fit.
    if (line_length(from) + std::strlen(text) > static_cast<std::size_t>(TEXT_LINE_MAX)) {
        del(from, to);
        add(from, text);
    } else {
        change(from, to, text);
    }
    afterdo();
}

// The bottom row, cleared, with the terminal cursor at its start.
void clear_bottom_row() {
    move(LINES - 1, 0);
    clrtoeol();
}

}  // namespace

// --- Mode and screen.

void v_quit() {
    move(LINES - 1, 0);
    mode = MODE_EX;
}

void v_redraw() {
    redraw(0, false);
}

void v_status() {
    cmd_file(cursor, cursor, CMD_FILE, 0, empty_argument());
}

LINEPOS v_1ex(LINEPOS, char *text) {
    // A command chained after the prompt always ends at the prompt again; its output still
    // starts below its own line.
    bool chained = mode == MODE_COLON;
    exwrote = 0;
    doexcmd(text, '\\');
    exrefresh();
    if ((mode != MODE_VI && mode != MODE_COLON) || !(exwrote || chained)) {
        return cursor;
    }
    mode = MODE_VI;
    qaddstr("[Hit <RETURN> to continue]");
    wrefresh();
    if (getkey(0) == ':') {
        mode = MODE_COLON;
        faddch('\n');
        wrefresh();
    } else {
        redraw(0, false);
    }
    return cursor;
}

LINEPOS v_switch(LINEPOS, long, int) {
    if (prevorig.fullpath == nullptr || prevorig.fullpath[0] == '\0') {
        msg("No previous file");
        return 0;
    }
    // A name that starts with "+" would be taken for a start command.
    const char *prefix = prevorig.fullpath[0] == '+' ? "./" : "";
    std::snprintf(tmpblk.c, sizeof tmpblk.c, "%s%s", prefix, prevorig.fullpath);
    cmd_edit(cursor, cursor, CMD_EDIT, 0, tmpblk.c);
    return cursor;
}

LINEPOS v_errlist(LINEPOS, long, int) {
    cmd_errlist(cursor, cursor, CMD_ERRLIST, 0, empty_argument());
    return cursor;
}

LINEPOS v_tag(char *word, LINEPOS position, long) {
    cursor = position;
    char name[BLKSIZE];
    std::snprintf(name, sizeof name, "%s", word);
    cmd_tag(cursor, cursor, CMD_TAG, 0, name);
    return cursor;
}

LINEPOS v_pop(LINEPOS, long count, int) {
    char text[24];
    std::snprintf(text, sizeof text, "%ld", count == 0 ? 1L : count);
    cmd_pop(cursor, cursor, CMD_POP, 0, text);
    return cursor;
}

LINEPOS v_xit(LINEPOS position, long, int key) {
    if (key != 'Z') {
        return 0;
    }
    clear_bottom_row();
    cmd_xit(position, position, CMD_XIT, 0, empty_argument());
    return cursor;
}

// The word is handed to the program as $1 of the shell's command text, so no character of it is
// ever read as shell syntax.
LINEPOS v_keyword(char *word, LINEPOS position, long) {
    if (refused_by_safer()) {
        return 0;
    }
    if (o_keywordprg[0] == '\0') {
        msg("No keywordprg is set");
        return 0;
    }
    char command[O_KEYWORDPRG_SIZE + 8];
    std::snprintf(command, sizeof command, "%s \"$1\"", o_keywordprg);
    move(LINES - 1, 0);
    qaddstr("---------------------------------------------------------");
    faddch('\n');
    clrtoeol();
    wrefresh();
    run_in_foreground(command, word);
    mode = MODE_VI;
    redraw(0, false);
    return position;
}

// --- Undo.

LINEPOS v_undo(LINEPOS, long, int) {
    if (undo()) {
        redraw(0, false);
    }
    return cursor;
}

LINEPOS v_undoline(LINEPOS position, long, int) {
    std::int32_t line = pos_line(position);
    if (line != U_line || line < 1 || line > nlines) {
        return 0;
    }
    // Only the line's text is replaced, its newline stays: the saved text needs no room for one.
    char saved[BLKSIZE];
    std::snprintf(saved, sizeof saved, "%.*s", TEXT_LINE_MAX, U_text);
    int length = line_length(position);
    if (std::strcmp(ptext, saved) != 0) {
        replace_in_line(make_pos(line, 0), make_pos(line, length), saved);
    }
    U_line = -1;
    return make_pos(line, 0);
}

// --- Small changes.

LINEPOS v_xchar(LINEPOS position, long count, int key) {
    if (count == 0) {
        count = 1;
    }
    LINEPOS start = position;
    if (key == 'X') {
        if (count > pos_col(position)) {
            return 0;
        }
        line_length(position);
        int column = chars_back(ptext, std::min(pos_col(position), plen), count);
        if (column < 0) {
            return 0;
        }
        start = make_pos(pos_line(position), column);
    }
    int length = line_length(start);
    if (pos_col(start) >= length) {
        return 0;
    }
    LINEPOS end = make_pos(pos_line(start), chars_forward(ptext, pos_col(start), count));
    beforedo(false);
    cut(start, end);
    del(start, end);
    afterdo();
    return start;
}

namespace {
// The bytes of UTF-8 text with every letter's case turned by the simple mapping.
std::string flip_case_utf8(const char *text, int length) {
    std::string flipped;
    for (int i = 0; i < length;) {
        int bytes = 1;
        char32_t code = utf8_decode(text + i, text + length, &bytes);
        char32_t other = char_is_upper(code)   ? char_lower(code)
                         : char_is_lower(code) ? char_upper(code)
                                               : code;
        char out[4];
        int written = other != code ? utf8_encode(other, out) : 0;
        if (written > 0) {
            flipped.append(out, static_cast<std::size_t>(written));
        } else {
            flipped.append(text + i, static_cast<std::size_t>(bytes));
        }
        i += bytes;
    }
    return flipped;
}
std::string flip_case_ascii(std::string text) {
    for (char &c : text) {
        c = (c >= 'A' && c <= 'Z')   ? static_cast<char>(c - 'A' + 'a')
            : (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A')
                                     : c;
    }
    return text;
}
}  // namespace

LINEPOS v_ulcase(LINEPOS position, long count, int) {
    if (count == 0) {
        count = 1;
    }
    int column = pos_col(position);
    int length = line_length(position);
    if (column >= length) {
        return position;
    }
    int handled = chars_forward(ptext, column, count) - column;
    std::string old(ptext + column, static_cast<std::size_t>(handled));
    std::string flipped =
        text_is_utf8() ? flip_case_utf8(old.data(), handled) : flip_case_ascii(old);
    if (length - handled + static_cast<int>(flipped.size()) > TEXT_LINE_MAX) {
        msg("Line too long");
        return 0;
    }
    if (flipped != old) {
        replace_in_line(position, position + handled, flipped.c_str());
    }
    return position + static_cast<LINEPOS>(flipped.size());
}

LINEPOS v_replace(LINEPOS position, long count, int key) {
    if (count == 0) {
        count = 1;
    }
    char32_t code = key == '\r' ? U'\n' : static_cast<char32_t>(key);
    if (code == 0) {
        return 0;  // a NUL cannot stand in a line
    }
    char bytes[4];
    int size = text_store(code, bytes);
    if (size == 0) {
        msg("%s", TEXT_CANNOT_HOLD);
        return 0;
    }
    int column = pos_col(position);
    if (count > (TEXT_LINE_MAX - column) / size) {
        count = (TEXT_LINE_MAX - column) / size;
    }
    if (count <= 0) {
        return 0;
    }
    std::string text;
    for (long i = 0; i < (code == '\n' ? 1 : count); i++) {
        text.append(bytes, static_cast<std::size_t>(size));
    }
    line_length(position);
    long replaced = chars_forward(ptext, std::min(column, plen), count) - column;
    if (replaced < 0) {
        replaced = 0;
    }
    if (text != std::string(ptext + column, static_cast<std::size_t>(replaced))) {
        replace_in_line(position, position + static_cast<LINEPOS>(replaced), text.c_str());
    }
    if (code == '\n') {
        return make_pos(pos_line(position) + 1, 0);
    }
    return position + static_cast<LINEPOS>((count - 1) * size);
}

LINEPOS v_mark(LINEPOS position, long, int key) {
    if (key >= 'a' && key <= 'z') {
        mark[key - 'a'] = position;
    } else {
        msg("Marks must be from a to z");
    }
    return position;
}

namespace {

// The stretch of pos's line that # replaces: the number at the start of the word under the
// cursor. False when the word does not begin with a digit.
bool number_span(LINEPOS pos, int *start, int *end) {
    pfetch(pos_line(pos));
    int first = pos_col(pos);
    auto alphanumeric = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    };
    while (first > 0 && alphanumeric(ptext[first - 1])) {
        first--;
    }
    int last = first;
    while (last < plen && ptext[last] >= '0' && ptext[last] <= '9') {
        last++;
    }
    *start = first;
    *end = last;
    return last > first;
}

// The new value of a number for the # command and its key; false for a key it does not know,
// or a value out of range.
bool incremented(const char *digits, long count, int key, long *result) {
    if (key == '=') {
        *result = count;
        return true;
    }
    if (key != '#' && key != '+' && key != '-') {
        return false;
    }
    errno = 0;
    long value = std::strtol(digits, nullptr, 10);
    bool overflow = errno == ERANGE;
    overflow = overflow || (key == '-' ? __builtin_sub_overflow(value, count, result)
                                       : __builtin_add_overflow(value, count, result));
    if (overflow) {
        msg("Number too large");
        return false;
    }
    return true;
}

}  // namespace

LINEPOS v_increment(char *, LINEPOS position, long count) {
    if (count == 0) {
        count = 1;
    }
    if (!doingdot) {
        increment_key = getkey(0);
    }
    int start = 0;
    int end = 0;
    if (!number_span(position, &start, &end)) {
        return 0;
    }
    std::string digits(ptext + start, static_cast<std::size_t>(end - start));
    long value = 0;
    if (!incremented(digits.c_str(), count, increment_key, &value)) {
        return 0;
    }
    char text[24];
    int made = std::snprintf(text, sizeof text, "%ld", value);
    if (plen - (end - start) + made > TEXT_LINE_MAX) {
        msg("Line too long");
        return 0;
    }
    std::int32_t line = pos_line(position);
    replace_in_line(make_pos(line, start), make_pos(line, end), text);
    return position;
}

// --- Input commands.

LINEPOS v_insert(LINEPOS position, long count, int key) {
    if (count == 0) {
        count = 1;
    }
    std::int32_t line = pos_line(position);
    int length = line_length(position);
    LINEPOS pos = position;
    int indent_source = 0;
    // Input opens a change at its first key; a new line, or repeats, need one around it all.
    bool bracket = key == 'o' || key == 'O' || count > 1;
    if (bracket) {
        beforedo(false);
    }
    switch (key) {
    case 'A':
        pos = make_pos(line, length);
        break;
    case 'I':
        pos = m_front(position, 1);
        break;
    case 'a':
        pos = length > 0 ? make_pos(line, chars_forward(fetchline(line), pos_col(position), 1))
                         : position;
        break;
    case 'O':
        add(make_pos(line, 0), "\n");
        pos = make_pos(line, 0);
        indent_source = 1;
        break;
    case 'o':
        add(make_pos(line, length), "\n");
        pos = make_pos(line + 1, 0);
        indent_source = -1;
        break;
    default:
        break;
    }
    int was_doingdot = doingdot;
    LINEPOS result = pos;
    std::optional<LongCommand> repeating;  // the replays, not the typing, can run long
    for (long round = 0; round < count; round++) {
        if (round == 1) {
            repeating.emplace();
        }
        if (round > 0 && interrupted()) {
            break;  // the repeats so far stay, one change with the typed text
        }
        result = input(pos, pos, KC_INPUT, indent_source);
        if (round > 0 && input_end == pos) {
            break;  // nothing typed, or the line or the buffer is full: the rest adds nothing
        }
        pos = input_end;
        doingdot = 1;
    }
    doingdot = was_doingdot;
    if (bracket) {
        afterdo();
    }
    if (key == 'i' && o_inputmode[0] && mode == MODE_VI) {
        msg("Now in command mode!  To return to input mode, hit <i>");
    }
    return result;
}

LINEPOS v_change(LINEPOS from, LINEPOS to) {
    if (to < from) {
        std::swap(from, to);
    }
    if (pos_col(from) == 0 && pos_col(to) == 0 && from != to) {
        // The last newline stays.
        std::int32_t last = pos_line(to) - 1;
        to = make_pos(last, line_length(make_pos(last, 0)));
    }
    return input(from, to, KC_INPUT, 0);  // one change, opened by input itself
}

namespace {

// s with a count of characters (the count already limited to the line).
LINEPOS substitute_characters(LINEPOS position, long count) {
    line_length(position);
    int end = chars_forward(ptext, std::min(pos_col(position), plen), count);
    return input(position, make_pos(pos_line(position), std::max(end, pos_col(position))), KC_INPUT,
                 0);
}

}  // namespace

LINEPOS v_subst(LINEPOS position, long count, int) {
    return substitute_characters(position, count == 0 ? 1 : count);
}

LINEPOS v_overtype(LINEPOS position, long, int) {
    if (doingdot) {
        if (overtype_length < 0) {
            msg("Can't repeat a multi-line overtype command");
            return 0;
        }
        if (overtype_length == 0) {
            return position;
        }
        return substitute_characters(position, overtype_length);
    }
    LINEPOS result = input(position, position, KC_REPLACE, 0);  // a change of its own, if any
    bool one_line = pos_line(input_end) == pos_line(position) && input_end >= position;
    overtype_length = one_line ? chars_between(fetchline(pos_line(position)), pos_col(position),
                                               pos_col(input_end))
                               : -1;
    return result;
}

// --- Cut buffers.

LINEPOS v_selcut(LINEPOS position, long, int key) {
    cutname(key);
    return position;
}

LINEPOS v_yank(LINEPOS from, LINEPOS to) {
    cut(from, to);
    return from;
}

LINEPOS v_delete(LINEPOS from, LINEPOS to) {
    if (from >= to) {
        return 0;
    }
    beforedo(false);
    cut(from, to);
    del(from, to);
    afterdo();
    return from;
}

LINEPOS v_paste(LINEPOS position, long, int key) {
    bool after = key == 'p';
    LINEPOS result = paste(position, after, true);  // one change of its own
    if (result == 0) {
        return 0;
    }
    // Whole lines end in a newline, which stands at column 2047 of the line before.
    if (pos_line(result) != pos_line(position) || pos_col(result) == 2047) {
        force_flags |= TO_FRONT;
        result = make_pos(pos_line(position) + (after ? 1 : 0), 0);
    }
    return result;
}

LINEPOS v_at(LINEPOS position, long, int key) {
    int length = cb2str(key, tmpblk.c, BLKSIZE);
    if (length <= 0 || length >= BLKSIZE) {
        return 0;
    }
    execmap(0, tmpblk.c, false);
    return position;
}

// --- Line operators.

LINEPOS v_join(LINEPOS position, long count, int) {
    if (count == 0) {
        count = 1;
    }
    std::int32_t first = pos_line(position);
    std::int32_t last = count < nlines - first ? first + static_cast<std::int32_t>(count) : nlines;
    int length = line_length(position);
    std::int32_t lines_before = nlines;
    cmd_join(make_pos(first, 0), make_pos(last, 0), CMD_JOIN, 0, empty_argument());
    if (nlines == lines_before) {
        return 0;
    }
    return make_pos(first, length);
}

namespace {

LINEPOS shift(LINEPOS from, LINEPOS to, int id) {
    std::int32_t last = last_line_of(from, to);
    cmd_shift(make_pos(pos_line(from), 0), make_pos(last, 0), id, 0, empty_argument());
    return from;
}

// Runs the lines of from..to through command, their output in their place.
void filter_lines(LINEPOS from, LINEPOS to, const char *command) {
    char text[EX_LINE_SIZE + O_EQUALPRG_SIZE];
    std::snprintf(text, sizeof text, "%s", command);
    filter(make_pos(pos_line(from), 0), make_pos(last_line_of(from, to), 0), text, true);
    redraw(0, false);
}

}  // namespace

LINEPOS v_lshift(LINEPOS from, LINEPOS to) {
    return shift(from, to, CMD_SHIFTL);
}

LINEPOS v_rshift(LINEPOS from, LINEPOS to) {
    return shift(from, to, CMD_SHIFTR);
}

LINEPOS v_reformat(LINEPOS from, LINEPOS to) {
    if (o_equalprg[0] == '\0') {
        msg("No equalprg is set");
        return 0;
    }
    filter_lines(from, to, o_equalprg);
    return from;
}

LINEPOS v_filter(LINEPOS from, LINEPOS to) {
    if (o_safer[0]) {
        msg("visual ! command is unsafe");
        return 0;
    }
    char command[EX_LINE_SIZE];
    if (vgets('!', command, EX_LINE_SIZE) > 0) {
        filter_lines(from, to, command);
    } else {
        redraw(0, false);
    }
    return from;
}

LINEPOS v_again(LINEPOS from, LINEPOS to) {
    std::int32_t last = last_line_of(from, to);
    cmd_substitute(make_pos(pos_line(from), 0), make_pos(last, 0), CMD_SUBAGAIN, 1,
                   empty_argument());
    return cursor;
}

// --- The visible selection.

LINEPOS v_start(LINEPOS position, long, int key) {
    if (V_from != 0) {
        V_from = 0;
    } else {
        V_from = position;
        V_linemd = key >= 'A' && key <= 'Z';
    }
    return position;
}

void vcmd_reset() {
    overtype_length = 0;
    increment_key = 0;
    popup_selection = 0;
}

}  // namespace quill
