#include "term/tio.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "buffer/blk.h"
#include "buffer/chars.h"
#include "buffer/misc.h"
#include "buffer/tmp.h"
#include "ex/lquill.h"
#include "ex/optvar.h"
#include "ex/shell.h"
#include "platform/cp1252.h"
#include "platform/keywait.h"
#include "platform/tty.h"
#include "platform/utf8.h"
#include "term/curses.h"
#include "term/pcwin.h"
#include "term/redraw.h"
#include "term/tinytcap.h"
#include "visual/cut.h"
#include "visual/digraph.h"

namespace quill {

int exwrote = 0;
// The context set_cursor_shape handled last; tio_reset puts it back to 0.
int oldcurs = 0;

namespace {

// A key map or an abbreviation.
struct KeyMap {
    KeyMap *next;          // the following entry
    std::uint16_t rawlen;  // length of raw
    std::uint16_t flags;   // key contexts it applies in, plus KC_AS_VISUAL
    const char *label;     // name shown in listings (not owned); may be null
    std::string raw;       // the raw key sequence (for an abbreviation, the word)
    std::string cooked;    // the expansion
};

constexpr int TYPEAHEAD = 1000;      // keys read and not yet handed out
constexpr int MAX_EXPANSIONS = 200;  // map expansions in a row before a key is handed out as is

char keybuf[TYPEAHEAD];
unsigned char keykind[TYPEAHEAD];  // per key: the KEY_SENT and KEY_FUNCTION bits of ttyread_kind
int read_index = 0;                // next key to hand out
int user_mark = 0;                 // keys from here on were typed, not produced by an expansion
int end_index = 0;                 // end of the keys read
bool ended_input = false;          // tio_key_ended_input
volatile std::sig_atomic_t in_wait = 0;  // tio_waiting_for_key

KeyMap *maps = nullptr;   // the map table, in the order of definition
KeyMap *abbrs = nullptr;  // the abbreviation table

constexpr int MSGSIZE = 80;
char pending[MSGSIZE];              // the last message formatted, cut to the last row's room
std::string pending_whole;          // the same message uncut, for a box or a line of its own
bool is_pending = false;            // it waits for the next key read
std::string accumulator;            // earlier messages of the same command, one per line
bool accumulating = false;          // accumulator holds messages to show with the pending one
std::vector<std::string> messages;  // every message since the last clear

// The four shown_ values form one key for show_mode: the label is skipped only while all of them
// still match. -1 stands for nothing drawn yet.
int shown_context = -1;           // context whose show-mode label was drawn last
std::int32_t shown_nlines = -1;   // nlines when it was drawn
std::int32_t shown_topline = -1;  // topline when it was drawn
int shown_leftcol = -1;           // leftcol when it was drawn
int learn_shown = 0;              // the recording buffer's name last written on the last row

// A message longer than the pending buffer keeps its first 79 characters.
void copy_cut(char (&to)[MSGSIZE], const char *from) {
    size_t whole = std::strlen(from);
    size_t length = std::min(whole, sizeof to - 1);
    while (length > 0 && length < whole && text_is_utf8() &&
           (static_cast<unsigned char>(from[length]) & 0xC0) == 0x80) {
        length--;  // a character is cut off whole
    }
    std::memcpy(to, from, length);
    to[length] = '\0';
}

bool is_alnum(int c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool inputting_context(int context) {
    // Tests by exclusion, so context 0 and any context without one of these bits count as
    // inputting.
    return (context & (KC_COMMAND | KC_REPLACE_ONE | KC_BUFFER | KC_MARK | KC_DEST_CHAR)) == 0;
}

void redraw_cursor(bool inputting) {
    redraw(cursor, inputting);
}

// Called when a read without a time limit brings nothing. It does not return, so callers of an
// untimed fill can rely on having a key unless the buffer was already full.
[[noreturn]] void end_of_input() {
    tmpabort(true);
    cutend();  // a named cut buffer would otherwise keep the temp file on disk
    move(LINES - 1, 0);
    clrtoeol();
    endwin();
    std::exit(exitcode);
}

void set_cursor_shape(int context) {
    if (!o_pcbios[0] && CQ == nullptr) {
        return;
    }
    if (context == oldcurs) {
        return;
    }
    auto send = [](const char *shape) { putmode(shape); };
    if (context == KC_COMMAND || context == KC_EXLINE) {
        if (o_pcbios[0]) {
            v_cs();
        } else {
            send(context == KC_COMMAND ? CV : CX);
        }
    } else if (context == KC_INPUT || context == KC_REPLACE) {
        if (o_pcbios[0]) {
            v_cb();
        } else {
            send(context == KC_INPUT ? CI : CR);
        }
    }
    oldcurs = context;
}

const char *mode_label(int context) {
    struct Label {
        int bit;
        const char *text;
    };
    // The first matching bit wins, so the order matters when a context has several. Each text is
    // seven characters wide, so a new label fully covers the one before it.
    static constexpr Label labels[] = {
        {KC_COMMAND, "Command"},     {KC_INPUT, " Input "},  {KC_REPLACE, "Replace"},
        {KC_REPLACE_ONE, "Replc 1"}, {KC_BUFFER, "Buffer "}, {KC_MARK, " Mark  "},
        {KC_DEST_CHAR, "Dest Ch"},
    };
    for (const Label &label : labels) {
        if (context & label.bit) {
            return label.text;
        }
    }
    return nullptr;
}

void show_mode(int context) {
    // This has to come before the comparison below, because bringing the screen up to date can
    // change topline and leftcol.
    redraw_cursor((context & KC_COMMAND) == 0);
    if (context == shown_context && nlines == shown_nlines && topline == shown_topline &&
        leftcol == shown_leftcol) {
        return;
    }
    shown_context = context;
    shown_nlines = nlines;
    shown_topline = topline;
    shown_leftcol = leftcol;
    if (const char *label = mode_label(context)) {
        move(LINES - 1, COLS - 10);
        standout();
        qaddstr(label);
        standend();
    }
}

void show_ruler(int context) {
    redraw_cursor(inputting_context(context));
    std::int32_t line = pos_line(cursor);
    // With no temp file, or with the cursor outside the text, there is no line to fetch, so the
    // ruler is left as it was.
    if (line < 1 || line > nlines || tmpfd < 0) {
        return;
    }
    pfetch(line);
    // idx2col counts columns from 0 and the ruler from 1.
    int column = idx2col(cursor, ptext, context & (KC_INPUT | KC_REPLACE)) + 1;
    char ruler[40];
    if (learn) {
        // The text is 7 + 1 + 4 = 12 characters from COLS-22, so it ends just before the mode
        // label at COLS-10. The recording buffer's name takes the place of the comma at COLS-15,
        // the same column show_learning uses. A column number above 9999 would run into the label.
        std::snprintf(ruler, sizeof ruler, "%7ld%c%-4d", static_cast<long>(line), learn, column);
    } else {
        std::snprintf(ruler, sizeof ruler, "%7ld,%-4d", static_cast<long>(line), column);
    }
    move(LINES - 1, COLS - 22);
    qaddstr(ruler);
}

// The name of the buffer being recorded into at column COLS-15 of the last row; the blank that
// replaces it is written once, so a key read without recording sends nothing here.
void show_learning() {
    if (learn == 0 && learn_shown == 0) {
        return;
    }
    move(LINES - 1, COLS - 15);
    addch(learn ? learn : ' ');
    learn_shown = learn;
}

// Reads more keys to the end of the type-ahead buffer; returns how many came.
// The keys from read_index to end_index were waited on and nothing more came: a later step
// takes them as complete rather than wait again (-1: none).
int waited_out_read = -1, waited_out_end = -1;

int fill(int context, int timeout) {
    set_cursor_shape(context);
    bool visual = (context & KC_VISUAL_CONTEXTS) != 0;
    if (o_smd[0] && visual) {
        show_mode(context);
    }
    if (context & (KC_COMMAND | KC_INPUT | KC_REPLACE)) {
        if (o_ruler[0]) {
            show_ruler(context);
        } else {
            show_learning();
        }
    }
    editor_shell().set_mode(context);
    if (visual) {
        redraw_cursor(inputting_context(context));
    }
    wrefresh();
    int room = TYPEAHEAD - end_index;
    if (room <= 0) {
        return 0;
    }
    in_wait = 1;
    int got = ttyread(keybuf + end_index, room, timeout);
    in_wait = 0;
    if (got <= 0) {
        if (timeout <= 0 && !ttyread_wait_ended()) {
            end_of_input();
        }
        return 0;
    }
    std::memset(keykind + end_index, ttyread_kind(), static_cast<size_t>(got));
    end_index += got;
    waited_out_read = waited_out_end = -1;
    return got;
}

bool keys_equal(const char *keys, const std::string &text, int length) {
    return std::memcmp(keys, text.data(), static_cast<size_t>(length)) == 0;
}

// Counts the maps that match the keys at the read index: 1 for each full match, 2 for each
// partial one; best becomes the longest full match (the first of equal length).
// Keys the windows sent are never part of a map: only the typed ones from the read index count,
// and when a sent key follows them no more typed keys can complete a map.
int count_matches(int context, KeyMap **best) {
    int count = 0;
    int buffered = 0;
    while (read_index + buffered < end_index && !(keykind[read_index + buffered] & KEY_SENT)) {
        buffered++;
    }
    bool more_may_come = read_index + buffered == end_index;
    *best = nullptr;
    for (KeyMap *entry = maps; entry != nullptr; entry = entry->next) {
        if ((entry->flags & context) == 0 || buffered == 0) {
            continue;
        }
        if (buffered < entry->rawlen) {
            if (!more_may_come) {
                continue;
            }
            if (keys_equal(keybuf + read_index, entry->raw, buffered)) {
                count += 2;
            }
        } else if (keys_equal(keybuf + read_index, entry->raw, entry->rawlen)) {
            count++;
            if (*best == nullptr || entry->rawlen > (*best)->rawlen) {
                *best = entry;
            }
        }
    }
    return count;
}

// The expansion of execmap; false when it does not fit.
bool expand(int rawlen, const char *cooked, bool as_visual) {
    int cooked_length = static_cast<int>(std::strlen(cooked));
    int length = as_visual ? cooked_length * 2 : cooked_length;
    rawlen = std::min(rawlen, end_index - read_index);
    if ((end_index - read_index) + length - rawlen > TYPEAHEAD) {
        return false;
    }
    int tail = read_index + rawlen;
    std::memmove(keybuf + length, keybuf + tail, static_cast<size_t>(end_index - tail));
    std::memmove(keykind + length, keykind + tail, static_cast<size_t>(end_index - tail));
    std::memset(keykind, 0, static_cast<size_t>(length));
    int shift = length - rawlen - read_index;
    user_mark = std::max(user_mark, tail) + shift;
    end_index += shift;
    read_index = 0;
    char *out = keybuf;
    for (int i = 0; i < cooked_length; i++) {
        if (as_visual) {
            *out++ = 15;
        }
        *out++ = cooked[i];
    }
    return true;
}

// Reads more keys for a map that is not yet decided. A terminal sends a key that starts with
// Escape (the cursor and function keys) in one burst, so the wait for its rest is the terminal's
// short one (ESCDELAY); keytime is the wait for the rest of the user's maps.
int fill_for_map(int context) {
    int got = 0;
    if (keybuf[read_index] == '\033') {
        ttyread_next_wait_ms(std::max(desktop_key_wait_ms(), 1));
        got = fill(context, 1);
    } else {
        got = fill(context, o_keytime[0]);
    }
    if (got == 0) {
        waited_out_read = read_index;
        waited_out_end = end_index;
    }
    return got;
}

void apply_maps(int context) {
    for (int expansions = 0; expansions < MAX_EXPANSIONS; expansions++) {
        KeyMap *best = nullptr;
        int count = count_matches(context, &best);
        while (count > 1) {
            if (fill_for_map(context) == 0) {
                break;
            }
            count = count_matches(context, &best);
        }
        if (count != 1) {
            return;
        }
        bool as_visual =
            (best->flags & KC_AS_VISUAL) != 0 && (context & (KC_INPUT | KC_REPLACE)) != 0;
        if (!expand(best->rawlen, best->cooked.c_str(), as_visual) || !o_remap[0]) {
            return;
        }
    }
}

// Whether the key at the read index is a word character (in UTF-8 text of any script).
bool word_key() {
    int c = static_cast<unsigned char>(keybuf[read_index]);
    if (c < 0x80 || !text_is_utf8()) {
        return is_alnum(c);
    }
    return char_is_word(utf8_decode(keybuf + read_index, keybuf + end_index, nullptr));
}

// Whether the character that ends at text[end] (exclusive) is a word character.
bool word_before(const char *text, int end) {
    if (!text_is_utf8() || static_cast<unsigned char>(text[end - 1]) < 0x80) {
        return is_alnum(static_cast<unsigned char>(text[end - 1]));
    }
    return char_is_word(text_char(text, char_prev(text, end), nullptr));
}

// An abbreviation applies in the contexts it was made for (":ab" input and replace mode, ":ab!"
// the command line too), and never before a key the windows sent.
void expand_abbreviation(int context, const char *text, int length) {
    int c = static_cast<unsigned char>(keybuf[read_index]);
    if (word_key() || c == 22 || c == 8 || (keykind[read_index] & KEY_SENT)) {
        return;
    }
    for (KeyMap *entry = abbrs; entry != nullptr; entry = entry->next) {
        if ((entry->flags & context) == 0) {
            continue;
        }
        int word = entry->rawlen;
        if (word == 0 || word > length || !keys_equal(text + length - word, entry->raw, word)) {
            continue;
        }
        if (word != length && word_before(text, length - word)) {
            continue;
        }
        if (!expand(0, entry->cooked.c_str(), false)) {
            return;
        }
        // One backspace erases one character of the word.
        int characters = chars_between(entry->raw.c_str(), 0, word);
        for (int left = characters; left > 0; left -= 15) {
            char backspaces[16] = {};
            std::memset(backspaces, '\b', static_cast<size_t>(std::min(left, 15)));
            expand(0, backspaces, false);
        }
        return;
    }
}

// Returns the link that points at the entry rather than the entry, so that mapkey can unlink it
// without searching for its predecessor. Null means not found.
KeyMap **find_entry(KeyMap **table, const char *raw, int contexts, bool abbreviation) {
    for (KeyMap **link = table; *link != nullptr; link = &(*link)->next) {
        KeyMap *entry = *link;
        bool same = entry->raw == raw || (abbreviation && entry->cooked == raw);
        // Only the low four bits of the contexts are compared, and one bit in common is enough.
        if (same && (entry->flags & contexts & 0xF) != 0) {
            return link;
        }
    }
    return nullptr;
}

void free_table(KeyMap **table) {
    while (*table != nullptr) {
        KeyMap *entry = *table;
        *table = entry->next;
        delete entry;
    }
}

// The Escape handed to an open input that the windows asked to end.
int input_ending_escape() {
    ended_input = true;
    learnkey(27);
    return 27;
}

// A cursor or function key that no map took means nothing in input mode and on the command line:
// it is dropped ("#" and its code) rather than typed. True when one was dropped.
bool drop_unmapped_function_key(int context) {
    if (!(context & (KC_INPUT | KC_REPLACE | KC_EXLINE)) || keybuf[read_index] != '#' ||
        !(keykind[read_index] & KEY_FUNCTION)) {
        return false;
    }
    read_index++;
    if (read_index < end_index && (keykind[read_index] & KEY_FUNCTION)) {
        read_index++;
    }
    return true;
}

// The key strings of the terminal description that begin with Escape; null entries are skipped.
template <typename Visit>
void for_each_escape_key(Visit visit) {
    for (const char *key : {KU, KD, KL, KR, PU, PD, HM, EN, KI, kDel}) {
        if (key != nullptr && key[0] == '\033') {
            visit(key);
        }
    }
    for (const char *key : FKEY) {
        if (key != nullptr && key[0] == '\033') {
            visit(key);
        }
    }
}

constexpr int KEY_SEQUENCE_MAX = 16;  // the longest control sequence taken for one key

// The bytes of a key's control sequence in the form terminals send for keys the description may
// not name (F11 "\e[23~", the modified forms "\e[1;5A" and "\e[15;2~"): CSI, at least one
// parameter byte (digits and ";") and a final byte. 0 when the keys are no such sequence, -1 when
// they may start one.
int control_sequence_length(const unsigned char *keys, int count) {
    if (count < 2) {
        return -1;
    }
    if (keys[1] != '[') {
        return 0;
    }
    int i = 2;
    while (i < count && i < KEY_SEQUENCE_MAX && (std::isdigit(keys[i]) != 0 || keys[i] == ';')) {
        i++;
    }
    if (i >= KEY_SEQUENCE_MAX) {
        return 0;
    }
    if (i == count) {
        return -1;
    }
    return i > 2 && keys[i] >= 0x40 && keys[i] <= 0x7E ? i + 1 : 0;
}

// The length of the key a terminal sent at the read index, where its description's keys begin
// with Escape: the longest of its key strings there, else a control sequence. 0 when none is
// there; -1 when the keys so far may be the start of a longer one and more may come (complete
// false).
int terminal_key_length(bool complete) {
    if (keybuf[read_index] != '\033' || keykind[read_index] != 0) {
        return 0;
    }
    int count = end_index - read_index;
    int longest = 0;
    bool described = false;
    bool may_grow = false;
    for_each_escape_key([&](const char *key) {
        described = true;
        int length = static_cast<int>(std::strlen(key));
        int shared = std::min(length, count);
        if (std::memcmp(keybuf + read_index, key, static_cast<size_t>(shared)) == 0) {
            longest = length <= count ? std::max(longest, length) : longest;
            may_grow = may_grow || length > count;
        }
    });
    if (!described) {
        return 0;
    }
    int sequence =
        control_sequence_length(reinterpret_cast<unsigned char *>(keybuf) + read_index, count);
    if (!complete && (may_grow || sequence < 0)) {
        return -1;
    }
    return std::max(longest, sequence);
}

// A cursor or function key the terminal sent as an Escape sequence that no map took is one key:
// in input mode and on the command line it means nothing and is dropped; elsewhere it becomes a
// single Escape, which beeps in command mode and cancels a command waiting for its argument.
// The rest of a sequence is waited for as long as the terminal's short wait (ESCDELAY); a lone
// Escape stays Escape. True when one was dropped.
bool drop_unmapped_terminal_key(int context) {
    if (context == 0) {
        return false;
    }
    // A lone Escape the maps already waited on is not waited on again.
    int length = terminal_key_length(waited_out_read == read_index && waited_out_end == end_index);
    while (length < 0) {
        length = terminal_key_length(fill_for_map(context) == 0);
    }
    if (length <= 1) {
        return false;
    }
    if (context & (KC_INPUT | KC_REPLACE | KC_EXLINE)) {
        read_index += length;
        return true;
    }
    read_index += length - 1;
    keybuf[read_index] = '\033';
    return false;
}

std::string printable_copy(const std::string &text) {
    // printable writes into the shared tmpblk, so its result is copied before the next call
    // overwrites it.
    return printable(text.c_str());
}

void pad_to(std::string &line, size_t from, size_t width) {
    size_t used = line.size() - from;
    // At least one blank is added even when the field is full: with width 9, a text of 4 gets 5
    // blanks and a text of 9 or more gets 1.
    line.append(used < width ? width - used : 1, ' ');
}

// The text of a map line: ^V before every character 1..32 and before "|".
std::string escaped(const std::string &text) {
    std::string out;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 1 && u <= 32) || c == '|') {
            out += '\026';
        }
        out += c;
    }
    return out;
}

void write_all(int fd, const std::string &text) {
    tty_write(fd, text.data(), text.size());
}

void save_map(int fd, const KeyMap *entry) {
    // A labelled map is saved only when its label begins with '#', and then the label is written
    // in place of the raw keys.
    if (entry->label != nullptr && entry->label[0] != '#') {
        return;
    }
    std::string key = entry->label != nullptr ? entry->label : escaped(entry->raw);
    if (entry->flags & KC_COMMAND) {
        write_all(fd, "map " + key + " " + escaped(entry->cooked) + "\n");
    }
    if (entry->flags & (KC_INPUT | KC_REPLACE)) {
        // The prefix is the one mapkey strips from an expansion to set KC_AS_VISUAL, so the flag
        // survives saving and reading back. One entry can produce both a map and a map! line.
        std::string visual = (entry->flags & KC_AS_VISUAL) ? "visual " : "";
        write_all(fd, "map! " + key + " " + visual + escaped(entry->cooked) + "\n");
    }
}

void save_abbreviation(int fd, const KeyMap *entry) {
    const char *command = nullptr;
    if (entry->flags & KC_EXLINE) {
        command = "abbr! ";
    } else if (entry->flags & (KC_INPUT | KC_REPLACE)) {
        command = "abbr ";
    } else {
        return;
    }
    write_all(fd, command + escaped(entry->raw) + " " + escaped(entry->cooked) + "\n");
}

}  // namespace

std::vector<std::string> &msg_history() {
    return messages;
}

void msg_history_clear() {
    messages.clear();
}

int getkey(int context) {
    return getabkey(context, "", 0);
}

int getabkey(int context, const char *text, int length) {
    ended_input = false;
    if (!o_optimize[0] && (context & KC_VISUAL_CONTEXTS)) {
        redraw_cursor(inputting_context(context));
    }
    flushmsg();
    for (;;) {
        if (read_index >= end_index) {
            read_index = user_mark = end_index = 0;
            if (!ttyread_wait_ended()) {
                fill(context, 0);
            }
            if (ttyread_take_wait_ended()) {
                return input_ending_escape();
            }
        }
        if (o_remap[0] || read_index >= user_mark) {
            apply_maps(context);
        }
        if (read_index < end_index && !drop_unmapped_function_key(context) &&
            !drop_unmapped_terminal_key(context)) {
            break;
        }
    }
    if (static_cast<unsigned char>(keybuf[read_index]) == ERASEKEY) {
        keybuf[read_index] = '\b';
    }
    learnkey(static_cast<unsigned char>(keybuf[read_index]));
    if (length > 0 && mode != MODE_EX) {
        expand_abbreviation(context, text, length);
    }
    return static_cast<signed char>(keybuf[read_index++]);
}

namespace {

constexpr int CTRL_C = 3;
constexpr unsigned LOOK_EVERY = 16;  // calls of interrupted() per look at the input
constexpr std::chrono::milliseconds LOOK_INTERVAL{20};  // the least time between two looks

int long_depth = 0;     // LongCommands alive
bool stopping = false;  // the running command was asked to stop
unsigned calls = 0;     // interrupted() calls since the outermost LongCommand began

// A Ctrl-C among the typed keys (those not made by a map): it and the keys before it go.
bool take_typed_interrupt() {
    while (end_index < TYPEAHEAD) {
        int got = ttyread_ready(keybuf + end_index, TYPEAHEAD - end_index);
        if (got <= 0) {
            break;
        }
        std::memset(keykind + end_index, ttyread_kind(), static_cast<size_t>(got));
        end_index += got;
    }
    for (int i = std::max(read_index, user_mark); i < end_index; i++) {
        if (keybuf[i] == CTRL_C && !(keykind[i] & KEY_SENT)) {
            read_index = i + 1;
            user_mark = std::max(user_mark, read_index);
            if (read_index >= end_index) {
                read_index = user_mark = end_index = 0;
            }
            return true;
        }
    }
    return false;
}

// The first call of a command looks at once; later ones every LOOK_EVERY calls, and not more
// often than LOOK_INTERVAL, so a fast loop spends little on it.
bool time_to_look() {
    static std::chrono::steady_clock::time_point last;
    unsigned call = calls++;
    if (call != 0 && call % LOOK_EVERY != 0) {
        return false;
    }
    auto now = std::chrono::steady_clock::now();
    if (call != 0 && now - last < LOOK_INTERVAL) {
        return false;
    }
    last = now;
    return true;
}

}  // namespace

LongCommand::LongCommand() {
    if (long_depth++ == 0) {
        stopping = false;
        calls = 0;
    }
    tty_long_command_begin();
}

LongCommand::~LongCommand() {
    tty_long_command_end();
    if (--long_depth == 0) {
        stopping = false;
    }
}

bool interrupted() {
    if (stopping) {
        return true;
    }
    bool look = time_to_look();
    if (tty_fatal_signal_pending() || (look && take_typed_interrupt())) {
        stopping = true;
        msg("Interrupted");
    }
    return stopping;
}

bool keys_are_utf8() {
    return text_is_utf8() || std::strcmp(o_encoding, "utf-8") == 0;
}

char32_t getkey_character(int first, int context) {
    auto lead = static_cast<unsigned char>(first);
    if (lead < 0x80) {
        return lead;
    }
    if (!keys_are_utf8()) {
        char32_t code = cp1252_to_unicode(lead);
        return code != 0 ? code : kUtf8InvalidByte | lead;
    }
    char bytes[4] = {static_cast<char>(lead)};
    int expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
    int n = 1;
    while (n < expected) {
        if (read_index >= end_index) {
            read_index = user_mark = end_index = 0;
            fill(context, 0);
        }
        if (read_index >= end_index || (keybuf[read_index] & 0xC0) != 0x80) {
            break;
        }
        learnkey(static_cast<unsigned char>(keybuf[read_index]));
        bytes[n++] = keybuf[read_index++];
    }
    int length = 0;
    char32_t code = utf8_decode(bytes, bytes + n, &length);
    return length == n ? code : kUtf8InvalidByte | lead;
}

bool tio_wait_for_key(int tenths) {
    if (read_index < end_index) {
        return true;
    }
    read_index = user_mark = end_index = 0;
    wrefresh();
    in_wait = 1;
    int got = ttyread(keybuf, TYPEAHEAD, tenths);
    in_wait = 0;
    end_index = std::max(got, 0);
    std::memset(keykind, ttyread_kind(), static_cast<size_t>(end_index));
    return got > 0;
}

bool tio_key_ended_input() {
    return ended_input;
}

bool tio_waiting_for_key() {
    return in_wait != 0;
}

bool tio_keys_waiting() {
    if (read_index < end_index) {
        return true;
    }
    if (batchmode || !tty_is_terminal(0)) {
        return false;
    }
    struct pollfd ready {
        0, POLLIN, 0
    };
    return poll(&ready, 1, 0) > 0;
}

void execmap(int rawlen, const char *cooked, bool as_visual) {
    if (cooked != nullptr) {
        // An expansion that does not fit is dropped without a message.
        expand(rawlen, cooked, as_visual);
    }
}

void mapkey(const char *raw, const char *cooked, int contexts, const char *label) {
    bool abbreviation = label != nullptr && std::strcmp(label, "abbr") == 0;
    KeyMap **table = abbreviation ? &abbrs : &maps;
    if (raw == nullptr || *raw == '\0') {
        return;
    }
    size_t rawlen = std::strlen(raw);
    KeyMap **found = find_entry(table, raw, contexts, abbreviation);
    // An empty expansion removes the entry; removing one that does not exist does nothing.
    if (cooked == nullptr || *cooked == '\0') {
        if (found != nullptr) {
            KeyMap *entry = *found;
            *found = entry->next;
            delete entry;
        }
        return;
    }
    if (!abbreviation && std::strncmp(cooked, "visual ", 7) == 0) {
        cooked += 7;
        contexts |= KC_AS_VISUAL;
    }
    // The raw keys must fit in the type-ahead buffer to be matched at all. The expansion is held
    // below half of it because running it as visual doubles it: 499 characters become 998 of 1000.
    if (rawlen >= TYPEAHEAD || std::strlen(cooked) >= TYPEAHEAD / 2) {
        msg("Map text too long");
        return;
    }
    // Only "visual " was given, with nothing after it.
    if (*cooked == '\0') {
        return;
    }
    int flags = contexts | ((contexts & KC_AS_VISUAL) ? KC_INPUT | KC_REPLACE | KC_POPUP : 0);
    KeyMap *entry = found != nullptr ? *found : nullptr;
    if (entry == nullptr) {
        // The label is stored as a pointer, so the caller's string must outlive the entry. New
        // entries go to the end, which keeps listings and saved files in order of definition.
        entry = new KeyMap{nullptr, static_cast<std::uint16_t>(rawlen), 0, label, raw, ""};
        KeyMap **tail = table;
        while (*tail != nullptr) {
            tail = &(*tail)->next;
        }
        *tail = entry;
    }
    entry->cooked = cooked;
    entry->flags = static_cast<std::uint16_t>(flags);
}

void dumpkey(int contexts, bool abbreviations) {
    for (KeyMap *entry = abbreviations ? abbrs : maps; entry != nullptr; entry = entry->next) {
        if ((entry->flags & contexts) == 0) {
            continue;
        }
        std::string line;
        if (!abbreviations) {
            line = entry->label != nullptr ? entry->label : "";
            pad_to(line, 0, 9);
        }
        size_t raw_start = line.size();
        line += printable_copy(entry->raw);
        pad_to(line, raw_start, 9);
        if ((entry->flags & KC_AS_VISUAL) && (contexts & (KC_INPUT | KC_REPLACE))) {
            line += "visual ";
        }
        line += printable_copy(entry->cooked);
        qaddstr(line.c_str());
        faddch('\n');
        exrefresh();
    }
}

void savemaps(int fd, bool abbreviations) {
    for (KeyMap *entry = abbreviations ? abbrs : maps; entry != nullptr; entry = entry->next) {
        if (abbreviations) {
            save_abbreviation(fd, entry);
        } else {
            save_map(fd, entry);
        }
    }
}

void free_maps_abbrs() {
    free_table(&maps);
    free_table(&abbrs);
}

char *printable(const char *text) {
    char *out = tmpblk.c;
    char *end = tmpblk.c + BLKSIZE - 1;
    // Each step may write two characters, so the loop stops while both still fit before the byte
    // kept for the terminator; longer text is cut. Flipping bit 0x40 turns 1 into 'A' and 127 into
    // '?'. The result lasts until tmpblk is next used.
    for (const char *p = text; *p != '\0' && out + 2 <= end; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < 32 || c == 127) {
            *out++ = '^';
            *out++ = static_cast<char>(c ^ 0x40);
        } else {
            *out++ = static_cast<char>(c);
        }
    }
    *out = '\0';
    return tmpblk.c;
}

namespace {

// The line being read by vgets, with what it shows on the bottom row.
struct LineEditor {
    char *buffer;                      // the caller's buffer
    int size;                          // its room, terminator included
    int count = 0;                     // characters stored
    int column = 0;                    // screen column after the shown text
    int start_column = 0;              // the column after the prompt
    std::vector<unsigned char> width;  // screen width of each stored character
    char32_t erased = 0;               // the character erased last (for digraphs), 0 when none

    // In batch nothing is shown: the script is not echoed.
    void show(int c) const {
        if (!batchmode) {
            addch(c);
        }
    }
    void show_text(const char *text) const {
        for (const char *p = text; *p != '\0'; p++) {
            show(static_cast<unsigned char>(*p));
        }
    }
    void clear_rest() const {
        if (!batchmode) {
            clrtoeol();
        }
    }

    // The start of the last stored character: in UTF-8 text the whole sequence it ends.
    int last_start() const { return text_is_utf8() ? utf8_start_before(buffer, count) : count - 1; }

    void erase_last() {
        int start = last_start();
        erased = count - start == 1 ? digraph_key(static_cast<unsigned char>(buffer[start]))
                                    : utf8_decode(buffer + start, buffer + count, nullptr);
        while (count > start) {
            count--;
            for (int i = 0; i < width[count]; i++) {
                show('\b');
            }
            column -= width[count];
        }
    }

    void erase_word() {
        // Trailing blanks go first, then the word before them: "set ab " becomes "set ".
        while (count > 0 && (buffer[count - 1] == ' ' || buffer[count - 1] == '\t')) {
            erase_last();
        }
        while (count > 0 && buffer[count - 1] != ' ' && buffer[count - 1] != '\t') {
            erase_last();
        }
    }

    void erase_all() {
        while (count > 0) {
            count--;
            for (int i = 0; i < width[count]; i++) {
                // Unlike erase_last this blanks every column as it steps back, and it does not set
                // erased, so no digraph can follow from it.
                show_text("\b \b");
            }
        }
        column = start_column;
    }

    void store(int key, bool quoted) {
        if (count >= size - 1) {
            beep();
            return;
        }
        int w = 1;
        if (key == '\t' && !quoted) {
            int tabstop = o_tabstop[0] > 0 ? o_tabstop[0] : 8;
            w = tabstop - column % tabstop;
            for (int i = 0; i < w; i++) {
                show(' ');
            }
        } else if (key < 32) {
            show('^');
            show(key + 64);
            w = 2;
        } else if (key == 127) {
            show_text("^?");
            w = 2;
        } else {
            show(key);
        }
        buffer[count] = static_cast<char>(key);
        width[count] = static_cast<unsigned char>(w);
        count++;
        column += w;
        if (text_is_utf8() && (key & 0xC0) == 0x80) {
            settle_width();
        }
    }

    void store_utf8(char32_t code) {
        char bytes[4];
        int size = code != 0 ? utf8_encode(code, bytes) : 0;
        for (int i = 0; i < size; i++) {
            store(static_cast<unsigned char>(bytes[i]), false);
        }
    }

    // A continuation byte that completes a UTF-8 sequence: the sequence takes the cells of its
    // character, all on its first byte.
    void settle_width() {
        int start = last_start();
        if (start == count - 1) {
            return;
        }
        int cells = char_cells(utf8_decode(buffer + start, buffer + count, nullptr));
        for (int i = start; i < count; i++) {
            column -= width[i];
            width[i] = 0;
        }
        width[start] = static_cast<unsigned char>(cells);
        column += cells;
    }
};

void paste_unnamed() {
    static char text[BLKSIZE + 1];
    int length = cb2str(0, text, BLKSIZE);
    if (length > 0 && length < BLKSIZE) {
        text[length] = '\0';
        // The text is put in front of the unread keys, so vgets reads it as if typed and a newline
        // in it ends the line. A buffer of BLKSIZE bytes or more is not pasted.
        execmap(0, text, false);
    }
}

}  // namespace

int vgets(char prompt, char *buffer, int size) {
    if (size < 1) {
        return -1;
    }
    LineEditor line{buffer, size, 0, 0, 0, {}, 0};
    line.width.assign(static_cast<size_t>(size), 0);
    move(LINES - 1, 0);
    if (prompt != 0 && !batchmode) {
        line.show(static_cast<unsigned char>(prompt));
        line.column = line.start_column = 1;
    }
    line.clear_rest();
    wrefresh();
    bool quoted = false;
    bool skip_marker = false;
    for (;;) {
        int key = (quoted || mode == MODE_EX) ? getkey(0) : getabkey(KC_EXLINE, buffer, line.count);
        key &= 0xFF;
        if (skip_marker || (key == 15 && !quoted)) {
            key = getkey(quoted ? 0 : KC_EXLINE) & 0xFF;
            skip_marker = key == 22;
        }
        if (o_digraph[0] && line.erased != 0 && key != '\b' && (key < 0x80 || !keys_are_utf8())) {
            char32_t made = digraph(line.erased, digraph_key(static_cast<unsigned char>(key)));
            line.erased = 0;
            char bytes[4];
            int size = text_store(made, bytes);
            if (size == 0) {
                msg("%s", TEXT_CANNOT_HOLD);
                beep();
                continue;
            }
            if (text_is_utf8() && made >= 0x80) {
                line.store_utf8(made);
                continue;
            }
            key = static_cast<unsigned char>(bytes[0]);
        } else if (key >= 0x80 && !text_is_utf8() && keys_are_utf8()) {
            // A character typed in UTF-8 goes into the line as the text's byte, or not at all.
            char byte[4];
            if (text_store(getkey_character(key, KC_EXLINE), byte) == 0) {
                msg("%s", TEXT_CANNOT_HOLD);
                beep();
                continue;
            }
            key = static_cast<unsigned char>(byte[0]);
        }
        if (!quoted || key == '\n') {
            switch (key) {
            case 4:
                return -1;
            case '\b':
                if (line.count == 0) {
                    return -1;
                }
                line.erase_last();
                if (mode == MODE_EX) {
                    line.clear_rest();
                }
                continue;
            case '\n':
            case '\r':
            case 27:
                line.clear_rest();
                wrefresh();
                buffer[line.count] = '\0';
                return line.count;
            case 16:
                paste_unnamed();
                continue;
            case 21:
                line.erase_all();
                continue;
            case 22:
                line.show_text("^\b");
                quoted = true;
                continue;
            case 23:
                if (line.count == 0) {
                    return -1;
                }
                line.erase_word();
                if (mode == MODE_EX) {
                    line.clear_rest();
                }
                continue;
            default:
                break;
            }
        }
        if (quoted) {
            line.show_text(" \b");
        }
        line.store(key, quoted);
        quoted = false;
    }
}

void msg(const char *format, ...) {
    char text[BLKSIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (mode == MODE_VI) {
        if (is_pending) {
            accumulator += pending_whole;
            accumulator += '\n';
        }
        accumulating = is_pending;
        copy_cut(pending, text);
        pending_whole = text;
        is_pending = format[0] != '\0';
        messages.emplace_back(pending);
        return;
    }
    copy_cut(pending, text);
    messages.emplace_back(text);
    // A newline inside the text gets its carriage return too.
    for (const char *p = text; *p != '\0'; p++) {
        faddch(static_cast<unsigned char>(*p));
    }
    faddch('\n');
    exrefresh();
}

namespace {

// On a terminal the messages scrolled the visual screen: they stay until a key is typed, then
// the screen is drawn again; a colon is kept as the start of the next command.
void wait_after_messages() {
    qaddstr("[Hit <RETURN> to continue]");
    wrefresh();
    // Context 0 keeps maps from applying to this key.
    int key = getkey(0);
    if (key == ':') {
        execmap(0, ":", false);
    }
    redraw(0, false);
}

}  // namespace

void flushmsg() {
    if (!is_pending) {
        return;
    }
    move(LINES - 1, 0);
    if (!accumulating && pending[0] != '\0') {
        // Cut to the row, so that the last column is never written: the screen must not scroll.
        int room = std::max(COLS - 3, 0);
        int length = 0;
        for (int cells = 0; pending[length] != '\0';) {
            int next = char_next(pending, length);
            int width = 1;
            if (static_cast<unsigned char>(pending[length]) >= 0x80 && text_is_utf8()) {
                width = std::clamp(char_cells(text_char(pending, length, nullptr)), 1, 4);
            }
            if (cells + width > room) {
                break;
            }
            cells += width;
            length = next;
        }
        standout();
        addch(' ');
        for (int i = 0; i < length; i++) {
            addch(static_cast<unsigned char>(pending[i]));
        }
        addch(' ');
        standend();
    }
    clrtoeol();
    is_pending = false;
    if (accumulating && o_pcbios[0]) {
        // Several messages of one command: shown together in one box, one per line.
        accumulator += pending_whole;
        editor_shell().show_messages(accumulator.c_str());
        accumulator.clear();
        accumulating = false;
    } else if (accumulating) {
        // Several messages of one command: shown together, one per line.
        accumulator += pending_whole;
        size_t start = 0;
        while (start <= accumulator.size()) {
            size_t end = accumulator.find('\n', start);
            if (end == std::string::npos) {
                end = accumulator.size();
            }
            qaddstr(accumulator.substr(start, end - start).c_str());
            faddch('\n');
            start = end + 1;
        }
        wrefresh();
        accumulator.clear();
        accumulating = false;
        if (mode == MODE_VI && tty_is_terminal(1)) {
            wait_after_messages();
        }
    }
}

void endmsgs() {
    if (is_pending) {
        flushmsg();
        faddch('\n');
    }
    wrefresh();
}

void exrefresh() {
    // Looks at the characters between kbuf and stdscr before they are sent: a newline among them
    // means that output has moved past the current row, which exwrote records.
    if (std::memchr(kbuf, '\n', static_cast<size_t>(stdscr - kbuf)) != nullptr) {
        exwrote = 1;
    }
    if (o_exrefresh[0]) {
        wrefresh();
    } else {
        wqrefresh();
    }
    if (mode != MODE_VI && o_more[0]) {
        is_pending = false;
    }
}

void forget_mode_label() {
    // None of these can match a real state, so the next show_mode draws the label again.
    shown_context = -1;
    shown_nlines = -1;
    shown_topline = -1;
    shown_leftcol = -1;
}

void tio_exwrote() {
    exwrote = 1;
}

void beep() {
    if (o_flash[0]) {
        putmode(VB);
        wrefresh();
    } else if (o_errorbells[0] && !batchmode) {
        addch(7);
        wrefresh();
    }
    // Keys typed ahead of an error are dropped; a script's keys are not typed ahead, they are
    // the rest of the script.
    if (!batchmode) {
        read_index = user_mark = end_index;
    }
}

void tio_reset() {
    waited_out_read = waited_out_end = -1;
    free_maps_abbrs();
    messages.clear();
    read_index = user_mark = end_index = 0;
    ended_input = false;
    in_wait = 0;
    is_pending = accumulating = false;
    pending[0] = '\0';
    pending_whole.clear();
    accumulator.clear();
    forget_mode_label();
    learn_shown = 0;
    exwrote = 0;
    oldcurs = 0;
    long_depth = 0;
    stopping = false;
    calls = 0;
}

}  // namespace quill
