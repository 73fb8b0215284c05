#include "buffer/blk.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "buffer/misc.h"
#include "buffer/recycle.h"
#include "buffer/tmp.h"
#include "ex/optvar.h"
#include "term/redraw.h"
#include "term/tio.h"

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

namespace {

constexpr int NBUFS = 5;               // buffers in the block cache
constexpr int WARN_ENTRY = 1014;       // in use: the table is within ten entries of full
constexpr int OVERFLOW_ENTRY = 1022;   // in use: no block can be added
constexpr long MAX_PHYSICAL = 0xFFFF;  // largest physical block number a header entry holds

struct BLKBUF {
    BLK buf;                    // the block's bytes
    std::uint16_t logical = 0;  // logical block held, 0 = buffer empty
    bool dirty = false;         // changed since read or written
};

BLKBUF blkbuf[NBUFS];         // the block cache
BLKBUF *toonew = nullptr;     // buffer returned by the last blkget/blkadd
BLKBUF *newtoo = nullptr;     // buffer returned by the one before
int reuse = 0;                // round-robin reuse cursor (index into blkbuf)
bool in_change = false;       // the outermost beforedo stored the text before the change
bool warned = false;          // the overflow warning was shown ...
std::int32_t warned_changes;  // ... while changes had this value

std::int32_t undo_lnum[MAXBLKS];  // lnum at the start of the last change
LINEPOS undo_mark[NMARKS];        // the marks at the start of the last change
std::int32_t undo_nlines = 0;     // nlines at the start of the last change
LINEPOS undo_cursor = 0;          // the cursor at the start of the last change

void touch(BLKBUF *b) {
    if (b != toonew) {
        newtoo = toonew;
        toonew = b;
    }
}

BLKBUF *find_buffer(const BLK *block) {
    for (BLKBUF &b : blkbuf) {
        if (&b.buf == block) {
            return &b;
        }
    }
    return nullptr;
}

void empty_buffer(BLKBUF *b) {
    b->logical = 0;
    b->dirty = false;
}

int count_newlines(const BLK *block) {
    const char *end = static_cast<const char *>(std::memchr(block->c, '\0', BLKSIZE));
    return static_cast<int>(std::count(block->c, end ? end : block->c + BLKSIZE, '\n'));
}

void delete_block(BLKBUF *b) {
    int k = b->logical;
    for (BLKBUF &other : blkbuf) {
        if (other.logical > k) {
            other.logical--;
        }
    }
    empty_buffer(b);
    std::memmove(&hdr.n[k], &hdr.n[k + 1], (MAXBLKS - 1 - k) * sizeof hdr.n[0]);
    std::memmove(&lnum[k], &lnum[k + 1], (MAXBLKS - 1 - k) * sizeof lnum[0]);
    hdr.n[MAXBLKS - 1] = 0;
    lnum[MAXBLKS - 1] = LNUM_END;
}

// Writes one cache buffer to a fresh place in the temp file when it needs it.
void blkput(BLKBUF *b) {
    if (b->logical != 0 && b->buf.c[0] == '\0') {
        blkdirty(&b->buf);
    }
    if (b->logical == 0 || (hdr.n[b->logical] != 0 && !b->dirty)) {
        return;
    }
    std::int32_t position = allocate();
    if (position < 0 || position / BLKSIZE > MAX_PHYSICAL ||
        pwrite(tmpfd, b->buf.c, BLKSIZE, position) != BLKSIZE) {
        msg("Trouble writing to tmp file");
        deathtrap(0);
    }
    b->dirty = false;
    hdr.n[b->logical] = static_cast<std::uint16_t>(position / BLKSIZE);
}

void write_header() {
    if (pwrite(tmpfd, hdr.c, BLKSIZE, 0) != BLKSIZE) {
        msg("Trouble writing header to tmp file");
        deathtrap(0);
    }
}

}  // namespace

void blkinit() {
    for (BLKBUF &b : blkbuf) {
        empty_buffer(&b);
    }
    toonew = newtoo = nullptr;
    reuse = 0;
    std::memset(hdr.c, 0, sizeof hdr.c);
    fetchline_reset();
}

BLK *blkget(int logical) {
    if (logical == 0) {
        return &hdr;
    }
    for (BLKBUF &b : blkbuf) {
        if (b.logical == logical) {
            touch(&b);
            return &b.buf;
        }
    }
    BLKBUF *chosen;
    do {
        chosen = &blkbuf[reuse];
        reuse = (reuse + 1) % NBUFS;
    } while (chosen == toonew || chosen == newtoo);
    blkput(chosen);
    chosen->logical = static_cast<std::uint16_t>(logical);
    if (hdr.n[logical] != 0) {
        ssize_t got =
            pread(tmpfd, chosen->buf.c, BLKSIZE, static_cast<off_t>(hdr.n[logical]) * BLKSIZE);
        if (got != BLKSIZE) {
            msg("Error reading back from tmp file!");
        }
    } else {
        std::memset(chosen->buf.c, 0, BLKSIZE);
    }
    changes++;
    chosen->dirty = false;
    touch(chosen);
    return &chosen->buf;
}

void blkdirty(BLK *block) {
    BLKBUF *b = find_buffer(block);
    if (b == nullptr || b->logical == 0) {
        return;
    }
    int k = b->logical;
    if (lnum[k] == LNUM_END) {
        empty_buffer(b);
        return;
    }
    std::int32_t d = count_newlines(block) - (lnum[k] - lnum[k - 1]);
    if (d != 0) {
        nlines += d;
        for (int j = k; j < MAXBLKS && lnum[j] != LNUM_END; j++) {
            lnum[j] += d;
        }
    }
    if (block->c[0] != '\0') {
        b->dirty = true;
        return;
    }
    delete_block(b);
}

BLK *blkadd(int logical) {
    if (hdr.n[WARN_ENTRY] != 0 && !(warned && warned_changes == changes)) {
        msg("WARNING: The edit buffer will overflow soon.");
        warned = true;
        warned_changes = changes;
    }
    if (hdr.n[OVERFLOW_ENTRY] != 0) {
        msg("BAD NEWS: edit buffer overflow -- GOOD NEWS: text preserved");
        deathtrap(0);
    }
    int l = logical;
    std::memmove(&hdr.n[l + 1], &hdr.n[l], (MAXBLKS - 1 - l) * sizeof hdr.n[0]);
    std::memmove(&lnum[l + 1], &lnum[l], (MAXBLKS - 1 - l) * sizeof lnum[0]);
    hdr.n[l] = 0;
    lnum[l] = lnum[l - 1];
    for (BLKBUF &b : blkbuf) {
        if (b.logical >= l) {
            b.logical++;
        }
    }
    return blkget(l);
}

void blksync() {
    for (BLKBUF &b : blkbuf) {
        blkput(&b);
    }
    if (o_sync[0]) {
        sync();
    }
}

void sync() {
    if (tmpfd < 0) {
        return;
    }
    close(tmpfd);
    tmpfd = tmp_reopen();
    if (tmpfd < 0) {
        msg("Trouble writing to tmp file");
        deathtrap(0);
    }
}

const BLK *blk_cached(int logical) {
    for (const BLKBUF &b : blkbuf) {
        if (b.logical == logical && logical != 0) {
            return &b.buf;
        }
    }
    return nullptr;
}

void beforedo(bool forundo) {
    if (do_depth++ > 0) {
        return;
    }
    if (tmpfd >= 0) {
        blksync();
        garbage();
        write_header();
    }
    in_change = !forundo;
    if (!forundo) {
        std::memcpy(undo_lnum, lnum, sizeof lnum);
        std::memcpy(undo_mark, mark, sizeof mark);
        undo_nlines = nlines;
    } else {
        std::swap_ranges(lnum, lnum + MAXBLKS, undo_lnum);
        std::swap_ranges(mark, mark + NMARKS, undo_mark);
        std::swap(nlines, undo_nlines);
    }
    undo_cursor = cursor;
}

void afterdo() {
    if (--do_depth != 0) {
        do_depth = std::max(do_depth, 0);
        return;
    }
    in_change = false;
    if (pos_line(cursor) > nlines) {
        cursor = make_pos(nlines, 0);
    }
    if (significant) {
        viflags |= FILE_MODIFIED | FILE_UNDOABLE;
    }
}

void abortdo() {
    if (do_depth > 0) {
        do_depth = 1;
        afterdo();
    }
    if (mode == MODE_COLON) {
        mode = MODE_VI;
    }
    if (mode == MODE_VI) {
        redraw(0, false);
    }
}

bool undo() {
    if (!(viflags & FILE_UNDOABLE)) {
        msg("You haven't modified this file yet.");
        return false;
    }
    BLK oldhdr;
    std::memset(oldhdr.c, 0, sizeof oldhdr.c);
    if (pread(tmpfd, oldhdr.c, BLKSIZE, 0) != BLKSIZE) {
        msg("Trouble rereading the old header from tmp file");
    }
    cursor = undo_cursor;
    // The restored text differs from what was last written, even right after a write.
    significant = 1;
    beforedo(true);
    afterdo();
    blkinit();
    hdr = oldhdr;
    changes++;
    return true;
}

bool blk_in_change() {
    return in_change && do_depth > 0;
}

void blk_reset() {
    in_change = false;
    blkinit();
    std::fill(lnum, lnum + MAXBLKS, LNUM_END);
    lnum[0] = 0;
    nlines = 0;
    std::memset(mark, 0, sizeof mark);
    cursor = 0;
    std::memset(U_text, 0, sizeof U_text);
    U_line = 0;
    bavar = 0;
    do_depth = 0;
    warned = false;
    std::copy(lnum, lnum + MAXBLKS, undo_lnum);
    std::memset(undo_mark, 0, sizeof undo_mark);
    undo_nlines = 0;
    undo_cursor = 0;
}

}  // namespace quill
