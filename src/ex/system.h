// Other programs and conditions: the shell commands, filtering lines through a program, running
// a program with its output read back, and the conditional commands of start-up files.
#pragma once

#include "ex/lquill.h"

namespace quill {

// Handlers of the command table; all take (from, to, identity, bang, argument).
void cmd_shell(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_if(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_then(LINEPOS from, LINEPOS to, int id, int bang, char *extra);

// Sends the lines from..to (to 0: no input) to the program named by command; with read_back
// its output replaces them (goes after from when to is 0), else it is written as ex output.
// 0 on success, -1 after a message; the text is unchanged when no output came back from a
// program that failed.
int filter(LINEPOS from, LINEPOS to, char *command, bool read_back);

// Starts command through the shell option's program with "-c", its standard input from the
// open file input (0: none). Returns a descriptor from which its standard output is read, or -1
// after a message. Its standard error is kept and shown as ex output by rpclose.
int rpipe(const char *command, int input);

// Closes a descriptor of rpipe, waits for the program and shows what it wrote to its standard
// error. Returns its exit status (128 + the signal when a signal ended it), -1 for no program.
int rpclose(int handle);

// Runs command through the shell in the foreground and waits for it; its output goes to the
// editor's standard output (in batch its standard input is empty). A non-null argument is given
// to the command as $1, so that no shell parses it. Returns its exit status, or -1 when it could
// not start. The caller suspends the screen layer.
int run_program(const char *command, const char *argument = nullptr);

// run_program with the screen layer suspended around it; in visual mode on a terminal the output
// stays in view until Return.
void run_in_foreground(const char *command, const char *argument = nullptr);

// True (after the message) when the option safer forbids starting a program.
bool refused_by_safer();

// Creates a temp file "<directory>/<prefix>XXXXXX" exclusively with permissions 0600 and removes
// its name at once, so no file remains on any path. The open descriptor, or -1.
int open_temp_file(const char *prefix);

constexpr int PREVIOUS_COMMAND_SIZE = 132;  // bytes of the previous shell command, NUL included

// Back to the state of a freshly started editor (for tests).
void system_reset();

}  // namespace quill
