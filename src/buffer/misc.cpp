#include "buffer/misc.h"

#include <algorithm>
#include <cstring>

#include "buffer/blk.h"
#include "platform/assert.h"

namespace quill {

namespace {

char linebuf[BLKSIZE];          // the text fetchline returns
std::int32_t next_line = 0;     // line a sequential read would copy next, 0 = none
std::int32_t next_changes;      // changes when next_line was remembered
const char *next_text;          // where next_line starts in its cached block
const char *next_end;           // end of that block
std::int32_t block_last;        // last line of the block next_text points into
std::int32_t last_line = 0;     // line fetched last, 0 = none ...
std::int32_t last_changes;      // ... while changes had this value ...
const char *last_text;          // ... starting here in its cached block ...
const char *last_block_start;   // ... which starts here
std::int32_t last_block_first;  // first line of that block
bool pfetch_valid = false;      // ptext still describes pline
std::int32_t pfetch_changes;    // changes when pline was fetched

// Start of the line after the one at text, bounded by the end of the block.
const char *after_line(const char *text, const char *end) {
    const char *newline = static_cast<const char *>(std::memchr(text, '\n', end - text));
    return newline ? newline + 1 : end;
}

}  // namespace

char *ptext = linebuf;
int plen = 0;
std::int32_t pline = 0;

char *fetchline(std::int32_t line) {
    QUILL_ASSERT(line >= 1 && line <= nlines);
    const char *text;
    const char *end;
    if (changes == next_changes && line == next_line && next_line != 0) {
        text = next_text;
        end = next_end;
    } else if (changes == last_changes && line == last_line - 1 && line >= last_block_first &&
               last_line != 0) {
        // Reading backwards: the line before the last one, in the same block.
        const void *newline =
            last_text - 1 > last_block_start
                ? memrchr(last_block_start, '\n', last_text - 1 - last_block_start)
                : nullptr;
        text = newline ? static_cast<const char *>(newline) + 1 : last_block_start;
        end = next_end;
    } else {
        int i = blk_holding(line);
        block_last = lnum[i];
        const BLK *block = blkget(i);
        end = block->c + BLKSIZE;
        text = block->c;
        last_block_start = block->c;
        last_block_first = lnum[i - 1] + 1;
        for (std::int32_t l = lnum[i - 1] + 1; l < line; l++) {
            text = after_line(text, end);
        }
    }
    const char *newline = static_cast<const char *>(std::memchr(text, '\n', end - text));
    const char *stop = text + strnlen(text, (newline ? newline : end) - text);
    std::size_t length = static_cast<std::size_t>(stop - text);
    length = length < BLKSIZE - 1 ? length : BLKSIZE - 1;
    std::memcpy(linebuf, text, length);
    linebuf[length] = '\0';
    last_line = line;
    last_changes = changes;
    last_text = text;
    next_end = end;
    if (line == block_last || stop >= end || *stop != '\n') {
        next_line = 0;
    } else {
        next_line = line + 1;
        next_changes = changes;
        next_text = stop + 1;
    }
    pfetch_valid = false;
    return linebuf;
}

void pfetch(std::int32_t line) {
    QUILL_ASSERT(line >= 1 && line <= nlines);
    if (pfetch_valid && line == pline && changes == pfetch_changes) {
        return;
    }
    pline = line;
    ptext = fetchline(line);
    plen = static_cast<int>(std::strlen(ptext));
    pfetch_changes = changes;
    pfetch_valid = true;
}

namespace {

// Start of the line that holds the byte at, in a block starting at base.
const char *line_start(const char *base, const char *at) {
    const void *newline =
        at > base ? memrchr(base, '\n', static_cast<std::size_t>(at - base)) : nullptr;
    return newline ? static_cast<const char *>(newline) + 1 : base;
}

// The last place in [from, end) where needle stands, or null.
const char *last_holding(const char *from, const char *end, const char *needle,
                         std::size_t length) {
    const char *found = nullptr;
    for (const char *at = from; end - at >= static_cast<std::ptrdiff_t>(length);) {
        const void *hit = memmem(at, static_cast<std::size_t>(end - at), needle, length);
        if (hit == nullptr) {
            break;
        }
        found = static_cast<const char *>(hit);
        at = found + 1;
    }
    return found;
}

// The line of block i (whose first line is first, text at base) that holds the byte at.
std::int32_t line_of(const char *base, std::int32_t first, const char *at) {
    return first + static_cast<std::int32_t>(std::count(base, at, '\n'));
}

}  // namespace

std::int32_t find_line_holding(std::int32_t from, std::int32_t to, const char *needle,
                               std::size_t length) {
    QUILL_ASSERT(from >= 1 && from <= nlines && to >= 1 && to <= nlines && length > 0);
    bool backward = to < from;
    std::int32_t low = backward ? to : from, high = backward ? from : to;
    int i = blk_holding(backward ? high : low);
    for (; i >= 1 && i <= blk_last() && lnum[i] >= low && lnum[i - 1] < high;
         i += backward ? -1 : 1) {
        const BLK *block = blkget(i);
        const char *base = block->c;
        const char *end = base + strnlen(base, BLKSIZE);
        std::int32_t first = lnum[i - 1] + 1;
        // The part of the block from line low to the end of line high.
        const char *begin = base;
        for (std::int32_t l = first; l < low && begin < end; l++) {
            begin = after_line(begin, end);
        }
        const char *stop = end;
        if (high < lnum[i]) {
            stop = begin;
            for (std::int32_t l = std::max(first, low); l <= high && stop < end; l++) {
                stop = after_line(stop, end);
            }
        }
        const char *hit =
            backward ? last_holding(begin, stop, needle, length)
                     : static_cast<const char *>(
                           memmem(begin, static_cast<std::size_t>(stop - begin), needle, length));
        if (hit != nullptr) {
            std::int32_t line = line_of(base, first, hit);
            fetchline_hint(i, line, line_start(base, hit));
            return line;
        }
    }
    return 0;
}

void fetchline_hint(int block, std::int32_t line, const char *text) {
    const BLK *cached = blk_cached(block);
    if (cached == nullptr || line > lnum[block]) {
        next_line = 0;
        return;
    }
    next_line = line;
    next_changes = changes;
    next_text = text;
    next_end = cached->c + BLKSIZE;
    block_last = lnum[block];
    last_block_start = cached->c;
    last_block_first = lnum[block - 1] + 1;
}

const char *fetchline_known(const BLK *block, std::int32_t line, std::int32_t seen) {
    if (seen != changes && seen != last_changes && seen != next_changes) {
        return nullptr;
    }
    if (line == last_line && seen == last_changes && last_line != 0 &&
        last_block_start == block->c) {
        return last_text;
    }
    if (line == next_line && seen == next_changes && next_line != 0 &&
        next_end == block->c + BLKSIZE) {
        return next_text;
    }
    return nullptr;
}

void fetchline_reset() {
    next_line = 0;
    last_line = 0;
    pfetch_valid = false;
    pline = 0;
    plen = 0;
    linebuf[0] = '\0';
    ptext = linebuf;
}

}  // namespace quill
