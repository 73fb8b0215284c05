#include "visual/digraph.h"

namespace quill {

// Until the digraph table exists no pair composes anything.
int digraph(int, int second) {
    return second;
}

}  // namespace quill
