/*
 * Turns a line of ex text into handler calls. A line comes from the ex-mode prompt loop or from a
 * command file, and is run command by command until none is left or one is refused. For each
 * command the addresses are resolved first, then the name is looked up in the table, and the flags
 * of its entry steer how the rest is cut, expanded and checked before the handler runs. The stages
 * share the cursor, the visible mark V_from and the block tmpblk, which receives expanded file
 * arguments. Text is cut up in place, so a line is used up by running it.
 */
#include "ex/ex.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "buffer/blk.h"
#include "buffer/misc.h"
#include "ex/cmd1.h"
#include "ex/cmd2.h"
#include "ex/optvar.h"
#include "ex/sysdos.h"
#include "ex/system.h"
#include "term/curses.h"
#include "term/tio.h"
#include "visual/move1.h"
#include "visual/move5.h"
#include "visual/vi.h"

namespace quill {

namespace {

constexpr std::uint16_t ADDR = EXF_ADDR, RANGE = EXF_RANGE, BANG = EXF_BANG, ARGS = EXF_ARGS,
                        FILES = EXF_FILES, ALLDEFAULT = EXF_ALLDEFAULT, NODEFAULT = EXF_NODEFAULT,
                        NOFILEDEFAULT = EXF_NOFILEDEFAULT, RCOK = EXF_RCOK, NEWLINE = EXF_NEWLINE,
                        ZERO = EXF_ZERO, WHOLELINE = EXF_WHOLELINE, UNSAFE = EXF_UNSAFE;

constexpr char RC_FILE_KIND[] = "finch.rc";  // how the refusal names a start-up file

}  // namespace

// The extern declaration has to come first: a constexpr array at namespace scope would otherwise
// have internal linkage and be invisible to other source files.
extern const ExCommand cmds[];
// Order decides abbreviations, because the first entry that fits wins: "s" is substitute although
// set, shell and source also begin with it, and "co" is copy while color needs "col". "print" must
// stay first, since an empty command word fits it. A new entry placed too early takes over the
// short forms of those below it. The entry with the null name ends the searches.
constexpr ExCommand cmds[] = {
    {"print", CMD_PRINT, cmd_print, ADDR | RANGE | NEWLINE},
    {"append", CMD_APPEND, cmd_append, ADDR | BANG | ZERO},
    {"change", CMD_CHANGE, cmd_append, ADDR | RANGE | BANG},
    {"delete", CMD_DELETE, cmd_delete, ADDR | RANGE | ARGS},
    {"edit", CMD_EDIT, cmd_edit, BANG | ARGS | FILES},
    {"file", CMD_FILE, cmd_file, ARGS | FILES | NOFILEDEFAULT | UNSAFE},
    {"global", CMD_GLOBAL, cmd_global, ADDR | RANGE | BANG | ARGS | ALLDEFAULT | WHOLELINE},
    {"insert", CMD_INSERT, cmd_append, ADDR | BANG},
    {"join", CMD_JOIN, cmd_join, ADDR | RANGE | BANG},
    {"k", CMD_MARK, cmd_mark, ADDR | ARGS},
    {"list", CMD_LIST, cmd_print, ADDR | RANGE | NEWLINE},
    {"move", CMD_MOVE, cmd_move, ADDR | RANGE | ARGS},
    {"next", CMD_NEXT, cmd_next, BANG | ARGS | FILES | NOFILEDEFAULT | UNSAFE},
    {"Next", CMD_PREVIOUS, cmd_next, BANG | UNSAFE},
    {"quit", CMD_QUIT, cmd_xit, BANG},
    {"read", CMD_READ, cmd_read, ADDR | ARGS | FILES | NOFILEDEFAULT | ZERO},
    {"substitute", CMD_SUBSTITUTE, cmd_substitute, ADDR | RANGE | ARGS | WHOLELINE},
    {"to", CMD_COPY, cmd_move, ADDR | RANGE | ARGS},
    {"undo", CMD_UNDO, cmd_undo, 0},
    {"vglobal", CMD_VGLOBAL, cmd_global, ADDR | RANGE | ARGS | ALLDEFAULT | WHOLELINE},
    {"write", CMD_WRITE, cmd_write, ADDR | RANGE | BANG | ARGS | FILES | ALLDEFAULT | UNSAFE},
    {"xit", CMD_XIT, cmd_xit, BANG | NEWLINE},
    {"yank", CMD_YANK, cmd_delete, ADDR | RANGE | ARGS},
    {"!", CMD_BANG, cmd_shell,
     ADDR | RANGE | ARGS | FILES | NODEFAULT | NOFILEDEFAULT | RCOK | NEWLINE | WHOLELINE | UNSAFE},
    {"\"", CMD_COMMENT, cmd_comment, BANG | ARGS | RCOK | WHOLELINE},
    {"#", CMD_NUMBER, cmd_print, ADDR | RANGE | NEWLINE},
    {"<", CMD_SHIFTL, cmd_shift, ADDR | RANGE | ARGS},
    {">", CMD_SHIFTR, cmd_shift, ADDR | RANGE | ARGS},
    {"=", CMD_EQUAL, cmd_file, ADDR | RANGE},
    {"&", CMD_SUBAGAIN, cmd_substitute, ADDR | RANGE},
    {"~", CMD_SUBAGAIN, cmd_substitute, ADDR | RANGE},
    {"@", CMD_AT, cmd_at, ARGS},
    {"abbreviate", CMD_ABBR, cmd_map, BANG | ARGS | RCOK | UNSAFE},
    {"and", CMD_AND, cmd_if, ARGS | RCOK},
    {"args", CMD_ARGS, cmd_args, ARGS | FILES | NOFILEDEFAULT | RCOK | UNSAFE},
    {"cc", CMD_CC, cmd_make, BANG | ARGS | FILES | UNSAFE},
    {"cd", CMD_CD, cmd_cd, BANG | ARGS | FILES | NOFILEDEFAULT | RCOK | UNSAFE},
    {"copy", CMD_COPY, cmd_move, ADDR | RANGE | ARGS},
    {"digraph", CMD_DIGRAPH, cmd_digraph, BANG | ARGS | RCOK},
    {"else", CMD_ELSE, cmd_then, ARGS | RCOK | WHOLELINE},
    {"errlist", CMD_ERRLIST, cmd_errlist, BANG | ARGS | FILES | NOFILEDEFAULT},
    {"ex", CMD_EDIT, cmd_edit, BANG | ARGS | FILES | UNSAFE},
    {"if", CMD_IF, cmd_if, ARGS | RCOK},
    {"mark", CMD_MARK, cmd_mark, ADDR | ARGS},
    {"mkexrc", CMD_MKEXRC, cmd_mkexrc, ARGS | FILES | NOFILEDEFAULT | UNSAFE},
    {"number", CMD_NUMBER, cmd_print, ADDR | RANGE | NEWLINE},
    {"or", CMD_OR, cmd_if, ARGS | RCOK},
    {"pop", CMD_POP, cmd_pop, BANG | ARGS | UNSAFE},
    {"put", CMD_PUT, cmd_put, ADDR | ARGS | ZERO},
    {"set", CMD_SET, cmd_set, ARGS | RCOK},
    {"shell", CMD_SHELL, cmd_shell, NEWLINE | UNSAFE},
    {"source", CMD_SOURCE, cmd_source, ARGS | FILES | NOFILEDEFAULT | RCOK},
    {"tag", CMD_TAG, cmd_tag, BANG | ARGS | UNSAFE},
    {"then", CMD_THEN, cmd_then, ARGS | RCOK | WHOLELINE},
    {"version", CMD_VERSION, cmd_version, RCOK},
    {"visual", CMD_VISUAL, cmd_edit, BANG | ARGS | FILES | NOFILEDEFAULT | UNSAFE},
    {"wq", CMD_WQ, cmd_xit, BANG | NEWLINE},
    {"chdir", CMD_CD, cmd_cd, BANG | ARGS | FILES | NOFILEDEFAULT | RCOK | UNSAFE},
    {"color", CMD_COLOR, cmd_color, ARGS | RCOK},
    {"make", CMD_MAKE, cmd_make, BANG | ARGS | FILES | NOFILEDEFAULT | UNSAFE},
    {"map", CMD_MAP, cmd_map, BANG | ARGS | RCOK | UNSAFE},
    {"previous", CMD_PREVIOUS, cmd_next, BANG | UNSAFE},
    {"rewind", CMD_REWIND, cmd_next, BANG | UNSAFE},
    {"unmap", CMD_UNMAP, cmd_map, BANG | ARGS | RCOK | UNSAFE},
    {"unabbreviate", CMD_UNABBR, cmd_map, ARGS | RCOK | UNSAFE},
    {nullptr, CMD_NULL, nullptr, 0},
};

// Where several entries share an id, the first in the table gives the name: CMD_COPY yields "to",
// not "copy". An id that is not in the table yields "?".
const char *excmd_name(int id) {
    for (const ExCommand *entry = cmds; entry->name != nullptr; entry++) {
        if (entry->id == id) {
            return entry->name;
        }
    }
    return "?";
}

// Compares only as many characters as the shorter of word and name has. So a word may abbreviate a
// name ("pri"), or run on past it ("prints" fits "print" with matched = 5), and the caller treats
// the surplus as argument text. A length of 0 compares nothing and returns the first entry. When
// nothing fits, matched is left untouched.
const ExCommand *find_excmd(const char *word, int length, int *matched) {
    for (const ExCommand *entry = cmds; entry->name != nullptr; entry++) {
        int name_length = static_cast<int>(std::strlen(entry->name));
        int common = length < name_length ? length : name_length;
        if (std::strncmp(entry->name, word, static_cast<std::size_t>(common)) == 0) {
            *matched = common;
            return entry;
        }
    }
    return nullptr;
}

namespace {

char *skip_blanks(char *text) {
    while (*text == ' ' || *text == '\t') {
        text++;
    }
    return text;
}

// The cast matters where char is signed: passing a negative value other than EOF to isalpha or
// isdigit is undefined.
bool is_letter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

bool is_digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Reads a decimal count; large values are held at a line number no buffer reaches.
long read_count(char **text) {
    long value = 0;
    while (is_digit(**text)) {
        // Once the value has eight significant digits the rest are skipped but not added, so it
        // stays at or below 99999999 and cannot overflow a 32-bit long: "123456789012" gives
        // 12345678.
        if (value < 10000000) {
            value = value * 10 + (**text - '0');
        }
        (*text)++;
    }
    return value;
}

// One command of a line, as it is parsed.
struct ParsedCommand {
    // Position 0 means no line. Only entries with EXF_ZERO or EXF_RCOK get past check_rules with
    // it.
    LINEPOS from = 0, to = 0;
    bool addressed = false;  // an address was typed
    const ExCommand *entry = nullptr;
    int bang = 0;
    // Points into the command line at first; after expand_files it may point into tmpblk or at the
    // result of wildcard.
    char *extra = nullptr;  // the argument
    char *next = nullptr;   // the next command of the line, null when none
};

// The addresses. False ends the line (the reason has been given).
bool parse_addresses(char **scan, ParsedCommand &command) {
    *scan = skip_blanks(*scan);
    char *start = *scan;
    // Without lines there is nothing to address. Both positions stay 0, and check_rules then lets
    // only EXF_RCOK entries through.
    if (nlines < 1) {
        return true;
    }
    if (**scan == '%') {
        command.from = make_pos(1, 0);
        command.to = make_pos(nlines, 0);
        (*scan)++;
    } else if (**scan == '0' && !is_digit((*scan)[1])) {
        (*scan)++;
        bool alone = *skip_blanks(*scan) == '\0';
        command.from = command.to = alone ? make_pos(1, 0) : 0;
    } else {
        // linespec gives this start value back unchanged when no address is typed, so a plain
        // command gets the cursor as both ends, column included. A result of 0 means that it has
        // already signalled the error.
        command.from = cursor;
        *scan = linespec(*scan, &command.from);
        if (command.from == 0) {
            return false;
        }
        command.to = command.from;
        if (**scan == ',') {
            command.to = cursor;
            *scan = linespec(*scan + 1, &command.to);
            if (command.to == 0) {
                return false;
            }
        }
        // Lines are compared: "." keeps the cursor's column, a line number has column 0.
        if (pos_line(command.from) > pos_line(command.to)) {
            msg("first address exceeds the second");
            return false;
        }
    }
    // Leading blanks were skipped before start was taken, so they do not count as an address.
    // apply_defaults relies on this to tell "no address" from one that happens to be the cursor.
    command.addressed = *scan != start;
    return true;
}

// Ends the command at the first "|" not protected by the quote character, removing the
// quotes; returns the next command or null.
char *split_at_bar(char *text, int quote) {
    for (char *scan = text; *scan != '\0'; scan++) {
        if (quote != 0 && *scan == static_cast<char>(quote) && scan[1] == '|') {
            // Closes the gap over the quote, and the loop's increment then steps past the kept
            // bar. With a backslash as quote, "a\|b|c" becomes "a|b" and "c" is returned. The
            // length includes the terminator.
            std::memmove(scan, scan + 1, std::strlen(scan + 1) + 1);
            continue;  // scan now is the kept "|"
        }
        if (*scan == '|') {
            *scan = '\0';
            return scan + 1;
        }
    }
    return nullptr;
}

// Appends text to the expansion in tmpblk; false when it would not fit.
bool append_expansion(std::size_t *used, const char *text, std::size_t length) {
    // The test is >= because one byte must remain for the terminator.
    if (*used + length >= sizeof tmpblk.c) {
        msg("Expanded argument is too long");
        return false;
    }
    std::memcpy(tmpblk.c + *used, text, length);
    *used += length;
    tmpblk.c[*used] = '\0';
    return true;
}

// The "%", "#" and "\@" substitutions of a file argument, built in tmpblk.
bool substitute_names(const char *extra, bool *substituted, bool *wildcards) {
    std::size_t used = 0;
    // Clears the output before extra is read, so extra must not itself lie in tmpblk.
    tmpblk.c[0] = '\0';
    for (const char *scan = extra; *scan != '\0'; scan++) {
        const char *piece = scan;
        std::size_t length = 1;
        if (*scan == '%' || *scan == '#') {
            const char *path = *scan == '%' ? origname.fullpath : prevorig.fullpath;
            if (path == nullptr || *path == '\0') {
                msg(*scan == '%' ? "No filename to substitute for %%"
                                 : "No filename to substitute for #");
                return false;
            }
            piece = path;
            length = std::strlen(path);
            *substituted = true;
        } else if (*scan == '\\' && (scan[1] == '\\' || scan[1] == '%' || scan[1] == '#')) {
            // Drops the backslash and copies the next character as plain text, so "a\%b" gives
            // "a%b". Only a backslash, "%" and "#" can be protected this way; in "\*" the
            // backslash is kept and the star still counts as a wildcard.
            piece = ++scan;
        } else if (*scan == '\\' && scan[1] == '@') {
            scan++;
            // "\@" stands for the word at the cursor; if there is none, a plain "@" is inserted.
            const char *word = get_cursor_word(cursor);
            piece = word != nullptr ? word : "@";
            length = std::strlen(piece);
        } else if (*scan == '*' || *scan == '?') {
            *wildcards = true;
        }
        if (!append_expansion(&used, piece, length)) {
            return false;
        }
    }
    return true;
}

// Looks at the expanded argument, the same text the handler will receive, not at what was typed.
bool runs_program(const ParsedCommand &command, const char *expanded) {
    int id = command.entry->id;
    return id == CMD_BANG || ((id == CMD_READ || id == CMD_WRITE) && expanded[0] == '!');
}

// File-name expansion of an EXF_FILES argument. False ends the line.
bool expand_files(ParsedCommand &command) {
    // Blanks typed after a file name are not part of it.
    std::size_t length = std::strlen(command.extra);
    while (length > 0 && (command.extra[length - 1] == ' ' || command.extra[length - 1] == '\t')) {
        command.extra[--length] = '\0';
    }
    // With no argument the handler gets the current file name, or an empty string if the entry has
    // EXF_NOFILEDEFAULT or the buffer has no name. It is copied because extra must be writable.
    if (*command.extra == '\0') {
        const char *path = origname.fullpath;
        bool none = (command.entry->flags & EXF_NOFILEDEFAULT) || path == nullptr;
        std::snprintf(tmpblk.c, sizeof tmpblk.c, "%s", none ? "" : path);
        command.extra = tmpblk.c;
        return true;
    }
    bool substituted = false, wildcards = false;
    if (!substitute_names(command.extra, &substituted, &wildcards)) {
        return false;
    }
    command.extra = tmpblk.c;
    // Program lines return from inside this branch, before the wildcard step, so their "*" and "?"
    // are passed on unexpanded.
    if (runs_program(command, command.extra)) {
        // The entries of "!" and write carry EXF_UNSAFE and were already refused in run_command.
        // This catches read with a "!" argument, whose entry lacks the flag.
        if (o_safer[0]) {
            msg("unsafe to run external program");
            return false;
        }
        if (substituted) {
            if (mode != MODE_EX) {
                faddch('\n');
            }
            qaddstr(command.extra);
            faddch('\n');
            exrefresh();
        }
        return true;
    }
    if (wildcards) {
        if (o_safer[0]) {
            msg("wildcard expansion is unsafe");
            return false;
        }
        if (command.extra[0] != '>') {
            command.extra = wildcard(command.extra);
            int id = command.entry->id;
            // args and next keep the whole list of names; for other commands the result goes
            // through wildcard_one_name.
            if (id != CMD_ARGS && id != CMD_NEXT) {
                wildcard_one_name(command.extra);
            }
        }
    }
    return true;
}

// The rules of the entry, in their order. False ends the line.
bool check_rules(const ParsedCommand &command) {
    std::uint16_t flags = command.entry->flags;
    const char *name = command.entry->name;
    // This test comes first because without lines the start address is 0 too, and the next test
    // would blame an address nobody typed.
    if (!(flags & EXF_RCOK) && nlines < 1) {
        msg("Can't use the \"%s\" command in a %s file", name, RC_FILE_KIND);
        return false;
    }
    if (!(flags & (EXF_ZERO | EXF_RCOK)) && command.from == 0) {
        msg("Can't use address 0 with \"%s\" command.", name);
        return false;
    }
    // Compares positions instead of using the addressed field, so an address that equals the
    // cursor, such as ".", passes. The line count is tested because in an empty buffer the start
    // is 0 whatever the cursor holds.
    if (!(flags & EXF_ADDR) && command.from != cursor && nlines > 0) {
        msg("Can't use address with \"%s\" command.", name);
        return false;
    }
    if (!(flags & EXF_RANGE) && command.to != command.from && nlines > 0) {
        msg("Can't use a range with \"%s\" command.", name);
        return false;
    }
    if (!(flags & EXF_ARGS) && *command.extra != '\0') {
        msg("Extra characters after \"%s\" command.", name);
        return false;
    }
    return true;
}

// Runs after check_rules on purpose: the mark can give a range to an entry with EXF_ADDR but no
// EXF_RANGE, such as put, which the rules would refuse. A typed address beats the mark, and the
// mark beats the whole-buffer default.
void apply_defaults(ParsedCommand &command) {
    std::uint16_t flags = command.entry->flags;
    if (command.addressed) {
        return;
    }
    if (V_from != 0 && (flags & (EXF_ADDR | EXF_RANGE))) {
        command.from = V_from < cursor ? V_from : cursor;
        command.to = V_from < cursor ? cursor : V_from;
    } else if (flags & EXF_ALLDEFAULT) {
        command.from = make_pos(1, 0);
        command.to = make_pos(nlines, 0);
    } else if (flags & EXF_NODEFAULT) {
        // Zero tells the handler that no lines were given, as distinct from the cursor's line.
        command.from = command.to = 0;
    }
}

// Parses and runs the command at scan; returns the next command of the line, or null when the
// line ends (after the last command, or after a refusal).
char *run_command(char *scan, int quote) {
    ParsedCommand command;
    if (!parse_addresses(&scan, command)) {
        return nullptr;
    }
    scan = skip_blanks(scan);
    // A lone address just moves the cursor. A range such as "3,5" goes on with an empty word,
    // which find_excmd resolves to print.
    if (*scan == '\0' && command.from == command.to) {
        if (command.to != 0) {
            cursor = command.to;
        }
        return nullptr;
    }
    char *word = scan;
    if (is_letter(*scan)) {
        while (is_letter(*scan)) {
            scan++;
        }
    } else if (*scan != '\0') {
        scan++;
    }
    int word_length = static_cast<int>(scan - word);
    int matched = 0;
    command.entry = find_excmd(word, word_length, &matched);
    if (command.entry == nullptr) {
        msg("Unknown command \"%.*s\"", word_length, word);
        return nullptr;
    }
    if ((command.entry->flags & EXF_UNSAFE) && o_safer[0]) {
        msg("command \"%.*s\" is unsafe", word_length, word);
        return nullptr;
    }
    // Steps back to the end of the matched part. For "ka" the word is two letters long but only
    // "k" matched, so scan points at "a", which becomes the argument.
    scan = word + matched;
    // Splitting has to precede the argument steps, or the following commands would be taken as
    // argument text. EXF_WHOLELINE entries keep their bars, so "g/x/s/a/b/|p" reaches the handler
    // in one piece.
    if (!(command.entry->flags & EXF_WHOLELINE)) {
        command.next = split_at_bar(scan, quote);
    }
    // The mark must touch the name: "w!" sets bang, while in "w !sort" the blank intervenes and
    // "!sort" is the argument. Entries without EXF_BANG keep it, so "r!date" also gets "!date".
    if ((command.entry->flags & EXF_BANG) && *scan == '!') {
        command.bang = 1;
        scan++;
    }
    command.extra = skip_blanks(scan);
    if ((command.entry->flags & EXF_FILES) && !expand_files(command)) {
        return nullptr;
    }
    if (!check_rules(command)) {
        return nullptr;
    }
    apply_defaults(command);
    if ((command.entry->flags & EXF_NEWLINE) && mode != MODE_EX && !exwrote) {
        faddch('\n');
        exrefresh();
    }
    std::int32_t changes_before = changes;
    command.entry->handler(command.from, command.to, command.entry->id, command.bang,
                           command.extra);
    // After a change the mark may no longer enclose the same text, and the remaining commands
    // could take their range from it, so they are dropped.
    if (V_from != 0 && changes != changes_before && command.next != nullptr) {
        msg("Skipping \"%s\" after visible mark lost", command.next);
        V_from = 0;
        return nullptr;
    }
    return command.next;
}

}  // namespace

// Writes into line: bars become terminators, quotes are removed and search patterns are cut off.
// The caller must pass a writable buffer and not expect its text back. Quote is the character that
// protects a bar, 0 for none.
void doexcmd(char *line, int quote) {
    U_line = 0;
    char *scan = line;
    while (*scan == ':') {
        scan++;
    }
    while (scan != nullptr) {
        scan = run_command(scan, quote);
    }
    // The mark serves one command line only, even if that line ended in a refusal.
    V_from = 0;
}

namespace {

// The base of one address part; false when the text holds none there.
LINEPOS address_base(char **text, LINEPOS pos) {
    char *scan = *text;
    switch (*scan) {
    case '.':
        *text = scan + 1;
        return cursor;
    case '$':
        *text = scan + 1;
        return make_pos(nlines, 0);
    case '\'':
        if (scan[1] == '\0') {
            *text = scan + 1;
            return 0;
        }
        *text = scan + 2;
        return m_tomark(pos, 1, scan[1]);
    case '/':
    case '?': {
        *text = parseptrn(scan);
        // The line is fetched for its length. A forward search starts at its last column (column 0
        // if it is empty) and a backward one at column 0, so the rest of the current line is left
        // behind in either direction.
        pfetch(pos_line(pos));
        LINEPOS from = make_pos(pos_line(pos), 0);
        if (*scan == '/') {
            return m_fsrch(from + (plen > 0 ? plen - 1 : 0), scan);
        }
        return m_bsrch(from, scan);
    }
    default:
        break;
    }
    if (is_digit(*scan)) {
        long line = read_count(&scan);
        *text = scan;
        // Out of range lines are reported below; keep the value representable.
        return make_pos(static_cast<std::int32_t>(line > nlines ? nlines + 1 : line), 0);
    }
    // No base was typed, so the given position stands. That makes "+3" count from it, and lets
    // text that is no address pass through unread.
    return pos;
}

}  // namespace

char *linespec(char *text, LINEPOS *pos) {
    LINEPOS at = *pos;
    bool out_of_range = false;
    // Each round takes an optional ";", a base and one offset, and starts from the result of the
    // last: "5+2-1" goes 5, 7, 6. In "/a/;/b/" the second search therefore begins at the first
    // match.
    do {
        if (*text == ';') {
            text++;
        }
        text = skip_blanks(text);
        at = address_base(&text, at);
        if (at == 0) {
            beep();
            *pos = 0;
            return text;
        }
        if (*text == '+' || *text == '-') {
            char sign = *text++;
            // A sign without digits counts as 1, so "++" moves two lines.
            long count = is_digit(*text) ? read_count(&text) : 1;
            long line = pos_line(at) + (sign == '+' ? count : -count);
            if (line < 1 || line > nlines) {
                out_of_range = true;
                at = make_pos(line < 1 ? 0 : nlines + 1, 0);
            } else {
                at = make_pos(static_cast<std::int32_t>(line), pos_col(at));
            }
        }
    } while (!out_of_range && (*text == ';' || *text == '+' || *text == '-'));
    if (pos_line(at) < 1 || pos_line(at) > nlines) {
        msg("Invalid line number -- must be from 1 to %ld", static_cast<long>(nlines));
        at = 0;
    }
    *pos = at;
    return text;
}

// Ends the pattern at the matching delimiter and returns the text behind it, or the end of the
// string if the pattern is not closed. The opening delimiter and any backslashes stay in place. A
// delimiter inside brackets does not count: "/[/]x/p" is cut after the "x" and "p" is returned.
char *parseptrn(char *text) {
    char delimiter = *text;
    char *scan = text + 1;
    while (*scan != '\0' && *scan != delimiter) {
        // The second test keeps a backslash at the very end from carrying scan past the
        // terminator.
        if (*scan == '\\' && scan[1] != '\0') {
            scan += 2;
            continue;
        }
        if (*scan == '[') {
            while (*scan != '\0' && *scan != ']') {
                scan++;
            }
            if (*scan == '\0') {
                break;
            }
        }
        scan++;
    }
    if (*scan != '\0') {
        *scan++ = '\0';
    }
    return scan;
}

void ex() {
    significant = 0;
    std::int32_t remembered_line = pos_line(cursor);
    char line[EX_LINE_SIZE];
    while (mode == MODE_EX) {
        int length = vgets(o_prompt[0] ? ':' : 0, line, sizeof line);
        if (length < 0) {
            break;
        }
        if (length > 0) {
            if (!batchmode) {  // a script's lines are not echoed
                faddch('\n');
            }
        } else {
            // An empty line acts as an address one line further on, so Enter steps through the
            // text; the changed line number then triggers the autoprint below.
            std::strcpy(line, ".+1");
            move(LINES - 1, 0);
            clrtoeol();
        }
        if (!o_pcbios[0]) {
            wrefresh();
        }
        // Cleared before each command, so that only a line shown by this very command can suppress
        // the autoprint.
        printed_line = 0;
        doexcmd(line, '\\');
        if (significant || pos_line(cursor) != remembered_line) {
            significant = 0;
            remembered_line = pos_line(cursor);
            // A command that has just shown the cursor's line has printed it already.
            bool shown = printed_line == pos_line(cursor) && printed_changes == changes;
            if (o_autoprint[0] && mode == MODE_EX && !shown) {
                char none[1] = {'\0'};
                cmd_print(cursor, cursor, CMD_PRINT, 0, none);
            }
        }
    }
}

namespace {

// Drops the carriage returns of length bytes at text; returns the bytes left.
std::size_t drop_carriage_returns(char *text, std::size_t length) {
    // Works in place: kept never overtakes i, so no byte is overwritten before it is read.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < length; i++) {
        if (text[i] != '\r') {
            text[kept++] = text[i];
        }
    }
    return kept;
}

constexpr int RC_NESTING_LIMIT = 20;  // command files a command file may start, one in another
int rc_depth = 0;                     // command files being run, one inside the other

// Runs every complete line at the start of buffer; returns the bytes consumed.
std::size_t run_rc_lines(char *buffer, std::size_t length) {
    // Lines are terminated in place and run at once. Bytes after the last newline are not
    // consumed; doexrc keeps them for the next read.
    std::size_t consumed = 0;
    while (consumed < length) {
        char *line = buffer + consumed;
        char *newline = static_cast<char *>(std::memchr(line, '\n', length - consumed));
        if (newline == nullptr) {
            break;
        }
        *newline = '\0';
        consumed = static_cast<std::size_t>(newline - buffer) + 1;
        line = skip_blanks(line);
        if (*line != '\0') {
            doexcmd(line, 0x16);
        }
    }
    return consumed;
}

}  // namespace

// False means only that the file could not be opened. A file refused for its nesting or its type
// has had its message and returns true.
bool doexrc(const char *name) {
    U_line = 0;
    if (rc_depth >= RC_NESTING_LIMIT) {
        msg("Command files nested too deeply: \"%s\" is not run", name);
        return true;
    }
    // Non-blocking, so that naming a FIFO does not hang the editor.
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        msg("\"%s\" is not a regular file", name);
        close(fd);
        return true;
    }
    // Needed only for the open; now that the file is known to be a regular one, normal blocking
    // reads are restored.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The returns above come before this step, so the count stays balanced with the decrement at
    // the end.
    rc_depth++;
    // A buffer of its own: a command of the file may start another file (source) or write the
    // name block, which uses U_text.
    char buffer[BLKSIZE];
    std::size_t held = 0;
    for (;;) {
        // There is always room here: a full buffer either held a complete line, which freed space,
        // or ended the loop. A read of 0 bytes therefore means the end of the file.
        ssize_t got = read(fd, buffer + held, sizeof buffer - held);
        if (got > 0) {
            held += drop_carriage_returns(buffer + held, static_cast<std::size_t>(got));
        }
        std::size_t consumed = run_rc_lines(buffer, held);
        // No complete line was found. That ends the run at end of file, on a read error or when
        // one line fills the buffer; otherwise more is read behind the held part.
        if (consumed == 0) {
            if (held == sizeof buffer) {
                msg("Line too long in \"%s\"; the rest is not run", name);
            }
            if (got <= 0 || held == sizeof buffer) {
                break;
            }
        }
        // Moves the incomplete rest to the front: after "set a", a newline and "se", 8 bytes are
        // held and 6 consumed, so "se" moves down and held becomes 2. The regions may overlap,
        // hence memmove.
        std::memmove(buffer, buffer + consumed, held - consumed);
        held -= consumed;
    }
    close(fd);
    rc_depth--;
    return true;
}

void ex_reset() {
    V_from = 0;
    rc_depth = 0;
}

}  // namespace quill
