#include "term/curses.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "buffer/blk.h"
#include "buffer/chars.h"
#include "buffer/tmp.h"
#include "ex/lquill.h"
#include "ex/optvar.h"
#include "ex/shell.h"
#include "platform/cp1252.h"
#include "platform/tty.h"
#include "platform/utf8.h"
#include "term/pcwin.h"
#include "term/redraw.h"
#include "term/tinytcap.h"
#include "term/tio.h"

namespace quill {

int LINES = 24;
int COLS = 80;

char *UP, *VB, *CM, *CE, *CD, *AL, *DL, *SR, *IC, *DC;
char *SO, *SE, *TI, *TE, *US, *UE, *MD, *ME, *AS, *AE, *KS, *KE, *IM, *EI;
char *MV;
char *KU, *KD, *KL, *KR, *PU, *PD, *HM, *EN, *KI, *kDel;
char *FKEY[40];
char *CQ, *CX, *CV, *CI, *CR;
int AM;
int PT;
int ERASEKEY;
int canvi = 1;
char termtype[40];
int batchmode;

char normalcolor[COLOR_SIZE], SOcolor[COLOR_SIZE], SEcolor[COLOR_SIZE];
char UScolor[COLOR_SIZE], UEcolor[COLOR_SIZE], MDcolor[COLOR_SIZE], MEcolor[COLOR_SIZE];
char AScolor[COLOR_SIZE], AEcolor[COLOR_SIZE], Qcolor[COLOR_SIZE];
char POPUPcolor[COLOR_SIZE], VISIBLEcolor[COLOR_SIZE];

char kbuf[KBUFSIZE];
char *stdscr = kbuf;

namespace {

constexpr int AREA_SIZE = 800;
char area[AREA_SIZE];    // the capability strings
char *area_next = area;  // where the next capability string goes
// Shared by every absent capability that must not be null, so nothing may be written through those
// pointers.
char empty_string[] = "";

enum class AttributeEnd { none, bold, underline, alternate, popup };  // what aend names
AttributeEnd aend = AttributeEnd::none;

bool terminal_mode = false;      // between resume_curses and suspend_curses
std::string *capture = nullptr;  // tests: refreshed output goes here instead of fd 1

bool pcbios() {
    return o_pcbios[0] != 0;
}

// What the terminal shows, as far as the output sent tells (the terminal form only): where
// its cursor stands and, per row, the column from which the row is known to be blank (cleared
// whole or scrolled in, not written since). What this layer cannot follow makes it unknown.
constexpr int UNKNOWN = -1;
constexpr int MOST_ROWS = 256;                // rows followed; LINES is at most o_lines' maximum
constexpr int NOTHING_BLANK = 1 << 20;        // a blank_from for a row with nothing known blank
int cursor_row = UNKNOWN;                     // the terminal cursor's row
int cursor_column = UNKNOWN;                  // its column; COLS: past the last, the wrap pending
int blank_from[MOST_ROWS];                    // from this column on the row is blank
bool attribute_on = false;                    // cleared or written cells may take an attribute
int wanted_row = UNKNOWN, wanted_column = 0;  // a move asked for and not sent yet
bool deferred_wrap = false;                   // the terminal wraps at the next character (xn)
bool moves_in_insert = false;                 // the cursor may move in insert mode (mi)
bool insert_mode = false;                     // IM was sent and EI is owed
bool inserting = false;                       // the text stored is put in by insch
bool margins = false;                         // text past the last column wraps (am)
char *LE, *CH, *HO;                           // cursor left, to a column, home (null: none)
char *CS, *DL_MANY, *AL_MANY;                 // scroll region; delete, insert so many rows

bool usable(const char *string) {
    return string != nullptr && *string != '\0';
}

void forget_blanks() {
    std::fill(blank_from, blank_from + MOST_ROWS, NOTHING_BLANK);
}

void forget_terminal() {
    cursor_row = cursor_column = UNKNOWN;
    forget_blanks();
}

bool followed_row(int row) {
    return row >= 0 && row < MOST_ROWS && row < LINES;
}

// Rows top..bottom move up by one (what was on top goes); bottom comes in blank.
void rows_up(int top, int bottom) {
    if (!followed_row(top) || !followed_row(bottom)) {
        forget_blanks();
        return;
    }
    std::copy(blank_from + top + 1, blank_from + bottom + 1, blank_from + top);
    blank_from[bottom] = attribute_on ? NOTHING_BLANK : 0;
}

// Rows top..bottom move down by one (what was at the bottom goes); top comes in blank.
void rows_down(int top, int bottom) {
    if (!followed_row(top) || !followed_row(bottom)) {
        forget_blanks();
        return;
    }
    std::copy_backward(blank_from + top, blank_from + bottom, blank_from + bottom + 1);
    blank_from[top] = attribute_on ? NOTHING_BLANK : 0;
}

// A line feed: the cursor one row down, the screen scrolling up on the last row. The column
// is not relied on afterwards (a terminal that also returns the carriage would move it).
void follow_line_feed() {
    if (cursor_row == UNKNOWN) {
        forget_blanks();  // it may have scrolled
    } else if (cursor_row >= LINES - 1) {
        rows_up(0, LINES - 1);
    } else {
        cursor_row++;
    }
    cursor_column = UNKNOWN;
}

// A character written at the cursor.
void follow_character(int c) {
    if (cursor_row != UNKNOWN && cursor_column >= COLS) {
        // The deferred wrap: the character goes to the start of the next row.
        cursor_column = UNKNOWN;
        follow_line_feed();
        cursor_column = 0;
    }
    if (cursor_row == UNKNOWN || cursor_column == UNKNOWN || c >= 0x80) {
        // A character of more than one byte, or of a width only the terminal knows.
        if (followed_row(cursor_row)) {
            blank_from[cursor_row] = NOTHING_BLANK;
        } else {
            forget_blanks();
        }
        cursor_column = UNKNOWN;
        if (margins && !deferred_wrap) {
            cursor_row = UNKNOWN;  // it may have wrapped to the next row
        }
        return;
    }
    if ((c != ' ' || attribute_on) && followed_row(cursor_row) &&
        blank_from[cursor_row] <= cursor_column) {
        blank_from[cursor_row] = cursor_column + 1;
    }
    cursor_column++;
    if (cursor_column < COLS) {
        return;
    }
    if (!margins) {
        cursor_column = UNKNOWN;  // it stays on the last column, or somewhere the terminal says
    } else if (!deferred_wrap) {
        follow_line_feed();
        cursor_column = 0;
    }
}

// One byte of text output.
void follow_text(int c) {
    if (c == '\r') {
        cursor_column = 0;
    } else if (c == '\t') {
        cursor_column = UNKNOWN;
    } else if (c == '\n') {
        follow_line_feed();
    } else if (c == '\b') {
        cursor_column = cursor_column > 0 && cursor_column < COLS ? cursor_column - 1 : UNKNOWN;
    } else if (c == '\a') {
        // the bell moves nothing
    } else if (c < 32 || c == 127) {
        forget_terminal();
    } else {
        follow_character(c);
    }
}

// Whether the user's locale (LC_ALL, else LC_CTYPE, else LANG) names the UTF-8 codeset.
bool locale_speaks_utf8() {
    static int known = -1;
    if (known < 0) {
        const char *value = nullptr;
        for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            value = std::getenv(name);
            if (value != nullptr && *value != '\0') {
                break;
            }
        }
        std::string locale = value != nullptr ? value : "";
        for (char &c : locale) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        known =
            locale.find("utf-8") != std::string::npos || locale.find("utf8") != std::string::npos;
    }
    return known == 1;
}

// What muted operations would have changed. The row and column follow the dropped output so
// that a newline, or text past the last column, counts as reaching the next row.
bool muted = false;
bool sending_sequence = false;  // the bytes stored are a capability string, not text
MutedChanges muted_changes{false, -1, false};
int muted_row = -1, muted_column = 0;  // where the dropped output stands; row -1: unknown

void muted_touch_row() {
    if (muted_row < 0 || muted_row >= LINES - 1) {
        muted_changes.all_rows = true;  // text on the last row is a scroll
    } else if (muted_changes.row >= 0 && muted_changes.row != muted_row) {
        muted_changes.all_rows = true;
    } else {
        muted_changes.row = muted_row;
    }
}

void muted_store(int c) {
    if (sending_sequence) {
        muted_touch_row();
        return;
    }
    if (c == '\n') {
        muted_changes.all_rows = muted_changes.all_rows || muted_row < 0 || muted_row >= LINES - 1;
        muted_row = muted_row < 0 ? -1 : muted_row + 1;
        return;
    }
    if (c == '\r') {
        muted_column = 0;
        return;
    }
    if (muted_column >= COLS) {  // the terminal wraps to the next row first
        muted_column = 0;
        muted_row = muted_row < 0 ? -1 : muted_row + 1;
    }
    muted_touch_row();
    if ((c & 0xC0) == 0x80 && text_is_utf8()) {
        return;  // the rest of a UTF-8 character: no column of its own
    }
    muted_column++;
}

// Writes the waiting output (the cursor is not placed first).
void flush_output() {
    if (stdscr == kbuf) {
        return;
    }
    if (!pcbios()) {
        if (capture != nullptr) {
            capture->append(kbuf, static_cast<size_t>(stdscr - kbuf));
        } else {
            tty_write(1, kbuf, static_cast<size_t>(stdscr - kbuf));
        }
    }
    stdscr = kbuf;
}

void place_cursor(bool for_text);
void emit(const char *string);

// Insert mode stays on from one insch to the next, across refreshes too where the cursor may
// move in it (mi); anything else first ends it.
void leave_insert_mode() {
    if (insert_mode) {
        insert_mode = false;
        emit(EI);
    }
}

// Stores one byte of output, making room first when the buffer is full. Text is followed on
// the terminal, after the move it waits for.
void store(int c) {
    if (muted) {
        muted_store(c);
        return;
    }
    muted_changes.cleared_bottom = false;  // written since: the last row shows what came later
    if (!sending_sequence) {
        if (!inserting) {
            leave_insert_mode();
        }
        place_cursor(true);
    }
    if (stdscr >= kbuf + KBUFSIZE) {
        flush_output();
    }
    *stdscr++ = static_cast<char>(c);
    if (!sending_sequence) {
        follow_text(c);
    }
}

// Sends a capability string whose effect on the screen the caller follows.
void emit(const char *string) {
    sending_sequence = true;
    tputs(string, 1, store);
    sending_sequence = false;
}

// Sends a string that acts at the cursor: the move it waits for goes first.
void send_at_cursor(const char *string) {
    leave_insert_mode();
    place_cursor(false);
    emit(string);
}

// Sends a string of unknown effect: what the terminal shows is no longer followed.
void send(const char *string) {
    send_at_cursor(string);
    if (!muted) {
        forget_terminal();
    }
}

void attribute_start(const char *string) {
    send_at_cursor(string);
    attribute_on = attribute_on || !muted;
}

void attribute_end(const char *string) {
    send_at_cursor(string);
    attribute_on = attribute_on && muted;
}

std::string repeated(const char *string, int times) {
    std::string result;
    for (int i = 0; i < times; i++) {
        result += string;
    }
    return result;
}

// The shortest way to move the terminal's cursor to (row, column) from where it stands.
std::string cheapest_motion(int row, int column) {
    std::string best = tgoto(CM, column, row);
    auto consider = [&best](std::string candidate) {
        if (candidate.size() < best.size()) {
            best = std::move(candidate);
        }
    };
    if (row == 0 && column == 0 && usable(HO)) {
        consider(HO);
    }
    if (row == cursor_row && usable(CH)) {
        consider(tgoto(CH, 0, column));
    }
    if (cursor_row == UNKNOWN) {
        return best;
    }
    bool column_known = cursor_column != UNKNOWN && cursor_column < COLS;
    std::string to_start = column_known && cursor_column == 0 ? "" : "\r";
    int left = column_known ? cursor_column - column : 0;
    if (row == cursor_row && column == 0) {
        consider(to_start);
    } else if (row == cursor_row && left > 0 && left <= 4 && usable(LE)) {
        consider(repeated(LE, left));
    } else if (row > cursor_row && row - cursor_row <= 4 && column == 0) {
        consider(to_start + std::string(static_cast<std::size_t>(row - cursor_row), '\n'));
    } else if (row == cursor_row - 1 && column_known && column == cursor_column && usable(UP)) {
        consider(UP);
    } else if (row == cursor_row - 1 && column == 0 && usable(UP)) {
        consider(to_start + UP);
    }
    return best;
}

// Sends the move the cursor waits for. Before text, a wrap the terminal defers to the next
// character takes the cursor to the next row's start by itself.
void place_cursor(bool for_text) {
    if (wanted_row == UNKNOWN) {
        return;
    }
    int row = wanted_row, column = wanted_column;
    wanted_row = UNKNOWN;
    if (row == cursor_row && column == cursor_column) {
        return;
    }
    if (for_text && deferred_wrap && cursor_row != UNKNOWN && cursor_column >= COLS &&
        row == cursor_row + 1 && column == 0 && row < LINES) {
        return;
    }
    if (!moves_in_insert) {
        leave_insert_mode();
    }
    emit(cheapest_motion(row, column).c_str());
    cursor_row = row;
    cursor_column = column;
}

// Each string found is packed into area behind the one before, and tgetstr moves area_next past
// it.
char *capability(const char *name) {
    return tgetstr(name, &area_next, area + AREA_SIZE);
}

char *or_empty(char *value) {
    return value != nullptr ? value : empty_string;
}

// A missing string does not end the program: visual mode is ruled out through canvi, the editor
// goes to ex mode, and the caller gets an empty string it can send without a null check.
char *required(const char *name) {
    char *value = capability(name);
    if (value == nullptr) {
        msg("This termcap entry lacks the :%.2s=: capability", name);
        canvi = 0;
        mode = MODE_EX;
        return empty_string;
    }
    return value;
}

// Both strings of a pair, or both empty.
void pair(char **on, char **off, const char *on_name, const char *off_name) {
    *on = capability(on_name);
    *off = capability(off_name);
    // Half a pair is worse than none: an attribute could be switched on and never off again.
    if (*on == nullptr || *off == nullptr) {
        *on = *off = empty_string;
    }
}

char *first_key(const char *name, const char *fallback) {
    char *value = capability(name);
    return value != nullptr || fallback == nullptr ? value : capability(fallback);
}

// Cuts a longer value at 23 characters plus the NUL; null gives the empty string.
void set_color(char *color, const char *value) {
    std::snprintf(color, COLOR_SIZE, "%s", value != nullptr ? value : "");
}

void read_keys() {
    KU = capability("ku");
    KD = capability("kd");
    KL = capability("kl");
    // A left key that sends a plain backspace cannot be told from Ctrl-H, so it is not treated as
    // a key of its own.
    if (KL != nullptr && std::strcmp(KL, "\b") == 0) {
        KL = nullptr;
    }
    KR = capability("kr");
    PU = first_key("kP", "K2");
    PD = first_key("kN", "K5");
    HM = first_key("kh", "K1");
    EN = first_key("kH", "K4");
    if (EN == nullptr && tcap_system()) {
        EN = capability("@7");  // terminfo's End key
    }
    // An entry under one of these names wins over whatever the lookups above found; an absent one
    // leaves that result alone.
    const char *overrides[] = {"PU", "PD", "HM", "EN"};
    char **targets[] = {&PU, &PD, &HM, &EN};
    for (int i = 0; i < 4; i++) {
        if (char *value = capability(overrides[i])) {
            *targets[i] = value;
        }
    }
    KI = capability("kI");
    kDel = capability("kD");
    const char groups[] = "ksca";
    for (int group = 0; group < 4; group++) {
        for (int digit = 0; digit < 10; digit++) {
            char name[3] = {groups[group], static_cast<char>('0' + digit), '\0'};
            // The index is the group's place in "ksca" times ten plus the digit: "k3" lands in
            // slot 3 and "c3" in slot 23.
            FKEY[group * 10 + digit] = capability(name);
        }
    }
}

// With a cQ string, or in the window form, each missing shape falls back to CQ. Otherwise the ve
// and vs pair stands in: vs becomes CV and ve serves as all the others.
void read_cursor_shapes() {
    CQ = capability("cQ");
    if (!pcbios() && CQ == nullptr) {
        pair(&CQ, &CV, "ve", "vs");
        // pair reports absence with empty strings, but for the shapes absence is null, which is
        // what suspend_curses tests before sending CQ.
        if (*CQ == '\0') {
            CQ = CV = nullptr;
        }
        CX = CI = CR = CQ;
        return;
    }
    CX = capability("cX");
    CV = capability("cV");
    CI = capability("cI");
    CR = capability("cR");
    for (char **shape : {&CX, &CV, &CI, &CR}) {
        if (*shape == nullptr) {
            *shape = CQ;
        }
    }
}

// The strings are copied into arrays so that ansicolor can replace them later without touching the
// capabilities. Qcolor gets no default, and while it is empty ansiquit sends nothing.
void read_colors() {
    set_color(SOcolor, SO);
    set_color(SEcolor, SE);
    set_color(UScolor, US);
    set_color(UEcolor, UE);
    set_color(MDcolor, MD);
    set_color(MEcolor, ME);
    set_color(AScolor, AS);
    set_color(AEcolor, AE);
    set_color(POPUPcolor, SO);
    set_color(VISIBLEcolor, MV);
    // Starting out equal to SEcolor lets ansicolor recognise, by comparison, the end strings that
    // should follow a change of the normal colour.
    set_color(normalcolor, SEcolor);
}

}  // namespace

void read_description(const char *type) {
    if (!tgetent(kbuf, type)) {
        std::fprintf(stderr,
                     "quill: unknown terminal type \"%s\": the built-in ANSI description "
                     "is used\n",
                     type);
        std::snprintf(termtype, sizeof termtype, "%s", ANSI_FALLBACK);
        tgetent(kbuf, termtype);
    }
    area_next = area;
    UP = required("up");
    VB = capability("vb");
    CM = required("cm");
    pair(&SO, &SE, "so", "se");
    TI = or_empty(capability("ti"));
    TE = or_empty(capability("te"));
    if (tgetnum("ug") <= 0) {
        pair(&US, &UE, "us", "ue");
        pair(&MD, &ME, "md", "me");
        pair(&AS, &AE, "as", "ae");
        if (*AS == '\0') {
            AS = US;
            AE = UE;
        }
    }
    MV = SO;
    if (char *selection = capability("mv")) {
        MV = selection;
    }
    AL = capability("al");
    DL = capability("dl");
    CE = required("ce");
    CD = capability("cd");
    SR = capability("sr");
    pair(&IM, &EI, "im", "ei");
    IC = capability("ic");
    DC = capability("dc");
    margins = tgetflag("am");
    deferred_wrap = margins && tgetflag("xn");
    AM = margins && !deferred_wrap;
    PT = tgetflag("pt");
    moves_in_insert = tgetflag("mi");
    LE = capability("le");
    HO = capability("ho");
    CH = CS = DL_MANY = AL_MANY = nullptr;
    if (tcap_system()) {  // only the system's strings take their numbers
        CH = capability("ch");
        CS = capability("cs");
        DL_MANY = capability("DL");
        AL_MANY = capability("AL");
    }
    getsize(false);
    pair(&KS, &KE, "ks", "ke");
    read_keys();
    read_cursor_shapes();
    read_colors();
}

namespace {

void clear_capabilities() {
    for (char **p : {&UP, &VB, &CM, &CE, &CD, &AL, &DL, &SR,   &IC, &DC, &MV, &KU, &KD,
                     &KL, &KR, &PU, &PD, &HM, &EN, &KI, &kDel, &CQ, &CX, &CV, &CI, &CR}) {
        *p = nullptr;
    }
    for (char **p : {&SO, &SE, &TI, &TE, &US, &UE, &MD, &ME, &AS, &AE, &KS, &KE, &IM, &EI}) {
        *p = empty_string;
    }
    for (char *&key : FKEY) {
        key = nullptr;
    }
    for (char *color : {normalcolor, SOcolor, SEcolor, UScolor, UEcolor, MDcolor, MEcolor, AScolor,
                        AEcolor, Qcolor, POPUPcolor, VISIBLEcolor}) {
        color[0] = '\0';
    }
    AM = PT = ERASEKEY = 0;
    margins = deferred_wrap = moves_in_insert = false;
    LE = CH = HO = CS = DL_MANY = AL_MANY = nullptr;
    area_next = area;
}

// A fatal signal in terminal mode takes the editor's fatal path, which keeps the text.
void fatal_signal(int signal_number) {
    deathtrap(signal_number);
}

// Judged by the cursor-up string alone, in its normal or application form. UP is null until a
// description is read, so a script's output never counts as ANSI.
bool ansi_terminal() {
    return UP != nullptr && (std::strcmp(UP, "\033[A") == 0 || std::strcmp(UP, "\033OA") == 0);
}

}  // namespace

void initscr() {
    // Whichever way the screen goes, a fatal signal takes the fatal path, which keeps the text.
    tty_on_fatal_signal(fatal_signal);
    stdscr = kbuf;
    clear_capabilities();
    const char *type = std::getenv("TERM");
    bool unset = type == nullptr || *type == '\0';
    std::snprintf(termtype, sizeof termtype, "%s", unset ? "unknown" : type);
    batchmode = tty_is_terminal(0) ? 0 : 1;
    if (pcwin_exists()) {
        // The character window: the built-in description, every operation in its window form.
        std::snprintf(termtype, sizeof termtype, "pcbios");
        batchmode = 0;
        o_pcbios[0] = 1;
        read_description(termtype);
        ERASEKEY = 0;
    } else if (batchmode) {
        // A script: no description is read and nothing but text is sent; visual mode is refused.
        canvi = 0;
        LINES = 24;
        COLS = 80;
        o_pcbios[0] = 0;
    } else {
        o_pcbios[0] = 0;  // the character window does not exist yet: the terminal is driven
        if (unset) {
            std::fputs("quill: TERM is not set: the built-in ANSI description is used\n", stderr);
            std::snprintf(termtype, sizeof termtype, "%s", ANSI_FALLBACK);
        }
        read_description(termtype);
        tty_on_fatal_signal(fatal_signal);
        tty_raw_on(0);
        ERASEKEY = tty_erase_char();
    }
    resume_curses(true);
}

void endwin() {
    suspend_curses();
}

namespace {
bool full_screen = false;          // TI was sent and TE is owed
bool desktop_handed_over = false;  // the window path's desktop is suspended for a program
}  // namespace

void suspend_curses() {
    if (terminal_mode) {
        if (pcbios()) {
            v_cs();
        } else if (CQ != nullptr) {
            send(CQ);
        }
        oldcurs = 0;
        if (!pcbios()) {
            if (full_screen) {
                send(TE);
                full_screen = false;
            }
            send(KE);
        }
        if (pcbios()) {
            biosquit();
        } else {
            ansiquit();
        }
        wrefresh();
        if (pcbios() && !desktop_handed_over) {
            editor_shell().suspend_screen();  // the desktop hands the screen over to the program
            desktop_handed_over = true;
        }
        terminal_mode = false;
    }
    wanted_row = UNKNOWN;
    forget_terminal();
    tty_restore();
}

void resume_curses(bool quietly) {
    forget_terminal();  // a program may have written anything
    if (!terminal_mode) {
        terminal_mode = true;
        if (desktop_handed_over) {
            editor_shell()
                .resume_screen();  // the desktop takes the screen back and repaints every window
            desktop_handed_over = false;
        }
        if (!batchmode && !pcbios() && tty_is_terminal(0)) {
            tty_raw_on(0);
        }
        if (!pcbios()) {
            // Ex mode is a line editor: its output stays in the terminal's scrollback rather
            // than on a full-screen page that leaving would take away.
            if (mode != MODE_EX || !quietly) {
                send(TI);
                full_screen = true;
            }
            send(KS);
        }
    }
    if (quietly) {
        return;
    }
    clrtoeol();
    wrefresh();
    mode = MODE_VI;
    redraw(0, false);
    exwrote = 0;
}

void full_screen_for_mode() {
    if (!terminal_mode || pcbios()) {
        return;
    }
    bool wanted = mode != MODE_EX;
    // Acts only on a change, so calling it often costs nothing: going from ex to visual sends TI
    // once, and further calls in visual mode send nothing. The flush puts the switch ahead of
    // later output.
    if (wanted != full_screen) {
        send(wanted ? TI : TE);
        full_screen = wanted;
        wrefresh();
    }
}

void getsize(bool resized) {
    if (!resized) {
        LINES = tgetnum("li");
        if (LINES <= 0) {
            LINES = 24;
        }
        COLS = tgetnum("co");
        if (COLS <= 0) {
            COLS = 80;
        }
    }
    int rows = 0, columns = 0;
    if (pcbios()) {
        rows = v_rows();
        columns = v_cols();
    } else if (!batchmode && !tty_size(0, &rows, &columns)) {
        rows = columns = 0;
    }
    if (rows > 1 && columns >= 30) {
        LINES = rows;
        COLS = columns;
    }
    if ((LINES < 2 || COLS < 30) && resized) {
        return;  // mid-session the text is loaded: keep the size that worked rather than end
    }
    if (LINES < 2 || COLS < 30) {
        std::fputs("Screen too small\n", stderr);
        endwin();
        std::exit(2);
    }
    // The options and the redraw's line images hold at most this much.
    LINES = std::min<int>(LINES, o_lines[2]);
    COLS = std::min<int>(COLS, o_columns[2]);
    if (LINES != o_lines[0] || COLS != o_columns[0]) {
        o_lines[0] = static_cast<unsigned char>(LINES);
        o_columns[0] = static_cast<unsigned char>(COLS);
        o_window[2] = static_cast<unsigned char>(LINES);
        if (o_window[0] > o_window[2]) {
            o_window[0] = o_window[2];
        }
    }
    if (resized) {
        forget_terminal();  // the terminal rewraps or clips its rows as it likes
    }
    if (resized && !pcbios() && !batchmode) {
        redraw_after_resize();  // the terminal's window: visual mode draws afresh at once
    }
}

void faddch(int c) {
    addch(c);
}

void qaddstr(const char *text) {
    for (const char *p = text; *p != '\0'; p++) {
        if (pcbios()) {
            // Converted through unsigned char so that a byte above 127 does not arrive as a
            // negative number.
            v_put(static_cast<unsigned char>(*p));
        } else {
            store(static_cast<unsigned char>(*p));
        }
    }
}

void attrset(int code) {
    if (pcbios()) {
        vmode = ATTR_NORMAL;
    } else {
        endcolor();
    }
    const char *start = nullptr;
    switch (code) {
    case ATTR_BOLD:
        start = MDcolor;
        aend = AttributeEnd::bold;
        break;
    case ATTR_UNDERLINE:
        start = UScolor;
        aend = AttributeEnd::underline;
        break;
    case ATTR_ALTERNATE:
        start = AScolor;
        aend = AttributeEnd::alternate;
        break;
    case ATTR_POPUP:
        start = POPUPcolor;
        aend = AttributeEnd::popup;
        break;
    default:
        aend = AttributeEnd::none;
        return;
    }
    if (pcbios()) {
        vmode = code;
    } else {
        attribute_start(start);
    }
}

void endcolor() {
    switch (aend) {
    case AttributeEnd::bold:
        attribute_end(MEcolor);
        break;
    case AttributeEnd::underline:
        attribute_end(UEcolor);
        break;
    case AttributeEnd::alternate:
        attribute_end(AEcolor);
        break;
    case AttributeEnd::popup:
        attribute_end(SEcolor);
        break;
    case AttributeEnd::none:
        break;
    }
    aend = AttributeEnd::none;
}

void insch(int c) {
    if (pcbios()) {
        addch(c);
        return;
    }
    if (muted) {
        store(c);
        return;
    }
    if (!moves_in_insert) {
        leave_insert_mode();
    }
    place_cursor(false);
    if (usable(IM) && !insert_mode) {
        emit(IM);
        insert_mode = true;
    }
    if (usable(IC)) {
        emit(IC);
    }
    if (followed_row(cursor_row) && cursor_column != UNKNOWN &&
        blank_from[cursor_row] > cursor_column && blank_from[cursor_row] < NOTHING_BLANK) {
        blank_from[cursor_row]++;  // the rest of the row moves right
    }
    inserting = true;
    store(c);
    inserting = false;
    if (cursor_column >= COLS) {
        cursor_column = UNKNOWN;  // where a terminal leaves an insertion at the edge varies
    }
}

bool curses_can_insert_chars() {
    return !pcbios() && ((IM != nullptr && *IM != '\0') || (IC != nullptr && *IC != '\0'));
}

void wrefresh() {
    if (!pcbios() && !muted) {
        if (!moves_in_insert) {
            leave_insert_mode();
        }
        place_cursor(false);
    }
    flush_output();
}

void wqrefresh() {
    // Flushes early once the 4096-byte buffer is about half full; exactly 2000 bytes still wait.
    if (stdscr - kbuf > 2000) {
        wrefresh();
    }
}

void ansicolor(int role, int attribute) {
    if (pcbios()) {
        bioscolor(role, attribute);
        return;
    }
    if (!ansi_terminal()) {
        if (tmpfd >= 0) {
            msg("Don't know how to set colors for this terminal");
        }
        return;
    }
    static const char digits[] = "04261537";
    char color[COLOR_SIZE];
    std::snprintf(color, sizeof color, "\033[m\033[3%c;4%c%s%sm", digits[attribute & 7],
                  digits[(attribute >> 4) & 7], attribute & 0x08 ? ";1" : "",
                  attribute & 0x80 ? ";5" : "");
    switch (role) {
    case ATTR_NORMAL:
        for (char *end : {MEcolor, UEcolor, AEcolor, SEcolor}) {
            if (std::strcmp(end, normalcolor) == 0) {
                set_color(end, color);
            }
        }
        set_color(normalcolor, color);
        attribute_end(normalcolor);
        forget_blanks();  // blank rows show the old background
        break;
    case ATTR_STANDOUT:
        set_color(SOcolor, color);
        set_color(SEcolor, normalcolor);
        break;
    case ATTR_BOLD:
        set_color(MDcolor, color);
        set_color(MEcolor, normalcolor);
        break;
    case ATTR_QUIT:
        set_color(Qcolor, color);
        break;
    case ATTR_UNDERLINE:
        set_color(UScolor, color);
        set_color(UEcolor, normalcolor);
        break;
    case ATTR_ALTERNATE:
        set_color(AScolor, color);
        set_color(AEcolor, normalcolor);
        break;
    case ATTR_POPUP:
        set_color(POPUPcolor, color);
        break;
    case ATTR_SELECTION:
        set_color(VISIBLEcolor, color);
        break;
    default:
        break;
    }
}

void ansiquit() {
    if (ansi_terminal() && Qcolor[0] != '\0') {
        attribute_end("\033[m");
        attribute_start(Qcolor);
        clrtoeol();
    }
}

void move(int row, int column) {
    if (pcbios()) {
        v_move(column, row);
    } else if (muted) {
        muted_row = row;
        muted_column = column;
    } else if (usable(CM)) {
        // Sent before the next output, the shortest way from where the cursor then stands.
        wanted_row = row;
        wanted_column = column;
    }
}

void addch(int c) {
    if (pcbios()) {
        v_put(c);
        return;
    }
    if ((c & 0x80) != 0 && !text_is_utf8() && !batchmode && locale_speaks_utf8()) {
        // A cp1252 text's byte goes to a UTF-8 terminal as its character.
        char32_t code = cp1252_to_unicode(static_cast<unsigned char>(c));
        std::string bytes;
        append_utf8(bytes, code != 0 ? code : U'?');
        for (char b : bytes) {
            store(static_cast<unsigned char>(b));
        }
        return;
    }
    store(c);
    if (c == '\n' && !batchmode) {
        store('\r');
    }
}

namespace {

void clear_to_end_of_row() {
    bool waiting = wanted_row != UNKNOWN;
    int row = waiting ? wanted_row : cursor_row;
    int column = waiting ? wanted_column : cursor_column;
    if (!attribute_on && followed_row(row) && column != UNKNOWN && column < COLS &&
        blank_from[row] <= column) {
        return;  // blank already
    }
    send_at_cursor(CE);
    if (!followed_row(cursor_row)) {
        forget_blanks();
    } else if (attribute_on || cursor_column == UNKNOWN || cursor_column >= COLS) {
        blank_from[cursor_row] = NOTHING_BLANK;
        cursor_column = cursor_column >= COLS ? UNKNOWN : cursor_column;
    } else if (cursor_column == 0 || blank_from[cursor_row] < NOTHING_BLANK) {
        // A row nothing was known of becomes known only when it is cleared whole.
        blank_from[cursor_row] = std::min(blank_from[cursor_row], cursor_column);
    }
}

}  // namespace

void clrtoeol() {
    if (pcbios()) {
        v_ce();
    } else if (muted && muted_row == LINES - 1) {
        muted_changes.cleared_bottom = true;
    } else if (!muted) {
        clear_to_end_of_row();
    } else {
        send(CE);
    }
}

void standout() {
    if (pcbios()) {
        vmode = ATTR_STANDOUT;
    } else {
        attribute_start(SOcolor);
    }
}

void standend() {
    if (pcbios()) {
        vmode = ATTR_NORMAL;
    } else {
        attribute_end(SEcolor);
    }
}

void insertln() {
    if (muted && !pcbios()) {
        muted_changes.all_rows = true;
        muted_row = -1;
        return;
    }
    if (pcbios()) {
        v_al();
    } else {
        send_at_cursor(AL);
        rows_down(cursor_row, LINES - 1);
        cursor_column = UNKNOWN;  // some terminals also return the carriage
    }
}

void deleteln() {
    if (muted && !pcbios()) {
        muted_changes.all_rows = true;
        muted_row = -1;
        return;
    }
    if (pcbios()) {
        v_dl();
    } else {
        send_at_cursor(DL);
        rows_up(cursor_row, LINES - 1);
        cursor_column = UNKNOWN;
    }
}

void scrollback() {
    if (muted && !pcbios()) {
        muted_changes.all_rows = true;
        muted_row = -1;
        return;
    }
    if (pcbios()) {
        v_sr();
    } else {
        send_at_cursor(SR);
        if (cursor_row == 0) {
            rows_down(0, LINES - 1);
        } else {
            forget_terminal();
        }
    }
}

void cursorup() {
    if (muted && !pcbios()) {
        muted_changes.all_rows = true;
        muted_row = -1;
        return;
    }
    if (pcbios()) {
        v_up();
    } else {
        send_at_cursor(UP);
        cursor_row = cursor_row > 0 ? cursor_row - 1 : UNKNOWN;
    }
}

void curses_mute(bool on) {
    if (on == muted || pcbios()) {
        return;
    }
    if (on) {
        leave_insert_mode();
        wrefresh();  // what was sent before goes out in its order
        muted_row = -1;
        muted_column = 0;
    }
    muted = on;
}

MutedChanges curses_muted_changes() {
    return muted_changes;
}

void curses_muted_forget() {
    muted_changes = MutedChanges{false, -1, false};
}

bool curses_can_edit_rows() {
    // The window edits rows in its own image; a terminal needs both strings, and null and empty
    // each count as absent.
    return pcbios() || (AL != nullptr && *AL != '\0' && DL != nullptr && *DL != '\0');
}

bool curses_can_scroll_back() {
    return pcbios() || (SR != nullptr && *SR != '\0' && UP != nullptr && *UP != '\0');
}

void visible_on() {
    if (pcbios()) {
        vmode = ATTR_SELECTION;
    } else {
        attribute_start(VISIBLEcolor);
    }
}

void visible_off() {
    if (pcbios()) {
        vmode = ATTR_NORMAL;
    } else {
        attribute_end(SEcolor);
    }
}

void putmode(const char *string) {
    if (string == nullptr) {
        return;
    }
    if (pcbios()) {
        tputs(string, 1, faddch);
    } else {
        emit(string);
    }
}

void newline() {
    int row = wanted_row != UNKNOWN ? wanted_row : cursor_row;
    if (!pcbios() && !muted && row != UNKNOWN && row < LINES - 1) {
        move(row + 1, 0);
    } else {
        faddch('\n');
    }
}

bool curses_clear_screen() {
    if (pcbios() || !usable(CD) || !usable(CM)) {
        return false;
    }
    if (muted) {
        muted_changes.all_rows = true;
        muted_changes.cleared_bottom = true;
        muted_row = -1;
        return true;
    }
    move(0, 0);
    send_at_cursor(CD);
    std::fill(blank_from, blank_from + MOST_ROWS, attribute_on ? NOTHING_BLANK : 0);
    return true;
}

bool curses_scroll_rows(int top, int bottom, int count) {
    int rows = count > 0 ? count : -count;
    if (pcbios() || muted || !usable(CS) || !usable(CM) || count == 0 || top < 0 ||
        bottom >= LINES || rows > bottom - top || !followed_row(bottom)) {
        return false;
    }
    // tgoto's result is copied first: placing the cursor makes a motion string in its place.
    std::string region = tgoto(CS, bottom, top);
    send_at_cursor(region.c_str());
    cursor_row = cursor_column = UNKNOWN;  // terminals put the cursor home, or leave it
    const char *many = count > 0 ? DL_MANY : AL_MANY;
    const char *one = count > 0 ? DL : AL;
    move(top, 0);
    if (usable(many)) {
        std::string shift = tgoto(many, 0, rows);
        send_at_cursor(shift.c_str());
    } else if (usable(one)) {
        for (int i = 0; i < rows; i++) {
            send_at_cursor(one);
        }
    } else {
        std::string whole = tgoto(CS, LINES - 1, 0);
        send_at_cursor(whole.c_str());
        forget_terminal();
        return false;  // nothing was scrolled
    }
    for (int i = 0; i < rows; i++) {
        if (count > 0) {
            rows_up(top, bottom);
        } else {
            rows_down(top, bottom);
        }
    }
    std::string whole = tgoto(CS, LINES - 1, 0);
    send_at_cursor(whole.c_str());
    cursor_row = cursor_column = UNKNOWN;
    return true;
}

bool curses_row_blank(int row) {
    return !pcbios() && !muted && followed_row(row) && blank_from[row] == 0;
}

void curses_forget_screen() {
    forget_blanks();
}

// Keeps only the pointer, so the string must outlive its use here. Bytes already waiting in kbuf
// go wherever capture points at the next refresh.
void curses_capture(std::string *sink) {
    capture = sink;
}

void curses_reset() {
    tty_restore();
    tty_on_fatal_signal(nullptr);
    terminal_mode = false;
    full_screen = false;
    desktop_handed_over = false;
    capture = nullptr;
    stdscr = kbuf;
    muted = sending_sequence = false;
    curses_muted_forget();
    clear_capabilities();
    tcap_reset();
    LINES = 24;
    COLS = 80;
    canvi = 1;
    batchmode = 0;
    termtype[0] = '\0';
    aend = AttributeEnd::none;
    wanted_row = UNKNOWN;
    attribute_on = insert_mode = inserting = false;
    forget_terminal();
}

}  // namespace quill
