#include "ex/opts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "buffer/blk.h"
#include "ex/lquill.h"
#include "ex/optvar.h"
#include "ex/shell.h"
#include "platform/tty.h"
#include "term/curses.h"
#include "term/pcwin.h"
#include "term/redraw.h"
#include "term/tio.h"

namespace quill {

namespace {
constexpr std::uint8_t B = OPT_BOOLEAN;
constexpr std::uint8_t N = OPT_NUMBER;
constexpr std::uint8_t S = OPT_STRING;
constexpr std::uint8_t CAN = OPT_CANSET;
constexpr const char *encoding_names[] = {"utf-8", "cp1252", nullptr};
}  // namespace

const OPTIONS opts[NOPTS + 1] = {
    {"autoindent", "ai", B, CAN, 0, o_autoindent},
    {"autoprint", "ap", B, CAN, 0, o_autoprint},
    {"autotab", "at", B, CAN, 0, o_autotab},
    {"autowrite", "aw", B, CAN | OPT_UNSAFE, 0, o_autowrite},
    {"beautify", "bf", B, CAN, 0, o_beautify},
    {"cc", "cc", S, CAN | OPT_UNSAFE, O_CC_SIZE, o_cc},
    {"charattr", "ca", B, CAN | OPT_REDRAW, 0, o_charattr},
    {"columns", "co", N, CAN | OPT_SET | OPT_NOSAVE | OPT_REDRAW, 0,
     reinterpret_cast<char *>(o_columns)},
    {"controlz", "z", B, CAN, 0, o_controlz},
    {"digraph", "dig", B, CAN, 0, o_digraph},
    {"directory", "dir", S, CAN | OPT_RCONLY | OPT_UNSAFE, O_DIRECTORY_SIZE, o_directory},
    {"edcompatible", "ed", B, CAN, 0, o_edcompatible},
    {"encoding", "enc", S, CAN, O_ENCODING_SIZE, o_encoding, encoding_names},
    {"equalprg", "ep", S, CAN | OPT_UNSAFE, O_EQUALPRG_SIZE, o_equalprg},
    {"errorbells", "eb", B, CAN, 0, o_errorbells},
    {"exrc", "exrc", B, CAN, 0, o_exrc},
    {"exrefresh", "er", B, CAN, 0, o_exrefresh},
    {"flash", "vbell", B, CAN, 0, o_flash},
    {"flipcase", "fc", S, CAN, O_FLIPCASE_SIZE, o_flipcase},
    {"hideformat", "hf", B, CAN | OPT_REDRAW, 0, o_hideformat},
    {"ignorecase", "ic", B, CAN, 0, o_ignorecase},
    {"inputmode", "im", B, CAN, 0, o_inputmode},
    {"keytime", "kt", N, CAN, 0, reinterpret_cast<char *>(o_keytime)},
    {"keywordprg", "kp", S, CAN | OPT_UNSAFE, O_KEYWORDPRG_SIZE, o_keywordprg},
    {"lines", "ls", N, CAN | OPT_SET | OPT_NOSAVE | OPT_REDRAW, 0,
     reinterpret_cast<char *>(o_lines)},
    {"list", "li", B, CAN | OPT_REDRAW, 0, o_list},
    {"magic", "ma", B, CAN, 0, o_magic},
    {"make", "mk", S, CAN | OPT_UNSAFE, O_MAKE_SIZE, o_make},
    {"mesg", "me", B, CAN, 0, o_mesg},
    {"modelines", "ml", B, CAN, 0, o_modelines},
    {"more", "mo", B, CAN, 0, o_more},
    {"nearscroll", "ns", N, CAN, 0, reinterpret_cast<char *>(o_nearscroll)},
    {"newfile", "new", B, CAN | OPT_NOSAVE, 0, o_newfile},
    {"novice", "nov", B, CAN, 0, o_novice},
    {"number", "nu", B, CAN | OPT_REDRAW, 0, o_number},
    {"optimize", "opt", B, CAN, 0, o_optimize},
    {"paragraphs", "para", S, CAN, O_PARAGRAPHS_SIZE, o_paragraphs},
    {"pcbios", "pc", B, CAN | OPT_SET | OPT_NOSAVE, 0, o_pcbios},
    {"prompt", "pr", B, CAN, 0, o_prompt},
    {"readonly", "ro", B, CAN, 0, o_readonly},
    {"remap", "remap", B, CAN, 0, o_remap},
    {"report", "re", N, CAN, 0, reinterpret_cast<char *>(o_report)},
    {"ruler", "ru", B, CAN, 0, o_ruler},
    {"safer", "mostlyharmless", B, CAN | OPT_UNSAFE, 0, o_safer},
    {"scroll", "sc", N, CAN, 0, reinterpret_cast<char *>(o_scroll)},
    {"sections", "sect", S, CAN, O_SECTIONS_SIZE, o_sections},
    {"shell", "sh", S, CAN | OPT_UNSAFE, O_SHELL_SIZE, o_shell},
    {"showmatch", "sm", B, CAN, 0, o_showmatch},
    {"showmode", "smd", B, CAN, 0, o_smd},
    {"shiftwidth", "sw", N, CAN, 0, reinterpret_cast<char *>(o_shiftwidth)},
    {"sidescroll", "ss", N, CAN, 0, reinterpret_cast<char *>(o_sidescroll)},
    {"sync", "sy", B, CAN, 0, o_sync},
    {"tabstop", "ts", N, CAN | OPT_REDRAW, 0, reinterpret_cast<char *>(o_tabstop)},
    {"taglength", "tl", N, CAN, 0, reinterpret_cast<char *>(o_taglength)},
    {"tags", "tag", S, CAN, O_TAGS_SIZE, o_tags},
    {"tagstack", "tgs", B, CAN, 0, o_tagstack},
    {"term", "te", S, OPT_SET, O_TERM_SIZE, o_term},
    {"terse", "tr", B, CAN, 0, o_terse},
    {"timeout", "to", B, CAN, 0, reinterpret_cast<char *>(o_keytime)},
    {"warn", "wa", B, CAN, 0, o_warn},
    {"window", "wi", N, CAN | OPT_REDRAW, 0, reinterpret_cast<char *>(o_window)},
    {"wrapmargin", "wm", N, CAN, 0, reinterpret_cast<char *>(o_wrapmargin)},
    {"wrapscan", "ws", B, CAN, 0, o_wrapscan},
    {"writeany", "wr", B, CAN, 0, o_writeany},
    {nullptr, nullptr, 0, 0, 0, nullptr},
};

// Checks at run time must read this copy and not opts[].flags, because OPT_SET is added and
// OPT_CANSET may be removed here.
std::uint8_t optflags[NOPTS + 1];

namespace {

// Bytes an option's variable holds: a string's storage, a number's value, minimum and maximum.
std::size_t variable_bytes(const OPTIONS &option) {
    if (option.type == OPT_STRING) {
        return static_cast<std::size_t>(option.size);
    }
    return option.type == OPT_NUMBER ? 3 : 1;
}

// Every option variable as the program starts. The variables' definitions are the one source of
// the defaults; optvar_reset copies these back. (Taken after the table in this file is built.)
struct DefaultsAtStart {
    std::vector<std::string> values;
    DefaultsAtStart() {
        for (int i = 0; i < NOPTS; i++) {
            values.emplace_back(opts[i].value, variable_bytes(opts[i]));
        }
    }
} defaults_at_start;

// Fills optflags during static initialisation, before main runs. It has to stand below opts, since
// objects of one source file are initialised in the order of their definitions.
struct FlagsAtStart {
    FlagsAtStart() { opts_reset(); }
} flags_at_start;

enum class Setting { on, off, toggle };

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// Covers ASCII and ignores the locale, so a byte from 0x80 up ends an option name.
bool is_alnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Index 0 is the value, 1 the lowest and 2 the highest allowed. They are read as unsigned, so 200
// does not turn negative where char is signed.
unsigned char *number_of(int index) {
    return reinterpret_cast<unsigned char *>(opts[index].value);
}

// Copies text into a string option when it fits; false otherwise.
bool store_string(int index, const char *text) {
    // The size counts the terminator: a size of 10 takes 9 characters. Text that does not fit
    // leaves the old value in place.
    if (std::strlen(text) >= static_cast<size_t>(opts[index].size)) {
        return false;
    }
    std::strcpy(opts[index].value, text);
    return true;
}

// The mark is made even when the new value equals the old one, so an option set to its default is
// listed and can be saved.
void changed(int index) {
    optflags[index] |= OPT_SET;
    if (optflags[index] & OPT_REDRAW) {
        redraw(0, false);
    }
}

// The value after "=", up to the next blank outside double quotes, unquoted and unescaped in
// place; *text moves past it and its ending blank.
char *take_value(char **text) {
    char *from = *text;
    char *to = from;
    bool quoted = false;
    while (*from != '\0' && (quoted || !is_blank(*from))) {
        if (*from == '"') {
            quoted = !quoted;
            from++;
            continue;
        }
        if (from[0] == '\\' && from[1] != '\0' && !is_alnum(from[1])) {
            from++;
        }
        *to++ = *from++;
    }
    // The start is saved before *text moves, and *text moves before the NUL is written. When
    // nothing was removed, to equals from, and an early NUL would replace the ending blank and
    // make the rest of the assignments look absent.
    char *value = *text;
    *text = *from != '\0' ? from + 1 : from;
    *to = '\0';
    return value;
}

bool is_choice(int index, const char *value) {
    const char *const *choice = opts[index].choices;
    if (choice == nullptr) {
        return true;
    }
    for (; *choice != nullptr; choice++) {
        if (std::strcmp(*choice, value) == 0) {
            return true;
        }
    }
    return false;
}

// "option "enc" must have the value "utf-8" or "cp1252""
void refuse_choice(int index, const char *name) {
    std::string values;
    for (const char *const *choice = opts[index].choices; *choice != nullptr; choice++) {
        if (!values.empty()) {
            values += choice[1] != nullptr ? ", " : " or ";
        }
        values += std::string("\"") + *choice + "\"";
    }
    msg("option \"%s\" must have the value %s", name, values.c_str());
}

void assign_value(int index, const char *name, const char *value) {
    switch (opts[index].type) {
    case OPT_BOOLEAN:
        msg("option \"[no]%s\" is boolean", name);
        return;
    case OPT_NUMBER: {
        long number = std::atol(value);
        unsigned char *storage = number_of(index);
        if (number == 0 && value[0] != '0') {
            msg("option \"%s\" must have a numeric value", name);
        } else if (number < storage[1] || number > storage[2]) {
            msg("option \"%s\" must have a value between %d and %d", name, storage[1], storage[2]);
        } else {
            storage[0] = static_cast<unsigned char>(number);
            changed(index);
        }
        return;
    }
    default:
        if (!is_choice(index, value)) {
            refuse_choice(index, name);
            return;
        }
        if (!store_string(index, value)) {
            msg("option \"%s\" is too long: at most %d characters", name, opts[index].size - 1);
            return;
        }
        changed(index);
        return;
    }
}

void assign_boolean(int index, const char *name, Setting setting) {
    if (opts[index].type != OPT_BOOLEAN) {
        msg("option \"%s\" must be given a value", name);
        return;
    }
    char *storage = opts[index].value;
    // Any nonzero byte counts as on. With keytime at 5, toggling timeout stores 0, and toggling it
    // again stores 1, not 5.
    bool on = setting == Setting::on || (setting == Setting::toggle && storage[0] == 0);
    // timeout shares the byte of keytime: off is a keytime of 0, on a keytime of 1.
    storage[0] = on ? 1 : 0;
    changed(index);
}

bool may_change(int index, const char *name) {
    // safer carries OPT_UNSAFE itself, so once it is on, this test also refuses to turn it off.
    if ((optflags[index] & OPT_UNSAFE) && o_safer[0]) {
        msg("option \"%s\" is unsafe", name);
        return false;
    }
    if (!(optflags[index] & OPT_CANSET)) {
        msg("option \"%s\" can't be altered", name);
        return false;
    }
    // With lines in the buffer it is too late for such an option; start_up runs EXINIT and
    // finch.rc before blkinit for this reason.
    if ((optflags[index] & OPT_RCONLY) && nlines > 0) {
        msg("option \"%s\" can only be set in a %s file", name, "finch.rc");
        return false;
    }
    return true;
}

// Carries out one assignment starting at *text; *text moves past it.
void assign(char **text) {
    char *name = *text;
    char *end = name;
    // The name is cut out of the text in place. When it does not end in "=", the one character
    // behind it is dropped as a separator, whatever it is.
    while (is_alnum(*end)) {
        end++;
    }
    char *value = nullptr;
    if (*end == '=') {
        *end = '\0';
        *text = end + 1;
        value = take_value(text);
    } else {
        *text = *end != '\0' ? end + 1 : end;
        *end = '\0';
    }
    Setting setting = Setting::on;
    // Prefixes count only without a value. novice is exempt because its own name begins with "no";
    // "nonovice" still loses its prefix and turns it off.
    if (value == nullptr && std::strcmp(name, "novice") != 0) {
        if (std::strncmp(name, "no", 2) == 0) {
            name += 2;
            setting = Setting::off;
        } else if (std::strncmp(name, "neg", 3) == 0) {
            name += 3;
            setting = Setting::toggle;
        }
    }
    int index = findopt(name);
    if (index < 0) {
        // Before a file is open, as during EXINIT and finch.rc, an unknown name is skipped
        // silently and the assignments after it still run.
        if (tmpfd >= 0) {
            msg("invalid option name \"%s\"", name);
        }
        return;
    }
    if (!may_change(index, name)) {
        return;
    }
    // An empty value is not null: tags= stores an empty string, and report= is refused as not
    // numeric.
    if (value != nullptr) {
        assign_value(index, name, value);
    } else {
        assign_boolean(index, name, setting);
    }
}

struct Entry {
    std::string text;  // what is shown
    int width;         // its width for the layout
};

Entry describe(int index) {
    const OPTIONS &option = opts[index];
    int length = static_cast<int>(std::strlen(option.name));
    switch (option.type) {
    case OPT_BOOLEAN:
        if (option.value[0] == 0) {
            return {std::string("no") + option.name, length + 2};
        }
        return {option.name, length};
    case OPT_NUMBER: {
        char text[40];
        // A byte has at most three digits, so padding to three makes the part after the name 4
        // characters wide in every case.
        std::snprintf(text, sizeof text, "%s=%-3d", option.name, number_of(index)[0]);
        return {text, length + 4};
    }
    default: {
        std::string value = option.value;
        int value_length = static_cast<int>(value.size());
        // A value of 17 characters is shown whole; one of 18 becomes 14 plus "...", 17 again. With
        // "=" and two quotes that is the 20 used as the limit in the width below.
        if (value_length > 17) {
            value = value.substr(0, 14) + "...";
        }
        return {std::string(option.name) + "=\"" + value + "\"",
                length + std::min(value_length + 3, 20)};
    }
    }
}

// Widths of the columns when entries are laid out in that many columns, column by column.
std::vector<int> column_widths(const std::vector<Entry> &entries, int columns) {
    int n = static_cast<int>(entries.size());
    // Rounded up: 7 entries in 3 columns make (7 + 2) / 3 = 3 rows, with entries 0-2, 3-5 and 6 in
    // the columns. Some counts leave a last column empty with width 0, as 6 entries in 4 columns
    // do. columns must be at least 1.
    int rows = (n + columns - 1) / columns;
    std::vector<int> widths(static_cast<size_t>(columns), 0);
    for (int i = 0; i < n; i++) {
        int &width = widths[static_cast<size_t>(i / rows)];
        width = std::max(width, entries[static_cast<size_t>(i)].width);
    }
    return widths;
}

int total_width(const std::vector<int> &widths) {
    int total = 0;
    for (int width : widths) {
        total += width;
    }
    // Two blanks separate neighbouring columns: widths 10, 12 and 8 give 30 + 4 = 34.
    return total + 2 * (static_cast<int>(widths.size()) - 1);
}

void write_all(int fd, const std::string &text) {
    tty_write(fd, text.data(), text.size());
}

}  // namespace

// The match is exact and case-sensitive, on the full name or the abbreviation, and "no" or "neg"
// must already be removed. initopts uses the result as an index without a check, so the names it
// asks for must stay in the table.
int findopt(const char *name) {
    for (int i = 0; opts[i].name != nullptr; i++) {
        if (std::strcmp(opts[i].name, name) == 0 || std::strcmp(opts[i].abbr, name) == 0) {
            return i;
        }
    }
    return -1;
}

void optvar_reset() {
    for (int i = 0; i < NOPTS; i++) {
        const std::string &value = defaults_at_start.values[static_cast<std::size_t>(i)];
        std::memcpy(opts[i].value, value.data(), value.size());
    }
}

// Restores the flags, which drops every OPT_SET mark made since, but leaves the values as they
// are.
void opts_reset() {
    for (int i = 0; i <= NOPTS; i++) {
        optflags[i] = opts[i].flags;
    }
}

namespace {
bool is_utf8_codeset(const char *locale) {
    const char *dot = std::strchr(locale, '.');
    if (dot == nullptr) {
        return false;
    }
    std::string codeset(dot + 1, std::strcspn(dot + 1, "@"));
    for (char &c : codeset) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return codeset == "utf-8" || codeset == "utf8";
}
}  // namespace

const char *locale_encoding() {
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char *locale = std::getenv(variable);
        if (locale != nullptr && *locale != '\0') {
            return is_utf8_codeset(locale) ? "utf-8" : "cp1252";
        }
    }
    return "cp1252";
}

void initopts() {
    store_string(findopt("encoding"), locale_encoding());
    bool cut = false;
    if (const char *shell = editor_shell().getenv("SHELL", &cut)) {
        store_string(findopt("shell"), shell);
    }
    size_t length = std::min(std::strlen(termtype), sizeof o_term - 1);
    std::memcpy(o_term, termtype, length);
    o_term[length] = '\0';
    // Only the character window draws the "pcbios" way; elsewhere that type is driven through
    // its strings.
    o_pcbios[0] = std::strcmp(termtype, "pcbios") == 0 && pcwin_exists() ? 1 : 0;
    for (const char *variable : {"TMPDIR", "TMP", "TEMP"}) {
        const char *folder = editor_shell().getenv(variable, &cut);
        if (folder == nullptr || *folder == '\0') {
            continue;
        }
        if (!cut && store_string(findopt("directory"), folder)) {
            break;
        }
        // Said aloud, so the text does not go to a shared folder the user did not choose unseen.
        msg("%s is too long for the directory option: at most %d characters", variable,
            O_DIRECTORY_SIZE - 1);
    }
    editor_shell().load_settings();  // its ControlZ value replaces the option's default
    o_lines[0] = static_cast<unsigned char>(std::clamp<int>(LINES, o_lines[1], o_lines[2]));
    o_columns[0] = static_cast<unsigned char>(std::clamp<int>(COLS, o_columns[1], o_columns[2]));
    o_scroll[0] = static_cast<unsigned char>(std::max(LINES / 2 - 1, 1));
    if (o_window[0] == 0) {
        o_window[2] = static_cast<unsigned char>(LINES);
        o_nearscroll[0] = static_cast<unsigned char>(LINES);
    }
    if (o_pcbios[0] || VB == nullptr || *VB == '\0') {
        optflags[findopt("flash")] &= static_cast<std::uint8_t>(~OPT_CANSET);
        o_flash[0] = 0;
    }
}

void setopts(char *assignments) {
    // The highest window is one less than the lines value on entry: 25 lines allow 24. A lines= in
    // this same text affects the limit from the next call on.
    o_window[2] = static_cast<unsigned char>(o_lines[0] - 1);
    char *text = assignments;
    for (;;) {
        while (is_blank(*text)) {
            text++;
        }
        if (*text == '\0') {
            break;
        }
        // Each call uses up at least one character, even a stray mark that is no name, so the loop
        // ends.
        assign(&text);
    }
    // Applied after the whole text, so report=5 given together with novice still ends as 1. The
    // bytes are written directly, without OPT_SET, so this does not cause the three to be saved.
    if (o_novice[0]) {
        o_report[0] = 1;
        o_smd[0] = 1;
        o_magic[0] = 0;
    }
    if (o_readonly[0]) {
        viflags |= FILE_READONLY;
    }
    LINES = o_lines[0];
    COLS = o_columns[0];
    win_set_char_size(COLS, LINES);
}

void dumpopts(bool all) {
    std::vector<Entry> entries;
    for (int i = 0; opts[i].name != nullptr; i++) {
        // Options whose table entry carries OPT_SET, such as lines and term, are listed even if
        // nobody has set them.
        if (all || (optflags[i] & OPT_SET)) {
            entries.push_back(describe(i));
        }
    }
    int n = static_cast<int>(entries.size());
    if (n == 0) {
        return;
    }
    int columns = std::min(n, 5);
    // Columns are taken away until the total is at most COLS - 2, 78 on a screen of 80. A single
    // column is accepted at any width.
    while (columns > 1 && total_width(column_widths(entries, columns)) >= COLS - 1) {
        columns--;
    }
    std::vector<int> widths = column_widths(entries, columns);
    int rows = (n + columns - 1) / columns;
    for (int row = 0; row < rows; row++) {
        std::string line;
        for (int column = 0; column < columns; column++) {
            // Entries run down the columns. With 7 entries in 3 columns, row 0 shows 0, 3 and 6;
            // row 1 shows 1 and 4 and stops at 7.
            int index = column * rows + row;
            if (index >= n) {
                break;
            }
            const Entry &entry = entries[static_cast<size_t>(index)];
            line += entry.text;
            // The last entry of a row gets no padding, also when the column to its right has no
            // entry in this row.
            bool last = column == columns - 1 || index + rows >= n;
            if (!last) {
                line.append(static_cast<size_t>(
                                std::max(widths[static_cast<size_t>(column)] + 2 - entry.width, 1)),
                            ' ');
            }
        }
        qaddstr(line.c_str());
        faddch('\n');
        exrefresh();
    }
}

namespace {

bool saved(int index) {
    std::uint8_t flags = optflags[index];
    // OPT_CANSET is required because a line for an option that can't be altered would be refused
    // when read back.
    return (flags & OPT_SET) && (flags & OPT_CANSET) && !(flags & OPT_NOSAVE);
}

// A boolean that shares its byte with a saved number (timeout with keytime) is left to the
// number, which holds both; written after it, it would undo the number's value.
bool held_by_saved_number(int index) {
    // With keytime=2 saved, a line "set timeout" after it would make the shared byte 1. If keytime
    // is not to be saved, timeout is written itself.
    for (int i = 0; opts[i].name != nullptr; i++) {
        if (i != index && opts[i].type == OPT_NUMBER && opts[i].value == opts[index].value &&
            saved(i)) {
            return true;
        }
    }
    return false;
}

// A string value as the start-up file reader gives it back: "|" behind a ^V so it does not
// end the command, a quote or backslash behind a backslash so the value reader keeps it.
std::string quoted_value(const char *value) {
    // The outer quotes keep blanks inside the value. The value a|b"c is written as "a^V|b\"c",
    // where ^V is the single control character.
    std::string out = "\"";
    for (const char *p = value; *p != '\0'; p++) {
        if (*p == '|') {
            out += '\026';
        } else if (*p == '"' || *p == '\\') {
            out += '\\';
        }
        out += *p;
    }
    return out + "\"";
}

}  // namespace

void saveopts(int fd) {
    for (int i = 0; opts[i].name != nullptr; i++) {
        if (!saved(i)) {
            continue;
        }
        const OPTIONS &option = opts[i];
        char line[400];
        switch (option.type) {
        case OPT_BOOLEAN:
            if (held_by_saved_number(i)) {
                continue;
            }
            std::snprintf(line, sizeof line, "set %s%s\n", option.value[0] ? "" : "no",
                          option.name);
            write_all(fd, line);
            break;
        case OPT_NUMBER:
            // The padding leaves blanks at the end of short numbers; they are harmless on reading,
            // since a blank ends the value and setopts skips the rest.
            std::snprintf(line, sizeof line, "set %s=%-3d\n", option.name, number_of(i)[0]);
            write_all(fd, line);
            break;
        default:
            // Built as a std::string because quoting can double the length of a value; the fixed
            // line buffer serves booleans and numbers.
            write_all(fd,
                      std::string("set ") + option.name + "=" + quoted_value(option.value) + "\n");
            break;
        }
    }
}

}  // namespace quill
