// Other programs and conditions: the shell commands, filtering lines through a program, and the
// conditional commands of start-up files.
#pragma once

#include "ex/lquill.h"

namespace quill {

// Handlers of the command table; all take (from, to, identity, bang, argument).
void cmd_shell(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_if(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_then(LINEPOS from, LINEPOS to, int id, int bang, char *extra);

// Sends the lines from..to (to 0: no input) to the program named by command; with read_back
// its output replaces them. 0 on success, -1 after a message.
int filter(LINEPOS from, LINEPOS to, char *command, bool read_back);

}  // namespace quill
