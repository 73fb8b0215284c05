#include "ex/cmd2.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "buffer/blk.h"
#include "buffer/misc.h"
#include "buffer/modify.h"
#include "ex/cmd1.h"
#include "ex/ex.h"
#include "ex/optvar.h"
#include "ex/shell.h"
#include "ex/system.h"
#include "platform/files.h"
#include "regex/lregexp.h"
#include "regex/regsub.h"
#include "term/curses.h"
#include "term/redraw.h"
#include "term/tio.h"
#include "visual/cut.h"
#include "visual/digraph.h"
#include "visual/move5.h"

namespace quill {

std::uint16_t doingglobal = 0;
std::int32_t printed_line = 0;
std::int32_t printed_changes = 0;

namespace {

// The flags of the substitute command that outlive it.
bool sub_confirm = false;  // c: ask before each replacement
bool sub_global = false;   // g: every match of a line, not only the first
bool sub_print = false;    // p: show each changed line

bool at_running = false;  // an @ command is running its buffer

std::int32_t line_length(std::int32_t line) {
    return static_cast<std::int32_t>(std::strlen(fetchline(line)));
}

// Replaces the lines first..last by text (no final newline; it may hold newlines). The new text
// goes in after the old as lines of its own before the old lines go, so that no line on the way
// is longer than a block holds. Marks on the old lines move to the start of the first new line.
// Pre: inside a change; each line of text is at most TEXT_LINE_MAX bytes.
void replace_lines(std::int32_t first, std::int32_t last, const char *text) {
    change_lines(first, last, text);
    rptlabel = "changed";
}

// The cut-buffer name of a delete, yank or put argument: an optional double quote, then the
// name; 0 when there is none.
int buffer_name(const char *extra) {
    if (*extra == '"') {
        extra++;
    }
    return static_cast<unsigned char>(*extra);
}

// The start of line to the start of the line after last: whole lines as a cut sees them.
LINEPOS lines_start(LINEPOS from) {
    return make_pos(pos_line(from), 0);
}
LINEPOS lines_end(LINEPOS to) {
    return make_pos(pos_line(to) + 1, 0);
}

// Deletes the whole lines from..to into the selected cut buffer and puts the cursor on an
// existing line: moved up with its text when it was below them, on the line after them when it
// was inside them. Pre: inside a change.
void delete_lines(LINEPOS from, LINEPOS to) {
    std::int32_t first = pos_line(from);
    std::int32_t last = pos_line(to);
    LINEPOS start = lines_start(from);
    LINEPOS end = lines_end(to);
    LINEPOS kept = cursor;  // an appending cut pastes and deletes on its way
    cut(start, end);
    del(start, end);
    cursor = kept;
    std::int32_t line = pos_line(cursor);
    if (line > last) {
        cursor -= make_pos(last - first + 1, 0);
    } else if (line >= first) {
        cursor = make_pos(first, 0);
    }
    if (pos_line(cursor) > nlines) {
        cursor = make_pos(nlines, 0);
    }
}

}  // namespace

// --- Showing lines.

void LBPRINT::print_char(char c) {
    faddch(static_cast<unsigned char>(c));
}

void LBPRINT::print_string(const char *text) {
    qaddstr(text);
}

void LBPRINT::print_newline() {
    faddch('\n');
}

void LBPRINT::print_tab() {}

void cmd_print(LINEPOS from, LINEPOS to, int id, int, char *) {
    LBPRINT printer;
    int nowrap = o_pcbios[0] ? 1 : AM;
    printer.print_file(pos_line(from), pos_line(to), id == CMD_LIST, id == CMD_NUMBER, o_tabstop[0],
                       nowrap, COLS);
    exrefresh();
    cursor = make_pos(pos_line(to), 0);
    printed_line = pos_line(to);
    printed_changes = changes;
}

// --- Cutting, pasting, moving.

void cmd_delete(LINEPOS from, LINEPOS to, int id, int, char *extra) {
    int name = buffer_name(extra);
    // A cut refuses other names; the lines must not go without their copy.
    bool letter = (name >= 'a' && name <= 'z') || (name >= 'A' && name <= 'Z');
    if (name != 0 && !letter && name != '.') {
        msg("Invalid cut buffer name: \"%c", name);
        return;
    }
    if (name != 0) {
        cutname(name);
    }
    if (id == CMD_YANK) {
        LINEPOS kept = cursor;  // an appending cut pastes and deletes on its way
        cut(lines_start(from), lines_end(to));
        cursor = kept;
        return;
    }
    beforedo(false);
    delete_lines(from, to);
    afterdo();
}

void cmd_put(LINEPOS from, LINEPOS, int, int, char *extra) {
    int name = buffer_name(extra);
    if (name != 0) {
        cutname(name);
    }
    // paste makes its own undoable change, and none when it fails, which keeps the undo of the
    // change before. Address 0 puts before the first line.
    LINEPOS where = pos_line(from) == 0 ? paste(make_pos(1, 0), false, false)
                                        : paste(lines_start(from), true, false);
    if (where != 0) {
        cursor = where;
    }
}

namespace {

// The destination line of a move or copy: 0 for before the first line, -1 after a message.
std::int32_t destination_line(char *extra) {
    if (extra[0] == '0' && extra[1 + std::strspn(extra + 1, " \t")] == '\0') {
        return 0;
    }
    LINEPOS destination = cursor;
    char *after = linespec(extra, &destination);
    if (after == extra || destination == 0) {
        msg("invalid destination address");
        return -1;
    }
    return pos_line(destination);
}

}  // namespace

void cmd_move(LINEPOS from, LINEPOS to, int id, int, char *extra) {
    std::int32_t destination = destination_line(extra);
    if (destination < 0) {
        return;
    }
    std::int32_t first = pos_line(from);
    std::int32_t last = pos_line(to);
    std::int32_t count = last - first + 1;
    // Moving the lines to just before or inside themselves is refused.
    if (id == CMD_MOVE && destination >= first - 1 && destination <= last - 1) {
        msg("invalid destination address");
        return;
    }
    std::int32_t point = destination + 1;
    beforedo(false);
    cutname(0);
    cut(lines_start(from), lines_end(to));
    if (id == CMD_MOVE) {
        del(lines_start(from), lines_end(to));
        if (point > last) {
            point -= count;
        }
    }
    if (point > nlines) {
        paste(make_pos(nlines, 0), true, false);  // after the last line: no line to go before
    } else {
        paste(make_pos(point, 0), false, false);
    }
    std::int32_t line = point + count - 1;
    if (line < 1 || line > nlines) {
        line = nlines;
    }
    cursor = make_pos(line, 0);
    rptlabel = id == CMD_MOVE ? "moved" : "copied";
    afterdo();
}

// --- Joining and shifting.

namespace {

// The separator a join puts between text ending in last and the next line's text.
const char *join_separator(char last) {
    if (last == '.' || last == '?' || last == '!') {
        return "  ";
    }
    return last == ' ' ? "" : " ";
}

}  // namespace

void cmd_join(LINEPOS from, LINEPOS to, int, int bang, char *) {
    std::int32_t first = pos_line(from);
    std::int32_t last = pos_line(to);
    if (first == nlines) {
        msg("Nothing to join with this line");
        return;
    }
    if (last == first) {
        last++;
    }
    char *joined = tmpblk.c;
    std::strcpy(joined, fetchline(first));
    std::size_t length = std::strlen(joined);
    for (std::int32_t line = first + 1; line <= last; line++) {
        const char *part = fetchline(line);
        part += std::strspn(part, " \t");
        std::size_t part_length = std::strlen(part);
        if (length + part_length + 3 > BLKSIZE) {
            msg("Can't join -- the resulting line would be too long");
            return;
        }
        const char *separator = !bang && length > 0 ? join_separator(joined[length - 1]) : "";
        if (length + std::strlen(separator) + part_length >
            static_cast<std::size_t>(TEXT_LINE_MAX)) {
            msg("Can't join -- the resulting line would be too long");
            return;
        }
        std::strcpy(joined + length, separator);
        length += std::strlen(separator);
        std::memcpy(joined + length, part, part_length + 1);
        length += part_length;
    }
    beforedo(false);
    replace_lines(first, last, joined);
    cursor = make_pos(first, 0);
    afterdo();
    rptlines = last - first;
    rptlabel = "joined";
}

namespace {

// Width of the leading blanks of the line's `length` bytes; *length receives their number.
int indent_width(const char *text, int tabstop, int *length) {
    int width = 0;
    int i = 0;
    for (; i < *length && (text[i] == ' ' || text[i] == '\t'); i++) {
        width = text[i] == ' ' ? width + 1 : (width / tabstop + 1) * tabstop;
    }
    *length = i;
    return width;
}

// Writes an indentation of width columns into out (room for TEXT_LINE_MAX bytes); returns its
// length.
int build_indent(char *out, int width, int tabstop) {
    int length = 0;
    if (o_autotab[0]) {
        for (; width >= tabstop; width -= tabstop) {
            out[length++] = '\t';
        }
    }
    for (; width > 0; width--) {
        out[length++] = ' ';
    }
    return length;
}

constexpr int SHIFT_TOO_LONG = -2;  // shifted_indent: the line would not fit

// The indentation of a line of `length` bytes made amount columns wider (or narrower, not below
// none): written into out, its length returned and the length of the old one in *old_length;
// -1 when the line stays as it is, SHIFT_TOO_LONG when the result would not fit in a line.
int shifted_indent(const char *text, int length, int amount, bool bang, char *out,
                   int *old_length) {
    if (length == 0 && !bang) {
        return -1;
    }
    int tabstop = o_tabstop[0] > 0 ? o_tabstop[0] : 8;
    *old_length = length;
    int old_width = indent_width(text, tabstop, old_length);
    int new_width = old_width + amount < 0 ? 0 : old_width + amount;
    if (new_width == old_width) {
        return -1;
    }
    int rest = length - *old_length;
    int tabs = o_autotab[0] ? new_width / tabstop : 0;
    if (tabs + (new_width - tabs * tabstop) + rest > TEXT_LINE_MAX) {
        return SHIFT_TOO_LONG;
    }
    return build_indent(out, new_width, tabstop);
}

}  // namespace

void cmd_shift(LINEPOS from, LINEPOS to, int id, int bang, char *extra) {
    int steps = 1 + static_cast<int>(std::strspn(extra, "<>"));
    // The table gives the shifts no "!" of their own: one after the run of < or > counts.
    bang = bang || extra[steps - 1] == '!';
    int amount = o_shiftwidth[0] * steps;
    if (id == CMD_SHIFTL) {
        amount = -amount;
    }
    bool too_long = false;
    beforedo(false);
    // Only the old indentation is replaced, so a mark on the text after it moves with it.
    change_line_starts(pos_line(from), pos_line(to),
                       [&](std::int32_t, const char *text, int length, char *out, int *replaced) {
                           int made =
                               shifted_indent(text, length, amount, bang != 0, out, replaced);
                           too_long = too_long || made == SHIFT_TOO_LONG;
                           return made < 0 ? -1 : made;
                       });
    cursor = make_pos(pos_line(to), 0);
    afterdo();
    if (too_long) {
        msg("Line too long after shifting; left unchanged");
    }
    rptlines = pos_line(to) - pos_line(from) + 1;
    rptlabel = id == CMD_SHIFTL ? "<ed" : ">ed";
}

// --- Entering text.

void cmd_append(LINEPOS from, LINEPOS to, int id, int bang, char *) {
    if (bang) {
        o_autoindent[0] = !o_autoindent[0];
    }
    beforedo(false);
    bool emptied = false;
    if (id == CMD_CHANGE) {
        emptied = pos_line(from) == 1 && pos_line(to) == nlines;
        delete_lines(from, to);
    }
    std::int32_t at = id == CMD_APPEND ? pos_line(from) + 1 : pos_line(from);
    if (at < 1) {
        at = 1;
    }
    std::int32_t added = 0;
    editor_shell().set_ex_insert(true);
    for (;;) {
        // One byte is kept for the newline that ends the line.
        char typed[BLKSIZE];
        int length = vgets(0, typed, BLKSIZE - 1);
        if (length < 0) {
            break;
        }
        if (!batchmode) {
            faddch('\n');
        }
        if (std::strcmp(typed, ".") == 0) {
            break;
        }
        std::strcat(typed, "\n");
        add(make_pos(at, 0), typed);
        at++;
        added++;
    }
    editor_shell().set_ex_insert(false);
    // Changing every line leaves only the lines typed, not the empty line a deletion keeps.
    if (emptied && added > 0 && at == nlines) {
        del(make_pos(at - 1, line_length(at - 1)), make_pos(at, 0));
    }
    if (added > 0) {
        cursor = make_pos(at - 1 > nlines ? nlines : at - 1, 0);
    }
    afterdo();
    redraw(0, false);
}

// --- Reading a file.

namespace {

// The progress of a read: where its text goes and what it has met.
struct ReadState {
    LINEPOS at;             // where the next piece goes in
    int line_length;        // bytes of the unfinished line
    std::int32_t newlines;  // newlines added so far
    bool had_nul;           // a NUL byte was seen
    bool broke_lines;       // a newline was added to break a long line
    bool any;               // at least one byte was read
    bool ended_line;        // the last byte read was a newline
};

// Adds the length bytes of piece (room for a NUL after them) at state.at and moves past them.
void read_flush(ReadState &state, char *piece, int length) {
    if (length == 0) {
        return;
    }
    piece[length] = '\0';
    add(state.at, piece);
    std::int32_t newlines = 0;
    int tail = 0;
    for (int i = 0; i < length; i++) {
        if (piece[i] == '\n') {
            newlines++;
            tail = 0;
        } else {
            tail++;
        }
    }
    state.newlines += newlines;
    state.at = newlines > 0 ? make_pos(pos_line(state.at) + newlines, tail) : state.at + tail;
}

constexpr int READ_PIECE = BLKSIZE - 1;  // bytes of text added at a time, a NUL after them

// Adds the bytes of in to the text through the piece buffer tmpblk.
void read_bytes(ReadState &state, const char *in, int count, int &filled) {
    for (int i = 0; i < count; i++) {
        char c = in[i];
        if (c == '\0') {
            c = static_cast<char>(0x80);
            state.had_nul = true;
        }
        if (c != '\n' && state.line_length == TEXT_LINE_MAX) {
            if (filled == READ_PIECE) {
                read_flush(state, tmpblk.c, filled);
                filled = 0;
            }
            tmpblk.c[filled++] = '\n';
            state.line_length = 0;
            state.broke_lines = true;
        }
        if (filled == READ_PIECE) {
            read_flush(state, tmpblk.c, filled);
            filled = 0;
        }
        tmpblk.c[filled++] = c;
        state.line_length = c == '\n' ? 0 : state.line_length + 1;
        state.any = true;
        state.ended_line = c == '\n';
    }
}

// Opens name for reading as a regular file; -1 after the message.
int open_regular(const char *name) {
    // Not blocking: a named pipe must be refused, not waited on.
    int fd = open(name, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        msg("Can't open \"%s\"", name);
        return -1;
    }
    struct stat status;
    if (fstat(fd, &status) != 0) {
        msg("Can't stat \"%s\"", name);
        close(fd);
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        msg("\"%s\" is not a regular file", name);
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

void cmd_read(LINEPOS from, LINEPOS, int, int, char *extra) {
    if (extra[0] == '!') {
        filter(from, 0, extra + 1, true);
        return;
    }
    int fd = open_regular(extra);
    if (fd < 0) {
        return;
    }
    char name[BLKSIZE];  // the argument lives in tmpblk, where the pieces are built
    std::snprintf(name, sizeof name, "%s", extra);
    beforedo(false);
    std::int32_t first = pos_line(from) + 1;
    LINEPOS empty_line = make_pos(first, 0);
    add(empty_line, "\n");
    ReadState state{empty_line, 0, 0, false, false, false, false};
    char in[READ_PIECE];
    int filled = 0;
    for (;;) {
        ssize_t got = read(fd, in, sizeof in);
        if (got < 0) {
            msg("Error reading \"%s\"", name);
        }
        if (got <= 0) {
            break;
        }
        read_bytes(state, in, static_cast<int>(got), filled);
    }
    read_flush(state, tmpblk.c, filled);
    close(fd);
    std::int32_t lines = state.newlines;
    if (state.any && !state.ended_line) {
        msg("Last line had no newline");
        lines++;
    } else {
        // The empty line added first is not needed: the text read ended its last line.
        std::int32_t spare = pos_line(state.at);
        del(make_pos(spare, 0), make_pos(spare + 1, 0));
    }
    if (lines > 0) {
        cursor = make_pos(mode == MODE_EX ? first + lines - 1 : first, 0);
    }
    afterdo();
    rptlines = lines;
    rptlabel = "read";
    if (state.broke_lines) {
        msg("Newlines were added to break up long lines");
    }
    if (state.had_nul) {
        msg("NULs were converted to 0x80");
    }
}

void cmd_undo(LINEPOS, LINEPOS, int, int, char *) {
    if (doingglobal) {
        // The global's lines are one change still open: undoing inside it would restore a
        // header the walk no longer matches. The walk stops, what it did stays one change.
        msg("Can't undo inside a global command");
        rptlines = -1;
        return;
    }
    undo();
}

// --- Substitute.

namespace {

// The work of one substitute command across its lines.
struct Substitution {
    LREGEXP *re;              // the compiled pattern
    const char *replacement;  // the replacement text as typed
    long substitutions;       // replacements made
    long changed_lines;       // lines in which the pattern matched
    bool too_long;            // some line was left alone because its result would not fit
    bool failed;              // the replacement could not be expanded: stop
    bool begun;               // the change is open (from the first matching line on)
};

// Parses "/pattern/replacement/flags" of a substitute; false (after any message) when the
// command must end. On success *pattern and *replacement point into extra.
bool parse_substitute(char *extra, char **pattern, char **replacement) {
    char delimiter = extra[0];
    char *rest = parseptrn(extra);
    *pattern = extra + 1;
    *replacement = rest;
    char *scan = rest;
    while (*scan != '\0' && *scan != delimiter) {
        if (*scan == '\\' && scan[1] != '\0') {
            scan++;
        }
        scan++;
    }
    if (*scan != '\0') {
        *scan++ = '\0';
    }
    if (!o_edcompatible[0]) {
        sub_confirm = sub_global = sub_print = false;
    }
    for (; *scan != '\0'; scan++) {
        switch (*scan) {
        case 'c':
            sub_confirm = !sub_confirm;
            break;
        case 'g':
            sub_global = !sub_global;
            break;
        case 'p':
            sub_print = !sub_print;
            break;
        case ' ':
        case '\t':
            break;
        default:
            msg("Subst options are p, c, and g -- not %c", *scan);
            return false;
        }
    }
    return true;
}

// Shows source with the part from start to end in standout, and asks; true for y.
bool confirm_match(const char *source, const char *start, const char *end) {
    for (const char *c = source; *c != '\0'; c++) {
        if (c == start) {
            standout();
        }
        if (c == end) {
            standend();
        }
        faddch(static_cast<unsigned char>(*c));
    }
    standend();
    faddch('\n');
    exrefresh();
    return getkey(0) == 'y';
}

// Appends count bytes to the line being built; false when they would not fit in a line.
bool append_text(char *out, int &length, const char *text, std::size_t count) {
    if (static_cast<std::size_t>(length) + count > static_cast<std::size_t>(TEXT_LINE_MAX)) {
        return false;
    }
    std::memcpy(out + length, text, count);
    length += static_cast<int>(count);
    out[length] = '\0';
    return true;
}

// Builds the substituted text of source (source_length bytes, which regexec has just matched)
// into out; returns its length, or -1 when it would not fit or the replacement failed
// (s.failed).
int substitute_line(Substitution &s, const char *source, int source_length, char *out) {
    const char *source_end = source + source_length;
    int length = 0;
    out[0] = '\0';
    const char *at = source;             // the source copied up to here
    const char *previous_end = nullptr;  // end of the last match taken
    for (;;) {
        const char *start = s.re->exec_startp(0);
        const char *end = s.re->exec_endp(0);
        bool empty = start == end;
        // An empty match right where the previous one ended is not a match of its own.
        if (!(empty && start == previous_end)) {
            if (sub_confirm && !confirm_match(source, start, end)) {
                if (!append_text(out, length, at, static_cast<std::size_t>(end - at))) {
                    return -1;
                }
            } else {
                char expansion[BLKSIZE];
                if (!regsub(s.re, s.replacement, expansion, BLKSIZE)) {
                    s.failed = true;
                    return -1;
                }
                s.substitutions++;
                if (!append_text(out, length, at, static_cast<std::size_t>(start - at)) ||
                    !append_text(out, length, expansion, std::strlen(expansion))) {
                    return -1;
                }
            }
            at = end;
            previous_end = end;
        }
        if (empty) {
            // Step over one character so that the next search moves on.
            if (*at == '\0') {
                break;
            }
            if (!append_text(out, length, at, 1)) {
                return -1;
            }
            at++;
        }
        if (!sub_global || !regexec(s.re, at, static_cast<int>(source_end - at), 0)) {
            break;
        }
    }
    if (!append_text(out, length, at, static_cast<std::size_t>(source_end - at))) {
        return -1;
    }
    return length;
}

// Shows the lines made by a p substitute (character by character, so that a newline the
// replacement put in starts its line at the left edge).
void print_substituted(const char *text) {
    for (const char *c = text; *c != '\0'; c++) {
        faddch(static_cast<unsigned char>(*c));
    }
    faddch('\n');
    exrefresh();
}

// Runs the substitution over the lines first..last; returns the last line written (0 if none).
std::int32_t substitute_lines(Substitution &s, std::int32_t first, std::int32_t last) {
    std::int32_t written = 0;
    char source[BLKSIZE];
    // A store that refuses the command has undone it: the lines past its end are gone.
    LongCommand substituting;
    for (std::int32_t line = first; line <= last && !s.failed && !blk_refusing(); line++) {
        if (interrupted()) {
            s.failed = true;  // "Interrupted" says it all
            break;
        }
        const char *text = fetchline(line);
        int source_length = static_cast<int>(std::strlen(text));
        std::memcpy(source, text, static_cast<std::size_t>(source_length) + 1);
        if (!regexec(s.re, source, source_length, 1)) {
            continue;
        }
        if (!s.begun) {
            // A substitute that matches nowhere keeps the undo of the change before it.
            beforedo(false);
            s.begun = true;
        }
        s.changed_lines++;
        long substitutions_before = s.substitutions;
        int length = substitute_line(s, source, source_length, tmpblk.c);
        if (length < 0) {
            s.substitutions = substitutions_before;  // the line stays as it was
            s.too_long = s.too_long || !s.failed;
            continue;
        }
        std::int32_t added = 0;
        for (const char *newline = tmpblk.c;
             (newline = static_cast<const char *>(
                  std::memchr(newline, '\n', tmpblk.c + length - newline))) != nullptr;
             newline++) {
            added++;
        }
        if (std::strcmp(source, tmpblk.c) != 0) {
            replace_lines(line, line, tmpblk.c);
        }
        if (sub_print) {
            print_substituted(tmpblk.c);
        }
        line += added;
        last += added;
        written = line;
        cursor = make_pos(line, 0);
    }
    return written;
}

}  // namespace

void cmd_substitute(LINEPOS from, LINEPOS to, int id, int bang, char *extra) {
    rptlines = -1;
    if (*extra == '\0') {
        id = CMD_SUBAGAIN;
    }
    char empty[1] = {'\0'};
    char *pattern = empty;
    const char *replacement = o_magic[0] ? "~" : "\\~";
    if (id == CMD_SUBAGAIN) {
        if (bang) {
            sub_confirm = sub_print = false;
        }
    } else {
        char *typed = nullptr;
        if (!parse_substitute(extra, &pattern, &typed)) {
            return;
        }
        replacement = typed;
    }
    Substitution s{regcomp(pattern), replacement, 0, 0, false, false, false};
    if (s.re == nullptr) {
        return;
    }
    // A ~ stands for the previous command's replacement at every match, not the previous match's.
    char *expanded = regsub_expand_previous(replacement);
    if (expanded == nullptr) {
        free_win_regcomp(s.re);
        return;
    }
    s.replacement = expanded;
    if ((sub_confirm || sub_print) && mode != MODE_EX) {
        faddch('\n');
        exrefresh();
    }
    substitute_lines(s, pos_line(from), pos_line(to));
    if (s.begun) {
        afterdo();
    }
    free_win_regcomp(s.re);
    std::free(expanded);
    if (s.begun && blk_refused()) {
        rptlines = 0;
        return;  // the store undid it and said so: nothing was substituted
    }
    if (s.too_long) {
        msg("Line too long after substitution; left unchanged");
    }
    if (doingglobal) {
        rptlines = s.changed_lines;
        rptlabel = "changed";
        return;
    }
    if (s.substitutions > 0) {
        if (s.changed_lines >= o_report[0]) {
            msg("%ld substitutions on %ld lines", s.substitutions, s.changed_lines);
        }
    } else if (!s.failed) {
        msg("Substitution failed");
    }
    rptlines = 0;
}

// --- Running commands from files and buffers.

void cmd_source(LINEPOS, LINEPOS, int, int, char *extra) {
    if (*extra == '\0') {
        msg("\"source\" requires a filename");
        return;
    }
    char name[BLKSIZE];  // the argument lives in tmpblk, which the commands run may reuse
    std::snprintf(name, sizeof name, "%s", extra);
    if (!doexrc(name)) {
        msg("Can't open \"%s\"", name);
    }
}

namespace {

// Runs every non-empty line of text as an ex command line.
void run_lines(char *text) {
    while (*text != '\0') {
        char *newline = std::strchr(text, '\n');
        if (newline != nullptr) {
            *newline = '\0';
        }
        if (*text != '\0') {
            doexcmd(text, '\\');
        }
        if (newline == nullptr) {
            break;
        }
        text = newline + 1;
    }
}

}  // namespace

void cmd_at(LINEPOS, LINEPOS, int, int, char *extra) {
    if (at_running) {
        msg("@ macros can't be nested");
        return;
    }
    if (*extra == '"') {
        extra++;
    }
    int name = static_cast<unsigned char>(*extra);
    if (name < 'a' || name > 'z') {
        msg("@ requires a cut buffer name (a-z)");
        return;
    }
    char text[AT_BUFFER_SIZE];
    int length = cb2str(name, text, AT_BUFFER_SIZE);
    if (length <= 0) {
        msg("buffer \"%c is empty", name);
        return;
    }
    if (length >= AT_BUFFER_SIZE) {
        msg("buffer \"%c is too large to execute", name);
        return;
    }
    at_running = true;
    run_lines(text);
    at_running = false;
}

void cmd2_reset() {
    std::memset(colors, 0, sizeof colors);
    sub_confirm = sub_global = sub_print = false;
    at_running = false;
    doingglobal = 0;
    printed_line = printed_changes = 0;
    editor_shell().set_ex_insert(false);
}

// The global command, maps and abbreviations, digraphs and colours.

namespace {

// The lines of a global command's range, followed through the changes its commands make: each
// line is visited once, lines inserted by a command are not, deleted lines are not. Lines at
// index first_pending and after are not visited yet; line(j) = base[j] + offset, in order.
struct GlobalWalk {
    std::vector<std::int32_t> base;  // line of each entry, less offset
    std::vector<bool> deleted;       // the entry's line has been deleted: it is not visited
    std::int32_t offset = 0;         // added to every base: the moves all pending lines made
    std::size_t first_pending = 0;   // index of the next entry to visit

    std::int32_t line(std::size_t j) const { return base[j] + offset; }

    // The first pending index whose line is at least (after: above) the given line.
    std::size_t find(std::int32_t at, bool after) const {
        std::size_t low = first_pending, high = base.size();
        while (low < high) {
            std::size_t mid = (low + high) / 2;
            if (after ? line(mid) <= at : line(mid) < at) {
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        return low;
    }

    // Moves the lines from index j on by delta.
    void shift(std::size_t j, std::int32_t delta) {
        if (j == first_pending) {
            offset += delta;
            return;
        }
        for (; j < base.size(); j++) {
            base[j] += delta;
        }
    }
};

GlobalWalk *walk = nullptr;  // the running global command's walk; null when none runs

void walk_deleted(LINEPOS from, LINEPOS to) {
    std::int32_t first = pos_line(from), last = pos_line(to);
    std::size_t j = walk->find(first, false);
    std::size_t start = j, moved = walk->find(first, true);  // lines below `first` move up
    // The first line survives an edit inside it; the last one survives when the deletion ends
    // exactly at its start, from the start of a line (it moves up). All others are gone.
    for (; j < walk->base.size() && walk->line(j) <= last; j++) {
        std::int32_t line = walk->line(j);
        bool survives = (line == first && (pos_col(from) != 0 || last == first)) ||
                        (line == last && last > first && pos_col(from) == 0 && pos_col(to) == 0);
        if (!survives) {
            walk->deleted[j] = true;
        }
    }
    if (last > first) {
        walk->shift(moved, first - last);
        // Deleted entries stay in order below the survivors.
        for (std::size_t k = start; k < j; k++) {
            if (walk->deleted[k] && walk->line(k) < first) {
                walk->base[k] = first - walk->offset;
            }
        }
    }
}

void walk_added(LINEPOS at, std::int32_t newlines) {
    if (newlines > 0) {
        walk->shift(walk->find(pos_line(at), pos_col(at) != 0), newlines);
    }
}

constexpr int GLOBAL_COMMAND_SIZE = 100;  // bytes of the command, NUL included

struct ListenerScope {
    explicit ListenerScope(GlobalWalk *w) {
        walk = w;
        del_listener = walk_deleted;
        add_listener = walk_added;
    }
    ~ListenerScope() {
        del_listener = nullptr;
        add_listener = nullptr;
        walk = nullptr;
    }
};

// Passes over the pending lines of the walk that cannot match the pattern; false when none is
// left that can.
bool skip_hopeless_lines(GlobalWalk &lines, const REGEXP *re) {
    std::int32_t line = lines.line(lines.first_pending);
    std::int32_t last = std::min(lines.line(lines.base.size() - 1), nlines);
    if (line < 1 || line > last) {
        return true;
    }
    std::int32_t possible = next_possible_line(re, line, last);
    if (possible == 0) {
        lines.first_pending = lines.base.size();
        return false;
    }
    lines.first_pending = lines.find(possible, false);
    return true;
}

// Runs command on every line of the walk that matches (or, want_match false, does not).
std::int32_t run_global(GlobalWalk &lines, REGEXP *re, bool want_match, const char *command) {
    std::int32_t reported = 0;
    ListenerScope scope(&lines);
    LongCommand walking;
    while (lines.first_pending < lines.base.size() && reported >= 0 && !interrupted()) {
        if (want_match && !skip_hopeless_lines(lines, re)) {
            break;
        }
        std::size_t j = lines.first_pending++;
        std::int32_t line = lines.line(j);
        if (lines.deleted[j] || line < 1 || line > nlines) {
            continue;
        }
        bool matched = regexec(re, fetchline(line), 1) != 0;
        if (matched != want_match) {
            continue;
        }
        cursor = make_pos(line, 0);
        rptlines = 0;
        char text[GLOBAL_COMMAND_SIZE];
        std::strcpy(text, command);
        doexcmd(text, '\\');
        reported += rptlines;
    }
    return reported;
}

}  // namespace

void cmd_global(LINEPOS from, LINEPOS to, int id, int bang, char *extra) {
    if (doingglobal) {
        msg("Can't nest global commands.");
        rptlines = -1;
        return;
    }
    bool want_match = !(id == CMD_VGLOBAL || bang);
    char delimiter = extra[0];
    if (delimiter == '\0' || delimiter == ' ' || delimiter == '\\' || delimiter == '"' ||
        std::isalnum(static_cast<unsigned char>(delimiter))) {
        msg("Usage: %c /regular expression/ command", want_match ? 'g' : 'v');
        return;
    }
    char *command = parseptrn(extra);
    if (std::strlen(command) >= GLOBAL_COMMAND_SIZE) {
        msg("Global command too long");
        return;
    }
    LREGEXP *re = regcomp(extra + 1);
    if (re == nullptr) {
        return;
    }
    GlobalWalk lines;
    for (std::int32_t line = pos_line(from); line <= pos_line(to); line++) {
        lines.base.push_back(line);
    }
    lines.deleted.assign(lines.base.size(), false);
    doingglobal = 1;
    beforedo(false);
    std::int32_t reported = run_global(lines, re, want_match, *command != '\0' ? command : "p");
    afterdo();
    doingglobal = 0;
    free_win_regcomp(re);
    rptlines = reported;
}

namespace {

// The display name of each function key, by its index in FKEY.
constexpr const char *FUNCTION_KEY_NAMES[40] = {
    "#10",  "#1",  "#2",  "#3",  "#4",  "#5",  "#6",  "#7",  "#8",  "#9",
    "#10s", "#1s", "#2s", "#3s", "#4s", "#5s", "#6s", "#7s", "#8s", "#9s",
    "#10c", "#1c", "#2c", "#3c", "#4c", "#5c", "#6c", "#7c", "#8c", "#9c",
    "#10a", "#1a", "#2a", "#3a", "#4a", "#5a", "#6a", "#7a", "#8a", "#9a",
};

constexpr char CTRL_V = 0x16;

// Copies text into dest up to the first blank (whole: to the end), Ctrl-V taking the next
// character literally; returns where it stopped.
char *take_literal(char *text, char *dest, std::size_t room, bool whole) {
    std::size_t used = 0;
    while (*text != '\0' && (whole || (*text != ' ' && *text != '\t'))) {
        if (*text == CTRL_V && text[1] != '\0') {
            text++;
        }
        if (used + 1 < room) {
            dest[used++] = *text;
        }
        text++;
    }
    dest[used] = '\0';
    return text;
}

// The FKEY index a key such as "#3" or "#10s" names, or -1.
int function_key_index(const char *key) {
    if (key[0] != '#' || !std::isdigit(static_cast<unsigned char>(key[1]))) {
        return -1;
    }
    int index = std::atoi(key + 1) % 10;
    switch (key[std::strlen(key) - 1]) {
    case 's':
        return index + 10;
    case 'c':
        return index + 20;
    case 'a':
        return index + 30;
    default:
        return index;
    }
}

}  // namespace

void cmd_map(LINEPOS, LINEPOS, int id, int bang, char *extra) {
    bool abbreviation = id == CMD_ABBR || id == CMD_UNABBR;
    bool removing = id == CMD_UNMAP || id == CMD_UNABBR;
    int contexts = abbreviation ? (bang ? KC_INPUT | KC_REPLACE | KC_EXLINE : KC_INPUT | KC_REPLACE)
                                : (bang ? KC_INPUT | KC_REPLACE : KC_COMMAND);
    if (*extra == '\0') {
        dumpkey(contexts, id == CMD_ABBR);
        return;
    }
    char key[BLKSIZE], cooked[BLKSIZE];
    char *rest = take_literal(extra, key, sizeof key, id == CMD_UNABBR);
    while (*rest == ' ' || *rest == '\t') {
        rest++;
    }
    take_literal(rest, cooked, sizeof cooked, true);
    if (removing) {
        cooked[0] = '\0';
    }
    int index = function_key_index(key);
    if (index >= 0) {
        const char *name = FUNCTION_KEY_NAMES[index];
        if (FKEY[index] == nullptr || FKEY[index][0] == '\0') {
            msg("This terminal has no %s key", name);
            return;
        }
        mapkey(FKEY[index], cooked, bang ? KC_INPUT | KC_REPLACE : KC_COMMAND, name);
        return;
    }
    mapkey(key, cooked, contexts, abbreviation ? "abbr" : nullptr);
}

void cmd_digraph(LINEPOS, LINEPOS, int, int bang, char *extra) {
    do_digraph(bang, extra);
}

unsigned char colors[COLOR_ROLES];

namespace {

enum class ColorWordKind { role, colour, modifier, ignored };

struct ColorWord {
    const char *word;
    ColorWordKind kind;
    int value;
};

constexpr ColorWord COLOR_WORDS[] = {
    {"normal", ColorWordKind::role, 0},
    {"n", ColorWordKind::role, 0},
    {"standout", ColorWordKind::role, 1},
    {"s", ColorWordKind::role, 1},
    {"bold", ColorWordKind::role, 2},
    {"b", ColorWordKind::role, 2},
    {"quit", ColorWordKind::role, 3},
    {"q", ColorWordKind::role, 3},
    {"underlined", ColorWordKind::role, 4},
    {"u", ColorWordKind::role, 4},
    {"italics", ColorWordKind::role, 5},
    {"i", ColorWordKind::role, 5},
    {"popup", ColorWordKind::role, 6},
    {"p", ColorWordKind::role, 6},
    {"menu", ColorWordKind::role, 6},
    {"visible", ColorWordKind::role, 7},
    {"v", ColorWordKind::role, 7},
    {"black", ColorWordKind::colour, 0},
    {"blue", ColorWordKind::colour, 1},
    {"green", ColorWordKind::colour, 2},
    {"cyan", ColorWordKind::colour, 3},
    {"red", ColorWordKind::colour, 4},
    {"magenta", ColorWordKind::colour, 5},
    {"brown", ColorWordKind::colour, 6},
    {"white", ColorWordKind::colour, 7},
    {"yellow", ColorWordKind::colour, 14},
    {"gray", ColorWordKind::colour, 8},
    {"grey", ColorWordKind::colour, 8},
    {"bright", ColorWordKind::modifier, 8},
    {"light", ColorWordKind::modifier, 8},
    {"blinking", ColorWordKind::modifier, 128},
    {"on", ColorWordKind::ignored, 0},
};

constexpr const char *ROLE_NAMES[COLOR_ROLES] = {"normal",     "standout", "bold",  "quit",
                                                 "underlined", "italics",  "popup", "visible"};

constexpr const char *COLOR_NAMES[8] = {"black", "blue",    "green", "cyan",
                                        "red",   "magenta", "brown", "white"};

const ColorWord *find_color_word(const char *word) {
    for (const ColorWord &entry : COLOR_WORDS) {
        if (std::strcmp(entry.word, word) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

void set_role(int role, int attribute) {
    ansicolor(role, attribute);
    colors[role] = static_cast<unsigned char>(attribute);
}

// The first colour also gives the other roles colours that go with it.
void derive_roles(int attribute) {
    int standout = ((attribute & 0x70) >> 4) | ((attribute & 0x07) << 4) | (attribute & 0x80);
    int bold = (attribute & 0x08) ? (attribute & 0xF0) | 0x0F : attribute + 0x08;
    set_role(ATTR_STANDOUT, standout);
    set_role(ATTR_BOLD, bold);
    set_role(ATTR_QUIT, 0x07);
    for (int role = ATTR_UNDERLINE; role < COLOR_ROLES; role++) {
        set_role(role, standout & 0x7F);
    }
}

// One line of the listing for a role, "color normal white on blue".
void describe_role(int role, char *line, std::size_t room) {
    int attribute = colors[role];
    int foreground = attribute & 0x0F;
    char colour[24];
    if (foreground == 8) {
        std::strcpy(colour, "gray");
    } else if (foreground == 14) {
        std::strcpy(colour, "yellow");
    } else if (foreground == 15) {
        std::strcpy(colour, "bright white");
    } else {
        std::snprintf(colour, sizeof colour, "%s%s", (foreground & 8) ? "light " : "",
                      COLOR_NAMES[foreground & 7]);
    }
    std::snprintf(line, room, "color %s %s%s on %s\n", ROLE_NAMES[role],
                  (attribute & 0x80) ? "blinking " : "", colour, COLOR_NAMES[(attribute >> 4) & 7]);
}

void list_colors() {
    if (colors[0] == 0) {
        msg("no colors have been set");
        return;
    }
    for (int role = 0; role < COLOR_ROLES; role++) {
        char line[80];
        describe_role(role, line, sizeof line);
        for (const char *p = line; *p != '\0'; p++) {
            faddch(*p);
        }
        exrefresh();
    }
}

}  // namespace

void cmd_color(LINEPOS, LINEPOS, int, int, char *extra) {
    if (*extra == '\0') {
        list_colors();
        return;
    }
    int role = 0, attribute = colors[0] & 0x70, colour_words = 0;
    char word[BLKSIZE];
    for (char *scan = extra; *scan != '\0';) {
        while (*scan == ' ') {
            scan++;
        }
        std::size_t length = std::strcspn(scan, " ");
        if (length == 0) {
            break;
        }
        std::snprintf(word, sizeof word, "%.*s", static_cast<int>(length), scan);
        scan += length;
        const ColorWord *entry = find_color_word(word);
        if (entry == nullptr) {
            msg("Invalid color name: %s", word);
            return;
        }
        if (entry->kind == ColorWordKind::role) {
            role = entry->value;
        } else if (entry->kind == ColorWordKind::modifier) {
            attribute |= entry->value;
        } else if (entry->kind == ColorWordKind::colour && colour_words++ == 0) {
            attribute |= entry->value;
        } else if (entry->kind == ColorWordKind::colour) {
            attribute = (attribute & 0x8F) | ((entry->value & 7) << 4);
        }
    }
    if (colour_words == 0) {
        msg("usage: color [when] [\"bright\"] [\"blinking\"] foreground [background]");
        return;
    }
    if (colors[0] == 0) {
        role = 0;
    }
    set_role(role, attribute);
    if (colors[1] == 0) {
        derive_roles(attribute);
    }
    redrawrange(0, 2000000001, 2000000001);
}

void savecolor(int fd) {
    if (colors[0] == 0) {
        return;
    }
    for (int role = 0; role < COLOR_ROLES; role++) {
        char line[80];
        describe_role(role, line, sizeof line);
        if (!write_all(fd, line, std::strlen(line))) {
            return;
        }
    }
}

}  // namespace quill
