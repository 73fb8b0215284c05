// The file and buffer commands (write, edit, the argument list, quit, cd, marks, set, version,
// mkexrc) and the commands that jump between files: tags, error lists and make.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ex/lquill.h"

namespace quill {

// The version text and the compiler that built the program.
constexpr char VERSION_TEXT[] = "Based on Finch by the Quill authors";
#if defined(__clang__)
constexpr char COMPILER_NAME[] = "clang " __clang_version__;
#elif defined(__GNUC__)
constexpr char COMPILER_NAME[] = "GCC " __VERSION__;
#else
constexpr char COMPILER_NAME[] = "an unknown compiler";
#endif

// Handlers of the command table; all take (from, to, identity, bang, argument).
void cmd_write(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_edit(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_file(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_next(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_args(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_xit(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_cd(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_mark(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_set(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_version(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_comment(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_mkexrc(LINEPOS from, LINEPOS to, int id, int bang, char *extra);

// Tags, the tag stack, error lists and the compiler commands.
void cmd_tag(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_pop(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_errlist(LINEPOS from, LINEPOS to, int id, int bang, char *extra);
void cmd_make(LINEPOS from, LINEPOS to, int id, int bang, char *extra);

// Writes the lines from..to (both with column 0) to the file named by extra, which may begin
// with ">>" to append. for_filter: the caller is the filter, which neither checks for an
// existing file nor changes the alternate file. Returns false after a message.
bool write_range(LINEPOS from, LINEPOS to, int bang, const char *extra, bool for_filter);

// Parses one line of compiler output: the file name (into file, room bytes), the line number
// and where the message text starts. False when the line is not an error message (the file
// is not checked here).
bool parse_error_line(const char *line, char *file, std::size_t room, std::int32_t *number,
                      const char **message);

// Back to the state of a freshly started editor (for tests).
void cmd1_reset();
void tags_reset();  // no previous tag, an empty tag stack, no open error list

}  // namespace quill
