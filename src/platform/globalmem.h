// Global memory: movable blocks named by handles, the form in which text is handed to and taken
// from the clipboard. A block's address is valid only between GlobalLock and GlobalUnlock.
// Handles are never reused, so a stale handle is refused instead of naming another block.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

namespace quill {

struct GlobalMemoryBlock;             // never defined: handles are opaque
using HGLOBAL = GlobalMemoryBlock *;  // a block's handle; null for none

constexpr UINT GMEM_MOVEABLE = 0x0001;  // the block may move while unlocked (every block does)
constexpr UINT GMEM_ZEROINIT = 0x0002;  // new bytes are zero (they always are)
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A new block of bytes zero bytes. Pre: bytes > 0. Null when memory is short.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);

// Resizes the block, keeping its contents up to the smaller size; new bytes are zero. Returns
// the same handle, or null on failure (the block is then unchanged). The block may move: an
// address from an earlier GlobalLock is invalid afterwards (lock again; the lock count is kept).
// Refused for a block that belongs to the clipboard and for bytes 0.
HGLOBAL GlobalReAlloc(HGLOBAL block, std::size_t bytes, UINT flags);

// The block's address, counting one more lock; null for an invalid handle.
void *GlobalLock(HGLOBAL block);

// Counts one lock less; true while the block is still locked, false once it is not (or was
// not locked, or the handle is invalid).
bool GlobalUnlock(HGLOBAL block);

// Frees the block: null on success; the handle itself when the block cannot be freed (an
// invalid handle, a locked block, or a block that belongs to the clipboard).
HGLOBAL GlobalFree(HGLOBAL block);

// For the clipboard layer: a block handed to the clipboard belongs to it until released.
bool globalmem_claim(HGLOBAL block);        // false for an invalid, locked or already claimed block
void globalmem_release(HGLOBAL block);      // frees a claimed block
bool globalmem_locked(HGLOBAL block);       // whether the block has outstanding locks
std::size_t globalmem_size(HGLOBAL block);  // bytes in the block, 0 for an invalid handle

// For tests: a limit on the bytes of all live blocks (allocations beyond it fail), the number
// of live blocks, and a reset that frees every block and lifts the limit.
void globalmem_set_limit(std::size_t bytes);
std::size_t globalmem_live_blocks();
void globalmem_reset();

}  // namespace quill
