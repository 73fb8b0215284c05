#include "ex/opts.h"

namespace quill {

// Stand-ins until the option table is built.
void initopts() {}
void setopts(char *) {}
void dumpopts(bool) {}
void saveopts(int) {}

}  // namespace quill
