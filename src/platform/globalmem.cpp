/*
 * Hands out zeroed heap blocks under numbered handles and keeps them in one table, where a handle
 * is looked up before its storage is touched. A block carries a lock count and a clipboard claim,
 * and between them these decide whether it may be resized, freed or claimed. live_bytes has to
 * follow the table while the program runs, because new requests are checked against the limit with
 * it.
 */
#include "platform/globalmem.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace quill {

namespace {

struct Block {
    unsigned char *bytes;  // malloc'ed storage of size bytes
    std::size_t size;      // bytes in the block, at least 1
    int locks;             // outstanding GlobalLock calls
    bool claimed;          // belongs to the clipboard
};

std::unordered_map<std::uintptr_t, Block> blocks;             // live blocks by handle number
std::uintptr_t last_handle = 0;                               // numbers are never reused
std::size_t live_bytes = 0;                                   // bytes of all live blocks
std::size_t limit = std::numeric_limits<std::size_t>::max();  // live_bytes may not pass it

// Releases the storage of the blocks still alive (the clipboard's) when the program ends, before
// the table that names them goes.
struct ReleaseAtExit {
    // Statics of one file are destroyed in reverse order of definition, so this object must stay
    // defined after blocks.
    ~ReleaseAtExit() {
        for (auto &entry : blocks) {
            std::free(entry.second.bytes);
        }
        blocks.clear();
    }
} release_at_exit;

HGLOBAL handle_of(std::uintptr_t number) {
    return reinterpret_cast<HGLOBAL>(number);
}

// The pointer stays good while other blocks are added, since an unordered_map does not move its
// elements; erasing this block ends it.
Block *find_block(HGLOBAL handle) {
    auto found = blocks.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == blocks.end() ? nullptr : &found->second;
}

bool fits(std::size_t more) {
    // Subtracting from limit instead of adding to live_bytes avoids overflow. With limit 100 and
    // 70 live, 30 more fit (70 <= 70) and 31 do not (70 <= 69).
    return more <= limit && live_bytes <= limit - more;
}

void erase_block(HGLOBAL handle) {
    auto found = blocks.find(reinterpret_cast<std::uintptr_t>(handle));
    // The handle must name a live block: found is used without a check.
    live_bytes -= found->second.size;
    std::free(found->second.bytes);
    blocks.erase(found);
}

}  // namespace

HGLOBAL GlobalAlloc(UINT, std::size_t bytes) {
    if (bytes == 0 || !fits(bytes)) {
        return nullptr;
    }
    auto *storage = static_cast<unsigned char *>(std::calloc(bytes, 1));
    if (storage == nullptr) {
        return nullptr;
    }
    // Counting up before use makes the first handle 1, so no block gets the null handle.
    blocks.emplace(++last_handle, Block{storage, bytes, 0, false});
    live_bytes += bytes;
    return handle_of(last_handle);
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, std::size_t bytes, UINT) {
    Block *block = find_block(handle);
    if (block == nullptr || block->claimed || bytes == 0) {
        return nullptr;
    }
    if (bytes > block->size && !fits(bytes - block->size)) {
        return nullptr;
    }
    // The new storage is obtained before the old is freed, so a failure leaves the block as it
    // was. Growing from 4 bytes to 10 copies 4 and zeroes 6; shrinking from 10 to 4 copies 4 and
    // zeroes none.
    auto *storage = static_cast<unsigned char *>(std::malloc(bytes));
    if (storage == nullptr) {
        return nullptr;
    }
    std::size_t kept = bytes < block->size ? bytes : block->size;
    std::memcpy(storage, block->bytes, kept);
    std::memset(storage + kept, 0, bytes - kept);
    std::free(block->bytes);
    live_bytes = live_bytes - block->size + bytes;
    block->bytes = storage;
    block->size = bytes;
    return handle;
}

void *GlobalLock(HGLOBAL handle) {
    Block *block = find_block(handle);
    if (block == nullptr) {
        return nullptr;
    }
    ++block->locks;
    return block->bytes;
}

bool GlobalUnlock(HGLOBAL handle) {
    Block *block = find_block(handle);
    if (block == nullptr || block->locks == 0) {
        return false;
    }
    return --block->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    if (handle == nullptr) {
        return nullptr;
    }
    Block *block = find_block(handle);
    if (block == nullptr || block->locks > 0 || block->claimed) {
        return handle;
    }
    erase_block(handle);
    return nullptr;
}

bool globalmem_claim(HGLOBAL handle) {
    Block *block = find_block(handle);
    if (block == nullptr || block->locks > 0 || block->claimed) {
        return false;
    }
    block->claimed = true;
    return true;
}

void globalmem_release(HGLOBAL handle) {
    if (find_block(handle) != nullptr) {
        erase_block(handle);
    }
}

bool globalmem_locked(HGLOBAL handle) {
    Block *block = find_block(handle);
    return block != nullptr && block->locks > 0;
}

std::size_t globalmem_size(HGLOBAL handle) {
    Block *block = find_block(handle);
    return block == nullptr ? 0 : block->size;
}

void globalmem_set_limit(std::size_t bytes) {
    limit = bytes;
}

std::size_t globalmem_live_blocks() {
    return blocks.size();
}

void globalmem_reset() {
    for (auto &entry : blocks) {
        std::free(entry.second.bytes);
    }
    // last_handle is left alone, so handles from before the reset stay stale.
    blocks.clear();
    live_bytes = 0;
    limit = std::numeric_limits<std::size_t>::max();
}

}  // namespace quill
