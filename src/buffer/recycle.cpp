#include "buffer/recycle.h"

#include <cstring>
#include <unistd.h>

#include "buffer/blk.h"
#include "term/tio.h"
#include "visual/cut.h"

namespace quill {

unsigned char freemap[512];

namespace {

constexpr int MAPBITS = 8 * sizeof freemap;  // physical blocks the map covers

void keep(std::uint16_t block) {
    if (block < MAPBITS) {
        freemap[block / 8] &= static_cast<unsigned char>(~(1u << (block & 7)));
    }
}

}  // namespace

void garbage() {
    std::memset(freemap, 0xFF, sizeof freemap);
    keep(0);
    keep(1);
    for (int i = 1; i < MAXBLKS; i++) {
        keep(hdr.n[i]);
    }
    BLK oldhdr;
    if (pread(tmpfd, oldhdr.c, BLKSIZE, 0) != BLKSIZE) {
        msg("garbage() failed to read oldhdr??");
        std::memset(freemap, 0, sizeof freemap);
        return;
    }
    for (int i = 1; i < MAXBLKS; i++) {
        keep(oldhdr.n[i]);
    }
    int needed = cutneeds(oldhdr.n);
    for (int i = 0; i < needed && i < MAXBLKS; i++) {
        keep(oldhdr.n[i]);
    }
}

std::int32_t allocate() {
    for (int byte = 0; byte < static_cast<int>(sizeof freemap); byte++) {
        if (freemap[byte] != 0) {
            int bit = __builtin_ctz(freemap[byte]);
            freemap[byte] &= static_cast<unsigned char>(~(1u << bit));
            return (byte * 8 + bit) * BLKSIZE;
        }
    }
    return static_cast<std::int32_t>(lseek(tmpfd, 0, SEEK_END));
}

}  // namespace quill
