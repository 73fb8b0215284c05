#include "buffer/blk.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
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

constexpr int NBUFS = 5;                 // buffers in the block cache
constexpr int MAXTEXT = BLKSIZE - 1;     // bytes of text a block may hold
constexpr int WARN_ENTRY = 1014;         // in use: the table is within ten entries of full
constexpr int MAX_IN_USE = MAXBLKS - 1;  // logical blocks the table holds
constexpr long MAX_PHYSICAL = 0xFFFF;    // largest physical block number a header entry holds
constexpr double SYNC_INTERVAL = 1.0;    // least seconds between two hand-overs to the disk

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
std::int32_t warned_changes;  // ... while changes had this value (outside a change) ...
long warned_command = 0;      // ... or in this change
long command_serial = 0;      // counts the outermost beforedo calls

bool refusing = false;            // an edit of the open change was refused: edits are ignored
bool refused_last = false;        // the open or last change was refused and undone
std::uint16_t saved_significant;  // significant at the start of the open change
std::uint16_t saved_viflags;      // viflags at the start of the open change
BLK sink;                         // takes the text of a block the full table cannot hold
double last_sync = -1;  // when sync last ran (steady clock, seconds), -1 before the first change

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
    if (position / BLKSIZE > MAX_PHYSICAL && do_depth > 0) {
        // Block numbers ran out: the open change is refused and undone when it closes.
        refusing = true;
        empty_buffer(b);
        return;
    }
    if (position < 0 || position / BLKSIZE > MAX_PHYSICAL ||
        pwrite(tmpfd, b->buf.c, BLKSIZE, position) != BLKSIZE) {
        msg("Trouble writing to tmp file");
        deathtrap(0);
    }
    b->dirty = false;
    hdr.n[b->logical] = static_cast<std::uint16_t>(position / BLKSIZE);
}

// Sets the block's lnum entries for a block that now holds `newlines` lines and marks it dirty,
// or removes it when it is empty.
void mark_dirty(BLKBUF *b, int newlines) {
    int k = b->logical;
    std::int32_t d = newlines - (lnum[k] - lnum[k - 1]);
    if (d != 0) {
        nlines += d;
        for (int j = k, last = blk_last(); j <= last; j++) {
            lnum[j] += d;
        }
    }
    if (b->buf.c[0] != '\0') {
        b->dirty = true;
        return;
    }
    delete_block(b);
}

double seconds_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Writes the text into new blocks packed full of whole lines, so the table holds as few
// entries as it can. The header stored for undo and the cut buffers keep their blocks.
// False (nothing changed) when the blocks cannot be had.
bool repack() {
    int last = blk_last();
    std::uint16_t packed_hdr[MAXBLKS] = {};
    std::int32_t packed_lnum[MAXBLKS];
    int count = 0;
    std::int32_t lines = 0;
    BLK out;
    int used = 0;
    auto put_out = [&]() {
        std::int32_t position = allocate(false);
        if (position < 0 || position / BLKSIZE > MAX_PHYSICAL || count + 1 >= MAXBLKS) {
            return false;
        }
        std::memset(out.c + used, 0, BLKSIZE - used);
        if (pwrite(tmpfd, out.c, BLKSIZE, position) != BLKSIZE) {
            msg("Trouble writing to tmp file");
            deathtrap(0);
        }
        count++;
        packed_hdr[count] = static_cast<std::uint16_t>(position / BLKSIZE);
        packed_lnum[count] = lines;
        used = 0;
        return true;
    };
    for (int i = 1; i <= last; i++) {
        const BLK *block = blkget(i);
        const char *text = block->c;
        const char *end = text + strnlen(text, BLKSIZE);
        while (text < end) {
            const char *newline = static_cast<const char *>(std::memchr(text, '\n', end - text));
            const char *after = newline ? newline + 1 : end;
            int length = static_cast<int>(after - text);
            if (used + length > MAXTEXT && !put_out()) {
                return false;
            }
            std::memcpy(out.c + used, text, length);
            used += length;
            lines += newline != nullptr;
            text = after;
        }
    }
    if (used > 0 && !put_out()) {
        return false;
    }
    for (BLKBUF &b : blkbuf) {
        empty_buffer(&b);
    }
    toonew = newtoo = nullptr;
    std::copy(packed_hdr, packed_hdr + MAXBLKS, hdr.n);
    std::copy(packed_lnum + 1, packed_lnum + count + 1, lnum + 1);
    std::fill(lnum + count + 1, lnum + MAXBLKS, LNUM_END);
    nlines = lines;
    fetchline_reset();
    changes++;
    return true;
}

// Puts back the text, marks and cursor of the start of the open change, whose edits were
// refused.
void undo_refused_change() {
    BLK oldhdr;
    if (pread(tmpfd, oldhdr.c, BLKSIZE, 0) != BLKSIZE) {
        msg("Trouble rereading the old header from tmp file");
        deathtrap(0);
    }
    blkinit();
    hdr = oldhdr;
    std::copy(undo_lnum, undo_lnum + MAXBLKS, lnum);
    std::copy(undo_mark, undo_mark + NMARKS, mark);
    nlines = undo_nlines;
    cursor = undo_cursor;
    significant = saved_significant;
    viflags = static_cast<std::uint16_t>((viflags & ~(FILE_MODIFIED | FILE_UNDOABLE)) |
                                         (saved_viflags & (FILE_MODIFIED | FILE_UNDOABLE)));
    changes++;
    redraw(0, false);
    msg("The edit buffer is full -- the command was undone");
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
    if (lnum[b->logical] == LNUM_END) {
        empty_buffer(b);
        return;
    }
    mark_dirty(b, count_newlines(block));
}

void blkdirty(BLK *block, int newlines) {
    BLKBUF *b = find_buffer(block);
    if (b == nullptr || b->logical == 0) {
        return;
    }
    if (lnum[b->logical] == LNUM_END) {
        empty_buffer(b);
        return;
    }
    mark_dirty(b, newlines);
}

BLK *blkadd(int logical) {
    int last = blk_last();
    bool shown =
        warned && (do_depth > 0 ? warned_command == command_serial : warned_changes == changes);
    if (last >= WARN_ENTRY && !shown) {
        msg("WARNING: The edit buffer will overflow soon.");
        warned = true;
        warned_changes = changes;
        warned_command = do_depth > 0 ? command_serial : -1;
    }
    if (last >= MAX_IN_USE || refusing) {
        if (do_depth > 0) {
            // The open change is refused and undone when it closes; its text goes nowhere.
            refusing = true;
            std::memset(sink.c, 0, BLKSIZE);
            return &sink;
        }
        // Outside a change nothing can be undone; the fatal path says whether the text was
        // preserved.
        msg("BAD NEWS: edit buffer overflow");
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
}

void sync() {
    if (tmpfd >= 0 && fdatasync(tmpfd) != 0 && errno != EINVAL) {
        msg("Trouble writing to tmp file");
        deathtrap(0);
    }
}

void blkflush(int first, int last) {
    for (BLKBUF &b : blkbuf) {
        if (b.logical >= first && b.logical <= last) {
            blkput(&b);
        }
    }
}

int blk_holding(std::int32_t line) {
    int i = static_cast<int>(std::lower_bound(lnum + 1, lnum + MAXBLKS, line) - lnum);
    return std::min(i, MAXBLKS - 1);
}

int blk_last() {
    return static_cast<int>(std::lower_bound(lnum + 1, lnum + MAXBLKS, LNUM_END) - lnum) - 1;
}

void BlockCounter::feed(const char *text, std::size_t length) {
    const char *end = text + length;
    while (text < end) {
        const char *newline = static_cast<const char *>(std::memchr(text, '\n', end - text));
        const char *after = newline ? newline + 1 : end;
        line_ += static_cast<int>(after - text);
        text = after;
        while (line_ > MAXTEXT) {  // longer than a block holds: block-long pieces
            blocks_ += 1 + (used_ > 0);
            used_ = 0;
            line_ -= MAXTEXT;
        }
        if (newline != nullptr) {
            if (used_ + line_ > MAXTEXT) {
                blocks_++;
                used_ = 0;
            }
            used_ += line_;
            line_ = 0;
        }
    }
}

bool blkroom(int blocks) {
    int last = blk_last();
    if (last + blocks + 2 <= MAX_IN_USE) {
        return true;
    }
    BlockCounter packed;
    for (int i = 1; i <= last; i++) {
        const BLK *block = blkget(i);
        packed.feed(block->c, strnlen(block->c, BLKSIZE));
    }
    return packed.blocks() + blocks + 2 <= MAX_IN_USE;
}

bool blk_make_room(int blocks) {
    if (refusing) {
        return false;
    }
    if (blk_last() + blocks <= MAX_IN_USE || (repack() && blk_last() + blocks <= MAX_IN_USE)) {
        return true;
    }
    if (do_depth > 0) {
        refusing = true;
    } else {
        msg("The edit buffer is full");
    }
    return false;
}

bool blk_refused() {
    return refusing || refused_last;
}

bool blk_refusing() {
    return refusing;
}

void blk_too_big() {
    msg("File too big.  Limit is approx %ld kbytes.", 2048L);
}

const BLK *blk_cached(int logical) {
    for (const BLKBUF &b : blkbuf) {
        if (b.logical == logical && logical != 0) {
            return &b.buf;
        }
    }
    return nullptr;
}

const BLK *blk_cached_physical(std::uint16_t physical) {
    for (const BLKBUF &b : blkbuf) {
        if (b.logical != 0 && !b.dirty && hdr.n[b.logical] == physical && physical != 0) {
            return &b.buf;
        }
    }
    return nullptr;
}

void beforedo(bool forundo) {
    if (do_depth++ > 0) {
        return;
    }
    command_serial++;
    refusing = refused_last = false;
    saved_significant = significant;
    saved_viflags = viflags;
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
    if (refusing) {
        refusing = false;
        refused_last = true;
        undo_refused_change();
        return;
    }
    if (pos_line(cursor) > nlines) {
        cursor = make_pos(nlines, 0);
    }
    if (significant) {
        viflags |= FILE_MODIFIED | FILE_UNDOABLE;
        double now = seconds_now();
        if (last_sync < 0) {
            last_sync = now;  // the first change starts the clock: a second later it is synced
        }
        if (o_sync[0] && tmpfd >= 0 && now - last_sync >= SYNC_INTERVAL) {
            blksync();
            sync();
            last_sync = now;
        }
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
    if (do_depth > 0) {
        msg("Can't undo in the middle of a change");
        return false;
    }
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
    refusing = refused_last = false;
    last_sync = -1;
    std::copy(lnum, lnum + MAXBLKS, undo_lnum);
    std::memset(undo_mark, 0, sizeof undo_mark);
    undo_nlines = 0;
    undo_cursor = 0;
}

}  // namespace quill
