// Free physical blocks of the temp file, and writing blocks into it.
#pragma once

#include <cstdint>
#include <sys/types.h>
#include <vector>

namespace quill {

// Bit (b & 63) of word b / 64 set: physical block b (below the file's end) may be reused.
extern std::vector<std::uint64_t> freemap;

// Rebuilds freemap: every block of the file is free but blocks 0 and 1, the blocks of the
// header, of the header saved for undo and of the one before it, the header chain block 0 leads to,
// and the blocks cut buffers name.
void garbage();
// Byte position where the next block is to be written: the lowest free block, else a new one at
// the end. Before the file grows by many blocks the free map is rebuilt (unless may_collect is
// false: blocks handed out but not yet named by any table), so blocks nothing needs any more
// are reused first.
off_t allocate(bool may_collect = true);
// The same for up to `wanted` blocks that follow each other in the file: *got of them (at least
// one) are handed out from the position returned.
off_t allocate_run(int wanted, int *got);
// Writes count blocks at position (from allocate). False, with errno set, when they could not
// all be written; what a failed write added to the end of the file is taken off again.
bool blkwrite(const void *bytes, int count, off_t position);

}  // namespace quill
