/*
 * Prints the failed condition, its place and at most 32 stack frames to standard error, then
 * aborts the program.
 */
#include "platform/assert.h"

#include <cstdio>
#include <cstdlib>
#include <execinfo.h>

namespace quill {

void assertion_failed(const char *condition, const char *file, int line) {
    std::fprintf(stderr, "quill: assertion failed: %s (%s:%d)\n", condition, file, line);
    void *frames[32];
    backtrace_symbols_fd(frames, backtrace(frames, 32), 2);
    std::abort();
}

}  // namespace quill
