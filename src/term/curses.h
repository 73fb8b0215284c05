// The small curses layer: screen operations in two forms (the character window when o_pcbios is
// on, termcap strings into an output buffer otherwise), and the terminal's capabilities.
#pragma once

namespace quill {

extern int LINES; // rows of the screen; the last is the message and command row
extern int COLS;  // columns of the screen

// Capability strings of the terminal description (null when absent, unless said otherwise).
extern char *UP, *VB, *CM, *CE, *CD, *AL, *DL, *SR, *IC, *DC;
extern char *SO, *SE, *TI, *TE, *US, *UE, *MD, *ME, *AS, *AE, *KS, *KE, *IM, *EI; // "" when absent
extern char *MV;                                      // visible selection; defaults to SO
extern char *KU, *KD, *KL, *KR, *PU, *PD, *HM, *EN, *KI, *kDel; // key strings
extern char *FKEY[40];                                // function keys: group * 10 + digit
extern char *CQ, *CX, *CV, *CI, *CR;                  // cursor shapes
extern int AM;                                        // automatic margins
extern int PT;                                        // hardware tabs
extern int ERASEKEY;                                  // the erase character (0 when none)
extern int canvi;                                     // 0 once a capability visual mode needs is missing
extern char termtype[40];                             // the terminal type name
extern int batchmode;  // 1 when standard input is not a terminal: keys from a script, no
                       // description, no capability strings, plain newlines

void initscr();
void endwin(); // the same as suspend_curses
void suspend_curses();
void resume_curses(bool quietly);
void getsize(bool resized);

void faddch(int c);             // adds a character; after a newline also a carriage return
void qaddstr(const char *text); // adds each character, no newline rule
void attrset(int code);
void insch(int c);
void wrefresh();
void wqrefresh();

// The inline operations of both forms.
void move(int row, int column);
void addch(int c);
void clrtoeol();
void standout();
void standend();

} // namespace quill
