#include "buffer/recycle.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "buffer/blk.h"
#include "term/tio.h"
#include "visual/cut.h"

namespace quill {

unsigned char freemap[512];

namespace {

constexpr int MAPBITS = 8 * sizeof freemap;  // physical blocks the map covers
constexpr int COLLECT_AFTER = 64;  // blocks handed out before the map is rebuilt to spare growth
int next_byte = 0;                 // no byte of the map before this one has a free block
bool unreadable = false;  // the last rebuild could not read the stored header: reuse nothing
long file_blocks = 0;     // blocks the temp file holds (its end)
int handed_out = 0;       // blocks allocated since the map was rebuilt

// The lowest free block of the map, taken out of it; -1 when none is free.
int take_free() {
    for (int byte = next_byte; byte < static_cast<int>(sizeof freemap); byte++) {
        if (freemap[byte] != 0) {
            int bit = __builtin_ctz(freemap[byte]);
            freemap[byte] &= static_cast<unsigned char>(~(1u << bit));
            next_byte = byte;
            return byte * 8 + bit;
        }
    }
    next_byte = static_cast<int>(sizeof freemap);
    return -1;
}

void keep(std::uint16_t block) {
    if (block < MAPBITS) {
        freemap[block / 8] &= static_cast<unsigned char>(~(1u << (block & 7)));
    }
}

}  // namespace

void garbage() {
    next_byte = 0;
    handed_out = 0;
    off_t end = lseek(tmpfd, 0, SEEK_END);
    file_blocks = end > 0 ? static_cast<long>(end / BLKSIZE) : 0;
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
        unreadable = true;
        return;
    }
    unreadable = false;
    for (int i = 1; i < MAXBLKS; i++) {
        keep(oldhdr.n[i]);
    }
    int needed = cutneeds(oldhdr.n);
    for (int i = 0; i < needed && i < MAXBLKS; i++) {
        keep(oldhdr.n[i]);
    }
}

std::int32_t allocate(bool may_collect) {
    int block = take_free();
    // Before the file grows, blocks that nothing needs any more are looked for.
    bool grows = block < 0 || block >= file_blocks;
    if (grows && may_collect && !unreadable && (block < 0 || handed_out >= COLLECT_AFTER)) {
        garbage();
        block = take_free();
    }
    if (block < 0) {
        return static_cast<std::int32_t>(lseek(tmpfd, 0, SEEK_END));
    }
    handed_out++;
    file_blocks = std::max<long>(file_blocks, block + 1);
    return block * BLKSIZE;
}

}  // namespace quill
