#include "buffer/blk.h"

namespace quill {

BLK hdr;
std::int32_t lnum[MAXBLKS];
std::int32_t nlines = 0;
int tmpfd = -1;
BLK tmpblk;
LINEPOS mark[NMARKS];
LINEPOS cursor = 0;
char U_text[BLKSIZE];
std::int32_t U_line = 0;
std::uint16_t bavar = 0;
int do_depth = 0;

// Stand-ins until the store is built.
void blkinit() {}
BLK *blkget(int) {
    return &hdr;
}
void blkdirty(BLK *) {}
BLK *blkadd(int) {
    return &hdr;
}
void blksync() {}
void sync() {}
void beforedo(bool) {}
void afterdo() {}
void abortdo() {}
bool undo() {
    return false;
}

}  // namespace quill
