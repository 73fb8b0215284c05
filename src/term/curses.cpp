#include "term/curses.h"

#include <cstdio>

namespace quill {

int LINES = 24;
int COLS = 80;

char *UP, *VB, *CM, *CE, *CD, *AL, *DL, *SR, *IC, *DC;
char *SO, *SE, *TI, *TE, *US, *UE, *MD, *ME, *AS, *AE, *KS, *KE, *IM, *EI;
char *MV;
char *KU, *KD, *KL, *KR, *PU, *PD, *HM, *EN, *KI, *kDel;
char *FKEY[40];
char *CQ, *CX, *CV, *CI, *CR;
int AM = 0;
int PT = 0;
int ERASEKEY = 0;
int canvi = 0;
int batchmode = 1;
char termtype[40];

// Least forms until the screen layer exists: plain lines on the standard output.
void initscr() {}
void endwin() {}
void faddch(int c) {
    std::putchar(c);
}
void qaddstr(const char *text) {
    std::fputs(text, stdout);
}
void move(int, int) {}
void clrtoeol() {}
void standout() {}
void standend() {}
void wrefresh() {
    std::fflush(stdout);
}

}  // namespace quill
