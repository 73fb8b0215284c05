// The ex command line: the command table, addresses, dispatch, the ex-mode loop and start-up files.
#pragma once

#include <cstdint>

#include "ex/lquill.h"

namespace quill {

// Rules of a command table entry.
constexpr std::uint16_t EXF_ADDR = 0x0001;           // one address may be given
constexpr std::uint16_t EXF_RANGE = 0x0002;          // a range of two addresses may be given
constexpr std::uint16_t EXF_BANG = 0x0004;           // "!" may follow the name
constexpr std::uint16_t EXF_ARGS = 0x0008;           // text may follow the name
constexpr std::uint16_t EXF_FILES = 0x0010;          // the argument is a file name list, expanded
constexpr std::uint16_t EXF_ALLDEFAULT = 0x0040;     // no address: the whole buffer
constexpr std::uint16_t EXF_NODEFAULT = 0x0080;      // no address: both positions 0
constexpr std::uint16_t EXF_NOFILEDEFAULT = 0x0100;  // no file argument: stays empty
constexpr std::uint16_t EXF_RCOK = 0x0200;  // allowed with an empty buffer and with address 0
constexpr std::uint16_t EXF_NEWLINE =
    0x0400;                                 // from visual mode: start the ex output on a new line
constexpr std::uint16_t EXF_ZERO = 0x1000;  // address 0 is allowed
constexpr std::uint16_t EXF_WHOLELINE =
    0x2000;                                   // the rest of the line, "|" included, is the argument
constexpr std::uint16_t EXF_UNSAFE = 0x4000;  // refused while the option safer is on

// Identities of the commands; synonyms share one. Handlers that serve several commands tell
// them apart by these values; gaps are unused.
enum : int {
    CMD_NULL = 0,
    CMD_ABBR = 1,
    CMD_AND = 2,
    CMD_APPEND = 3,
    CMD_ARGS = 4,
    CMD_AT = 5,
    CMD_BANG = 6,
    CMD_CC = 7,
    CMD_CD = 8,
    CMD_CHANGE = 9,
    CMD_COLOR = 10,
    CMD_COMMENT = 11,
    CMD_COPY = 12,
    CMD_DELETE = 14,
    CMD_DIGRAPH = 15,
    CMD_EDIT = 16,
    CMD_ELSE = 17,
    CMD_EQUAL = 18,
    CMD_ERRLIST = 19,
    CMD_FILE = 20,
    CMD_GLOBAL = 21,
    CMD_IF = 22,
    CMD_INSERT = 23,
    CMD_JOIN = 24,
    CMD_LIST = 25,
    CMD_MAKE = 26,
    CMD_MAP = 27,
    CMD_MARK = 28,
    CMD_MKEXRC = 29,
    CMD_MOVE = 30,
    CMD_NEXT = 31,
    CMD_NUMBER = 32,
    CMD_OR = 33,
    CMD_POP = 34,
    CMD_PREVIOUS = 36,
    CMD_PRINT = 37,
    CMD_PUT = 38,
    CMD_QUIT = 39,
    CMD_READ = 40,
    CMD_REWIND = 42,
    CMD_SET = 43,
    CMD_SHELL = 44,
    CMD_SHIFTL = 45,
    CMD_SHIFTR = 46,
    CMD_SOURCE = 47,
    CMD_SUBAGAIN = 49,
    CMD_SUBSTITUTE = 50,
    CMD_TAG = 52,
    CMD_THEN = 53,
    CMD_UNABBR = 54,
    CMD_UNDO = 56,
    CMD_UNMAP = 57,
    CMD_VERSION = 58,
    CMD_VGLOBAL = 59,
    CMD_VISUAL = 60,
    CMD_WQ = 61,
    CMD_WRITE = 62,
    CMD_XIT = 63,
    CMD_YANK = 65,
};

// Every handler: the range (both 0 when the command takes no address), the identity, whether
// "!" followed the name, and the argument (NUL-terminated, empty when none; it may be changed).
using ExHandler = void (*)(LINEPOS from, LINEPOS to, int id, int bang, char *extra);

struct ExCommand {
    const char *name;     // full command name; null ends the table
    int id;               // CMD_* identity
    ExHandler handler;    // called once the rules are checked
    std::uint16_t flags;  // EXF_* rules
};

extern const ExCommand cmds[];  // the command table in its order (which decides abbreviations)

// The full name of the first table entry with that identity ("?" when none).
const char *excmd_name(int id);

// The table entry that a command word of length characters selects: the first whose name and
// the word agree over the shorter of their lengths (null when none); *matched is that length.
const ExCommand *find_excmd(const char *word, int length, int *matched);

// Runs one command line, which may hold several commands separated by "|". A quote character
// directly before a "|" keeps the "|" in the command and is itself removed. The line is changed.
void doexcmd(char *line, int quote);

// Parses one address at text into *pos (its value on entry is the default, normally the cursor);
// returns where parsing stopped. On failure *pos becomes 0 (after a beep or a message).
char *linespec(char *text, LINEPOS *pos);

// text starts with a pattern delimiter: ends the pattern at its closing delimiter (replaced by
// NUL) and returns the text after it, or the end of the string when there is none.
char *parseptrn(char *text);

// The ex-mode loop: returns when mode is no longer ex mode or when a line read is cancelled.
void ex();

// Runs a start-up file; false when it cannot be opened.
bool doexrc(const char *name);

constexpr int EX_LINE_SIZE = 150;  // bytes of a typed ex line, terminator included

// Back to the state of a freshly started editor (for tests).
void ex_reset();

}  // namespace quill
