#include "visual/cut.h"

#include <cstdio>
#include <unistd.h>

#include "buffer/blk.h"
#include "buffer/tmp.h"

namespace quill {

// Least forms until the cut buffers exist: no buffer holds a block, so a given-up temp file goes.
int cutneeds(std::uint16_t *) {
    return 0;
}

void cutswitch() {
    if (tmpfd >= 0) {
        storename(nullptr);
        close(tmpfd);
        tmpfd = -1;
    }
    if (tmpname[0] != '\0') {
        std::remove(tmpname);
        tmpname[0] = '\0';
    }
}

void cutend() {
    cutswitch();
}

}  // namespace quill
