// The editor's main routine: the command line, the start-up sequence, the mode loop, shut-down.
#pragma once

namespace quill {

constexpr int ARGS_SIZE = 2048;  // bytes of the argument list

extern char args[ARGS_SIZE];  // the argument list: names separated by NUL bytes once installed
extern int nargs;             // names in args (1 for the empty list)
extern int argno;             // index of the current name; -1 before the first file is opened

// Answers a command line that asks only for a text: --help or -? (the usage, with more_usage,
// the program's own flags, after the editor's), --version, -r or -L (the preserved texts). The
// answer goes to standard output and the process ends; returns when none is asked for.
void answer_requests(int argc, char **argv, const char *more_usage);

// Runs the editor on the command line (argv[0] is the program's path) until the user quits.
// Ends the process itself only for --help, -?, --version, -r, -L and the fatal paths.
void win_api_main(int argc, char **argv);

// Back to the state of a freshly started editor (for tests).
void main_reset();

}  // namespace quill
