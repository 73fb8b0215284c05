// The visual command loop and its key table: counts, operators, the dot command, the visible
// selection and adjmove, through which every movement result passes.
#pragma once

#include <cstdint>

#include "ex/lquill.h"

namespace quill {

// Argument kinds: the low four bits of a key's args (what the loop gathers for the handler).
constexpr unsigned char ARG_NONE = 0;      // handler()
constexpr unsigned char ARG_CURSOR = 1;    // handler(cursor, count, key, operator)
constexpr unsigned char ARG_KEY = 2;       // one more key, then handler(cursor, count, extra key)
constexpr unsigned char ARG_OPERATOR = 3;  // an operator: handler(from, to) once a range is known
constexpr unsigned char ARG_TO_EOL = 4;    // an operator from the cursor to the end of the line
constexpr unsigned char ARG_ZERO = 5;      // 0: column 0, or a digit of the count
constexpr unsigned char ARG_DIGIT = 6;     // 1-9: a digit of the count
constexpr unsigned char ARG_LINE = 7;      // a line read on the bottom row: handler(cursor, text)
constexpr unsigned char ARG_WORD = 8;      // handler(word under the cursor, cursor, count)
constexpr unsigned char ARG_KEY_KEEP = 9;  // as ARG_KEY, and the count survives (")

// Flag bits of a key (passed on to adjmove).
constexpr std::uint16_t MOVE = 0x0001;        // a movement; completes a pending operator
constexpr std::uint16_t AFTER_OP = 0x0002;    // may follow an operator without completing it
constexpr std::uint16_t TO_FRONT = 0x0004;    // the result goes to the line's first non-blank
constexpr std::uint16_t INCLUSIVE = 0x0008;   // with an operator the end character is included
constexpr std::uint16_t LINE_MODE = 0x0010;   // with an operator the range is whole lines
constexpr std::uint16_t KEEP_COL = 0x0020;    // the result goes to the screen column wanted_col
constexpr std::uint16_t JUMP = 0x0040;        // the old position becomes the previous-context mark
constexpr std::uint16_t DOT = 0x0080;         // remembered for the dot command
constexpr std::uint16_t USER_MOVE = 0x0100;   // added by the loop for a move made directly
constexpr std::uint16_t WORD_END = 0x0200;    // a word move stops at the end of its line
constexpr std::uint16_t PAST_END = 0x0400;    // added by input mode: one past the last character
constexpr std::uint16_t IN_VISIBLE = 0x0800;  // allowed while a visible selection is active

// A key's handler; which member is set follows the argument kind.
union ViHandler {
    void (*none)();                              // ARG_NONE
    LINEPOS (*cursor)(LINEPOS, long, int, int);  // ARG_CURSOR
    LINEPOS (*key)(LINEPOS, long, int);          // ARG_KEY, ARG_KEY_KEEP
    LINEPOS (*line)(LINEPOS, char *);            // ARG_LINE
    LINEPOS (*word)(char *, LINEPOS, long);      // ARG_WORD
    LINEPOS (*range)(LINEPOS, LINEPOS);          // ARG_OPERATOR, ARG_TO_EOL
    constexpr ViHandler() : none(nullptr) {}
    constexpr ViHandler(void (*f)()) : none(f) {}
    constexpr ViHandler(LINEPOS (*f)(LINEPOS, long, int, int)) : cursor(f) {}
    constexpr ViHandler(LINEPOS (*f)(LINEPOS, long, int)) : key(f) {}
    constexpr ViHandler(LINEPOS (*f)(LINEPOS, char *)) : line(f) {}
    constexpr ViHandler(LINEPOS (*f)(char *, LINEPOS, long)) : word(f) {}
    constexpr ViHandler(LINEPOS (*f)(LINEPOS, LINEPOS)) : range(f) {}
};

// Adapters from a handler's own parameter list to its kind's uniform form (ARG_CURSOR).
template <LINEPOS (*F)(LINEPOS, long, int)>
LINEPOS keyed(LINEPOS pos, long count, int key, int) {
    return F(pos, count, key);
}
template <LINEPOS (*F)(LINEPOS, long)>
LINEPOS counted(LINEPOS pos, long count, int, int) {
    return F(pos, count);
}

// One entry of the visual key table.
struct ViKey {
    ViHandler handler;    // null for an empty entry
    unsigned char args;   // low four bits: the kind; high four: the extra key's context index
    std::uint16_t flags;  // MOVE ... IN_VISIBLE
};

extern const ViKey vi_keys[128];  // the visual key table, indexed by the key code
// The key context (KC_*) the loop reads an entry's extra key in; 0 when it reads none.
int extra_key_context(const ViKey &entry);

extern int doingdot;               // 1 while the current command is a replay by the dot command
extern std::uint16_t force_flags;  // movement flags a handler adds for the current command only
extern LINEPOS V_from;             // start of the visible selection; 0 when none
extern bool V_linemd;              // the visible selection is line-wise (V)
extern std::uint16_t wanted_col;   // screen column up and down keep; 16384 = the line's end
extern int win_Z_key;              // 1 right after a Z key was read; cleared every command
extern int win_in_ctrl_v;          // 1 while the key after a ^V is read as a command's extra key
extern int win_in_ex_or_srch;      // 1 while a : / ? line is being read and run

constexpr std::uint16_t WANTED_END = 16384;  // wanted_col: the end of the line

// Runs visual mode until mode changes.
void vi();

// Adjusts the raw result of a movement (0: it failed) from old with the key's flags: line
// bounds, first non-blank, the wanted column, the previous-context mark. 0 when the movement
// failed without USER_MOVE (with it: a beep and old).
LINEPOS adjmove(LINEPOS old, LINEPOS target, std::uint16_t flags);

// A static copy (132 bytes) of the alphanumeric word that covers pos, or null when the character
// at pos is not a letter or digit.
char *get_cursor_word(LINEPOS pos);

// Back to the state of a freshly started editor (for tests).
void vi_reset();

}  // namespace quill
