// The text commands (print, append, delete, move, read, substitute, undo, put, join, shifts,
// source, @) and the global command, maps and abbreviations, digraphs and colours.
#pragma once

#include <cstdint>

#include "ex/bprint.h"
#include "ex/lquill.h"
#include "term/attr.h"

namespace quill {

// The line printer of the ex output: the line formatter writing to the screen's ex area.
class LBPRINT : public BPRINT {
public:
    void print_char(char c) override;              // one character
    void print_string(const char *text) override;  // through the curses output
    void print_newline() override;                 // a line break
    void print_tab() override;                     // nothing: tabs arrive already formatted
};

extern std::uint16_t doingglobal;     // 1 while a global command runs its command on each line
extern std::int32_t printed_line;     // the last line print, list or number showed; 0 = none
extern std::int32_t printed_changes;  // `changes` just after it was shown

// The longest line the text can hold: with its newline it must fit in a block's 2047 bytes of
// text. Commands that build lines refuse longer ones, and a read breaks them at this length.
constexpr int TEXT_LINE_MAX = 2046;

// Size of the buffer that @ runs: a cut buffer of this many bytes or more is refused.
constexpr int AT_BUFFER_SIZE = 1000;

// Handlers of the command table; all take (from, to, identity, bang, argument).
void cmd_print(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_append(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_delete(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_join(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_move(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_read(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_substitute(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_undo(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_put(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_shift(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_source(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_at(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_global(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_map(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_digraph(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_color(LINEPOS from, LINEPOS to, int id, int bang, char *extra);

// Back to a freshly started editor: the substitute flags cleared, no @ running.
void cmd2_reset();

constexpr int COLOR_ROLES =
    ATTR_COUNT;  // display roles, one per screen attribute code: normal,
                 // standout, bold, quit, underlined, italics, popup, visible

// Text attribute of each role (bits 0-2 foreground, 3 bright, 4-6 background, 7 blinking);
// role 0 is 0 until the first color command.
extern unsigned char colors[COLOR_ROLES];

// Writes the colour commands to an open start-up file.
void savecolor(int fd);

}  // namespace quill
