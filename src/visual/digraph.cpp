#include "visual/digraph.h"

namespace quill {

// Least forms until the digraph table exists: no entries, nothing to save.
void do_digraph(int, const char *) {}
void load_builtin_digraphs() {}
void savedigs(int) {}

}  // namespace quill
