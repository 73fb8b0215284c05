// The text commands (print, append, delete, move, read, substitute, undo, put, join, shifts,
// source, @) and the global command, maps and abbreviations, digraphs and colours.
#pragma once

#include "ex/lquill.h"

namespace quill {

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

// Writes the colour commands to an open start-up file.
void savecolor(int fd);

}  // namespace quill
