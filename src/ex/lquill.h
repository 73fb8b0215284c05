// The editor's shared state: positions, the current file's flags and names, the mode.
#pragma once

#include <cstdint>

#include "ex/lfile.h"

namespace quill {

// A position in the text: line (from 1) times 2048 plus the column (byte offset, 0 to 2047).
// 0 means no position (an unset mark). Column 2047 may stand for the end of the line.
using LINEPOS = std::int64_t;

constexpr std::int32_t pos_line(LINEPOS p) {
    return static_cast<std::int32_t>(p / 2048);
}
constexpr int pos_col(LINEPOS p) {
    return static_cast<int>(p & 0x7FF);
}
constexpr LINEPOS make_pos(std::int32_t line, int col) {
    return static_cast<LINEPOS>(line) * 2048 + col;
}

// Bits of viflags.
constexpr unsigned FILE_READONLY = 0x02;   // readonly was on at load, or the file is not writable
constexpr unsigned FILE_HADNUL = 0x04;     // the loaded file contained NUL bytes
constexpr unsigned FILE_MODIFIED = 0x08;   // changed since last written
constexpr unsigned FILE_ADDEDNL = 0x10;    // newlines were inserted while loading
constexpr unsigned FILE_HADBS = 0x20;      // backspaces were dropped while loading
constexpr unsigned FILE_UNDOABLE = 0x40;   // a change has been made, undo has something to restore
constexpr unsigned FILE_NOTEDITED = 0x80;  // renamed by :file and not yet written under that name
constexpr unsigned FILE_DOSTEXT =
    0x100;  // every line of the loaded file ended in CR LF; written back so
constexpr unsigned FILE_BOM = 0x200;  // the file began with a UTF-8 byte-order mark, kept out of
                                      // the text and written back before it

// Values of mode.
constexpr int MODE_EX = 1;     // ex mode
constexpr int MODE_VI = 2;     // visual mode
constexpr int MODE_COLON = 3;  // visual mode running a colon command line
constexpr int MODE_QUIT = 4;   // quit

extern int mode;               // MODE_EX .. MODE_QUIT
extern std::uint16_t viflags;  // FILE_* bits of the current file
extern std::int32_t
    changes;  // bumped by every text change and every block read; compared for equality only
extern std::uint16_t significant;  // set by every primitive that changes text; cleared when written
extern std::uint16_t
    exitcode;  // process exit status; bit 0 cleared when the buffer is written to its own file
extern std::int32_t prevline;  // cursor line in the alternate file when it was left
extern LFILE origname;         // the file being edited
extern LFILE prevorig;         // the alternate file

// Back to the state of a freshly started editor (for tests).
void lquill_reset();

}  // namespace quill
