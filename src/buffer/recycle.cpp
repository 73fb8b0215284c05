#include "buffer/recycle.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

#include "buffer/blk.h"
#include "visual/cut.h"

namespace quill {

std::vector<std::uint64_t> freemap;

namespace {

constexpr std::uint32_t COLLECT_AFTER = 64;  // least blocks handed out before a rebuild
std::size_t next_word = 0;                   // no word of the map before this one has a free block
std::uint32_t file_end = 0;                  // blocks the temp file holds, all written
std::uint32_t next_new = 0;                  // the next block handed out at the end of the file
std::uint32_t handed_out = 0;                // blocks allocated since the map was rebuilt

// The lowest free block of the map, taken out of it; -1 when none is free.
std::int64_t take_free() {
    for (std::size_t word = next_word; word < freemap.size(); word++) {
        if (freemap[word] != 0) {
            int bit = __builtin_ctzll(freemap[word]);
            freemap[word] &= ~(1ULL << bit);
            next_word = word;
            return static_cast<std::int64_t>(word * 64 + bit);
        }
    }
    next_word = freemap.size();
    return -1;
}

void keep(std::uint32_t block) {
    if (block < file_end) {
        freemap[block / 64] &= ~(1ULL << (block & 63));
    }
}

void keep_all(const std::vector<std::uint32_t> &blocks) {
    for (std::uint32_t block : blocks) {
        keep(block);
    }
}

}  // namespace

void garbage() {
    off_t end = lseek(tmpfd, 0, SEEK_END);
    file_end = end > 0 ? static_cast<std::uint32_t>(end / BLKSIZE) : 0;
    next_new = file_end;
    next_word = 0;
    handed_out = 0;
    freemap.assign((file_end + 63) / 64, ~0ULL);
    if (file_end % 64 != 0) {
        freemap.back() = (1ULL << (file_end % 64)) - 1;
    }
    keep(0);
    keep(1);
    keep_all(hdr.n);
    keep_all(blk_saved_header().n);
    keep_all(blk_prior_header().n);
    keep_all(blk_header_chain());
    std::vector<std::uint32_t> needed;
    cutneeds(needed);
    keep_all(needed);
}

off_t allocate(bool may_collect) {
    std::int64_t block = take_free();
    // A rebuild costs a walk of the tables, so it waits until the file would grow by a good
    // part of the text.
    if (block < 0 && may_collect && handed_out >= COLLECT_AFTER + hdr.n.size() / 2) {
        garbage();
        block = take_free();
    }
    if (block < 0) {
        block = next_new++;
    }
    handed_out++;
    return static_cast<off_t>(block) * BLKSIZE;
}

off_t allocate_run(int wanted, int *got) {
    off_t position = allocate();
    auto block = static_cast<std::uint32_t>(position / BLKSIZE);
    *got = 1;
    if (block + 1 == next_new) {
        // At the end of the file: the blocks after it are new too.
        for (; *got < wanted; ++*got) {
            next_new++;
        }
    } else {
        for (std::uint32_t next = block + 1;
             *got < wanted && next < file_end && (freemap[next / 64] & (1ULL << (next & 63))) != 0;
             next++, ++*got) {
            freemap[next / 64] &= ~(1ULL << (next & 63));
        }
    }
    handed_out += static_cast<std::uint32_t>(*got - 1);
    return position;
}

bool blkwrite(const void *bytes, int count, off_t position) {
    std::size_t size = static_cast<std::size_t>(count) * BLKSIZE;
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = pwrite(tmpfd, static_cast<const char *>(bytes) + done, size - done,
                           position + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = ENOSPC;
            }
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    auto first = static_cast<std::uint32_t>(position / BLKSIZE);
    for (int k = 0; k < count; k++) {
        const char *now = static_cast<const char *>(bytes) + k * BLKSIZE;
        blk_note_written(first + k, done == size ? now : nullptr);
    }
    if (done == size) {
        file_end = std::max(file_end, first + count);
        return true;
    }
    int error = errno;
    if (position + static_cast<off_t>(done) > static_cast<off_t>(file_end) * BLKSIZE) {
        // A partial block at the end would misplace every block appended after it.
        if (ftruncate(tmpfd, static_cast<off_t>(file_end) * BLKSIZE) != 0) {
            // The next rebuild counts the partial block as a free one.
        }
    }
    errno = error;
    return false;
}

}  // namespace quill
