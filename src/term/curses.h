// The small curses layer: screen operations in two forms (the character window when o_pcbios is
// on, termcap strings into an output buffer otherwise), and the terminal's capabilities.
#pragma once

#include <string>

#include "term/attr.h"

namespace quill {

extern int LINES;  // rows of the screen; the last is the message and command row
extern int COLS;   // columns of the screen

// Capability strings of the terminal description (null when absent, unless said otherwise).
extern char *UP, *VB, *CM, *CE, *CD, *AL, *DL, *SR, *IC, *DC;
extern char *SO, *SE, *TI, *TE, *US, *UE, *MD, *ME, *AS, *AE, *KS, *KE, *IM, *EI;  // "" when absent
extern char *MV;  // visible selection; defaults to SO
extern char *KU, *KD, *KL, *KR, *PU, *PD, *HM, *EN, *KI, *kDel;  // key strings
extern char *FKEY[40];                // function keys: group * 10 + digit
extern char *CQ, *CX, *CV, *CI, *CR;  // cursor shapes
extern int AM;                        // automatic margins
extern int PT;                        // hardware tabs
extern int ERASEKEY;                  // the erase character (0 when none)
extern int canvi;                     // 0 once a capability visual mode needs is missing
extern char termtype[40];             // the terminal type name
extern int batchmode;  // 1 when standard input is not a terminal: keys from a script, no
                       // description, no capability strings, plain newlines

// Colour strings (24 bytes each, "" when none): what starts and ends each attribute.
constexpr int COLOR_SIZE = 24;
extern char normalcolor[COLOR_SIZE], SOcolor[COLOR_SIZE], SEcolor[COLOR_SIZE];
extern char UScolor[COLOR_SIZE], UEcolor[COLOR_SIZE], MDcolor[COLOR_SIZE], MEcolor[COLOR_SIZE];
extern char AScolor[COLOR_SIZE], AEcolor[COLOR_SIZE], Qcolor[COLOR_SIZE];
extern char POPUPcolor[COLOR_SIZE], VISIBLEcolor[COLOR_SIZE];

constexpr int KBUFSIZE = 4096;
extern char kbuf[KBUFSIZE];  // output waiting for a refresh (termcap form)
extern char *stdscr;         // end of the waiting output in kbuf

void initscr();
// Reads the description of type into the capability variables and the screen size; for an
// unknown type it warns on the error output and reads the built-in ANSI description.
void read_description(const char *type);
void endwin();  // the same as suspend_curses; safe to call more than once
void suspend_curses();
void resume_curses(bool quietly);
// On a terminal, ex mode writes lines into the terminal's scrollback and visual mode uses the
// full screen (TI/TE): called by the mode loop whenever the mode may have changed.
void full_screen_for_mode();
void getsize(bool resized);

void faddch(int c);              // adds a character; after a newline also a carriage return
void qaddstr(const char *text);  // adds each character, no newline rule
void attrset(int code);  // an ATTR_* code: bold, underline, alternate or pop-up; else normal
void insch(int c);
void wrefresh();
void wqrefresh();

void ansicolor(int role, int attribute);  // sets a colour role (ANSI terminals only)
void ansiquit();
void endcolor();

// The inline operations of both forms.
void move(int row, int column);
void addch(int c);
void clrtoeol();
void standout();
void standend();

// Row operations of the redraw, in both forms (the driver's rows, or the AL, DL, SR and UP
// strings). Pre: the terminal has them (curses_can_edit_rows, curses_can_scroll_back).
void insertln();    // a blank row at the cursor row; the rows below move down
void deleteln();    // the cursor row goes; the rows below move up
void scrollback();  // at row 0: a blank row at the top, the rest moves down
void cursorup();    // the cursor one row up
bool curses_can_edit_rows();
bool curses_can_scroll_back();
// Whether insch shifts the rest of the row (the terminal's insert mode or insert-character);
// false in the driver's form.
bool curses_can_insert_chars();
void visible_on();  // the visible selection's attribute (ATTR_SELECTION), ended by visible_off
void visible_off();
// Sends a capability string that changes no cell and leaves the cursor where it stands (a
// cursor shape, the visual bell).
void putmode(const char *string);
// The cursor to the start of the next row; on the last row the screen scrolls up a row.
void newline();

// The terminal form follows what the terminal shows: a move is sent only before the next
// output, the shortest way from where the cursor then stands, and a row known to be blank
// (cleared whole or scrolled in since) is not cleared again.
// The whole screen blank, the cursor at the top left; false (nothing done) when the terminal
// cannot clear to the end of the screen, and always in the driver's form.
bool curses_clear_screen();
bool curses_row_blank(int row);  // the row is known to be blank (the terminal form only)
// Rows top..bottom move up by count rows (down when count is negative) inside a scroll region,
// the rows below bottom staying; the rows that come in are blank. False (nothing changed) when
// the terminal has no scroll region, in the driver's form, and while muted.
bool curses_scroll_rows(int top, int bottom, int count);
void curses_forget_screen();  // the screen may not show what was sent (it is to be redrawn)

// While muted, the terminal form sends nothing (pending output is written first) and notes
// what the dropped operations would have changed; the driver's form is never muted.
void curses_mute(bool on);
struct MutedChanges {
    bool all_rows;        // rows would have moved (scrolled, inserted, deleted) or many changed
    int row;              // the one text row written, -1 when none
    bool cleared_bottom;  // the last row would have been cleared
};
MutedChanges curses_muted_changes();  // since the last curses_muted_forget
void curses_muted_forget();

// Tests: while sink is not null, refreshed output is appended to it instead of written.
void curses_capture(std::string *sink);

// Back to the state before initscr, terminal restored (for tests).
void curses_reset();

}  // namespace quill
