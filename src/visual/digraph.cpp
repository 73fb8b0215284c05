#include "visual/digraph.h"

namespace quill {

// Until the digraph table exists no pair composes anything.
int digraph(int, int second) {
    return second;
}

// Least forms until the digraph table exists: no entries, nothing to save.
void do_digraph(int, const char *) {}
void load_builtin_digraphs() {}
void savedigs(int) {}

}  // namespace quill
