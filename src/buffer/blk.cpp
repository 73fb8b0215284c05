#include "buffer/blk.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <sys/uio.h>
#include <unistd.h>

#include "buffer/misc.h"
#include "buffer/recycle.h"
#include "buffer/tmp.h"
#include "ex/optvar.h"
#include "platform/assert.h"
#include "platform/tty.h"
#include "term/redraw.h"
#include "term/tio.h"

namespace quill {

HEADER hdr;
LineTable lnum;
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
constexpr int READ_CACHE = 64;         // blocks of the temp file kept as last read or written
constexpr int READ_AHEAD = 16;         // blocks read at once when the text is read in order
constexpr double SYNC_INTERVAL = 1.0;  // least seconds between two hand-overs to the disk

// Block 0 of the temp file: the header of the text before the last change. Its first bytes
// say which layout it has (the older one starts with a 16-bit 0 and lists at most 1023 16-bit
// block numbers after it); this one lists the first entries itself and the rest in a chain of
// blocks.
constexpr char HEADER_MAGIC[8] = "QUILLTF";  // the first 8 bytes of block 0
constexpr std::uint32_t HEADER_VERSION = 2;  // the layout described here
constexpr int HEADER_FIELDS = 8;             // 32-bit words before block 0's entries
constexpr int HEADER_ENTRIES = BLKSIZE / 4 - HEADER_FIELDS;  // entries block 0 holds
constexpr int CHAIN_FIELDS = 2;  // 32-bit words before a chain block's entries
constexpr int CHAIN_ENTRIES = BLKSIZE / 4 - CHAIN_FIELDS;  // entries a chain block holds

struct BLKBUF {
    BLK buf;             // the block's bytes
    int logical = 0;     // logical block held, 0 = buffer empty
    bool dirty = false;  // changed since read or written
};

BLKBUF blkbuf[NBUFS];  // the block cache

// Copies of blocks of the temp file as they were last read or written there, so that reading
// the same text again (searches back and forth, a command after a command) is not a read of the
// file. Slot i holds a physical block whose number leaves i when divided by READ_CACHE. The
// numbers are kept apart from the copies, so that forgetting them touches no page of the copies.
BLK read_copy[READ_CACHE];             // the blocks' bytes in the file
std::uint32_t read_block[READ_CACHE];  // the physical block each slot holds, 0 = none
std::uint32_t read_next = 0;           // the physical block after the last one read from the file

void forget_reads() {
    std::fill(std::begin(read_block), std::end(read_block), 0);
    read_next = 0;
}

// Reads physical block `physical` of the temp file into out; false after a short read. A block
// right after the last one read starts a run read at once, as a walk through the text reads on.
bool read_physical(std::uint32_t physical, BLK *out) {
    std::uint32_t slot = physical % READ_CACHE;
    if (read_block[slot] == physical) {
        *out = read_copy[slot];
        return true;
    }
    int count = physical == read_next ? READ_AHEAD : 1;
    struct iovec parts[READ_AHEAD];
    for (int k = 0; k < count; k++) {
        read_block[(physical + k) % READ_CACHE] = 0;
        parts[k] = {read_copy[(physical + k) % READ_CACHE].c, BLKSIZE};
    }
    ssize_t got = preadv(tmpfd, parts, count, static_cast<off_t>(physical) * BLKSIZE);
    std::uint32_t whole = got > 0 ? static_cast<std::uint32_t>(got / BLKSIZE) : 0;
    for (std::uint32_t k = 0; k < whole; k++) {
        read_block[(physical + k) % READ_CACHE] = physical + k;
    }
    read_next = physical + std::max<std::uint32_t>(whole, 1);
    *out = read_copy[slot];
    return whole > 0;
}

BLKBUF *toonew = nullptr;      // buffer returned by the last blkget/blkadd
BLKBUF *newtoo = nullptr;      // buffer returned by the one before
int reuse = 0;                 // round-robin reuse cursor (index into blkbuf)
std::size_t holding_hint = 1;  // the block blk_holding found last (checked before it is used)
bool in_change = false;        // the outermost beforedo stored the text before the change

bool refusing = false;            // an edit of the open change was refused: edits are ignored
bool refused_last = false;        // the open or last change was refused and undone
int refused_error = 0;            // errno of the write that refused it
std::uint16_t saved_significant;  // significant at the start of the open change
std::uint16_t saved_viflags;      // viflags at the start of the open change
double last_sync = -1;  // when sync last ran (steady clock, seconds), -1 before the first change

// A state of the text as undo puts it back.
struct TextState {
    HEADER hdr;                 // the header
    LineTable lnum;             // the line table
    LINEPOS mark[NMARKS] = {};  // the marks
    std::int32_t nlines = 0;    // the line count
    LINEPOS cursor = 0;         // the cursor
};

TextState saved;  // the text at the start of the last change: what undo puts back
TextState prior;  // what saved held before the change now open, for a change that is refused
std::vector<std::uint32_t> chain;          // physical blocks of the chain block 0 leads to
std::vector<std::uint32_t> chain_entries;  // the header entries those blocks list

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
    hdr.n.erase(hdr.n.begin() + k);
    lnum.erase(static_cast<std::size_t>(k));
}

int last_block() {
    return static_cast<int>(hdr.n.size()) - 1;
}

// Writes a block to a fresh place in the temp file and returns its position. When the file
// cannot grow, the blocks nothing needs any more are looked for first. -1 (errno set) when
// there is no room.
off_t write_fresh(const char *bytes) {
    off_t position = allocate();
    if (blkwrite(bytes, 1, position)) {
        return position;
    }
    int error = errno;
    if (blk_cannot_grow(error)) {
        garbage();
        position = allocate(false);
        if (blkwrite(bytes, 1, position)) {
            return position;
        }
        error = errno;
    }
    errno = error;
    return -1;
}

// Writes one cache buffer to a fresh place in the temp file when it needs it.
void blkput(BLKBUF *b) {
    if (b->logical != 0 && b->buf.c[0] == '\0') {
        blkdirty(&b->buf);
    }
    if (b->logical == 0 || (hdr.n[b->logical] != 0 && !b->dirty)) {
        return;
    }
    if (refusing) {
        empty_buffer(b);  // the text of a refused change goes nowhere
        return;
    }
    off_t position = write_fresh(b->buf.c);
    if (position < 0) {
        int error = errno;
        if (do_depth > 0 && blk_cannot_grow(error)) {
            blk_refuse(error);
            empty_buffer(b);
            return;
        }
        msg("Trouble writing to tmp file");
        deathtrap(0);
    }
    b->dirty = false;
    hdr.n[b->logical] = static_cast<std::uint32_t>(position / BLKSIZE);
}

// Whether a cache buffer holds text its place in the file does not: a block never written or
// changed since (an empty block is left to blkput, which removes it).
bool needs_write(const BLKBUF *b) {
    return b->logical != 0 && b->logical <= last_block() && b->buf.c[0] != '\0' &&
           (hdr.n[b->logical] == 0 || b->dirty);
}

// Writes the buffer chosen for reuse and, in the same write, the other buffers that need one
// and that no caller may still be using (not the two most recent), as blksync would later:
// a walk through the text writes the blocks it leaves behind a few at a time.
void put_with_neighbours(BLKBUF *chosen) {
    if (refusing || !needs_write(chosen)) {
        blkput(chosen);
        return;
    }
    BLKBUF *batch[NBUFS];
    int count = 0;
    batch[count++] = chosen;
    for (BLKBUF &b : blkbuf) {
        if (&b != chosen && &b != toonew && &b != newtoo && needs_write(&b)) {
            batch[count++] = &b;
        }
    }
    if (count == 1) {
        blkput(chosen);
        return;
    }
    // In the order of the text, so that reading it through reads the file in order.
    for (int k = 1; k < count; k++) {
        for (int j = k; j > 0 && batch[j - 1]->logical > batch[j]->logical; j--) {
            std::swap(batch[j - 1], batch[j]);
        }
    }
    int run = 0;
    off_t position = allocate_run(count, &run);
    BLK bytes[NBUFS];
    for (int k = 0; k < run; k++) {
        bytes[k] = batch[k]->buf;
    }
    if (!blkwrite(bytes, run, position)) {
        blkput(chosen);  // one at a time, with what a failed write leads to
        return;
    }
    for (int k = 0; k < run; k++) {
        batch[k]->dirty = false;
        hdr.n[batch[k]->logical] = static_cast<std::uint32_t>(position / BLKSIZE) + k;
    }
    if (needs_write(chosen)) {
        blkput(chosen);  // the places that followed on ran out before it
    }
}

// Sets the block's lnum entries for a block that now holds `newlines` lines and marks it dirty,
// or removes it when it is empty.
void mark_dirty(BLKBUF *b, int newlines) {
    int k = b->logical;
    std::int32_t d = newlines - (lnum[k] - lnum[k - 1]);
    if (d != 0) {
        nlines += d;
        lnum.add_from(static_cast<std::size_t>(k), d);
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

bool write_header(const HEADER &h, std::int32_t lines);

// Puts back the text, marks and cursor of the start of the open change, whose edits were
// refused.
void undo_refused_change() {
    blk_drop_cache();
    hdr = saved.hdr;
    lnum = saved.lnum;
    std::copy(saved.mark, saved.mark + NMARKS, mark);
    nlines = saved.nlines;
    cursor = saved.cursor;
    // Undo goes on to give back the change before the refused one.
    std::swap(saved, prior);
    garbage();  // the blocks the refused change wrote are free again
    if (!write_header(saved.hdr, saved.nlines)) {
        // Block 0 keeps the text as it is now, whose blocks are all kept.
    }
    significant = saved_significant;
    viflags = static_cast<std::uint16_t>((viflags & ~(FILE_MODIFIED | FILE_UNDOABLE)) |
                                         (saved_viflags & (FILE_MODIFIED | FILE_UNDOABLE)));
    changes++;
    fetchline_reset();
    redraw(0, false);
    msg("The temp file cannot grow (%s) -- the command was undone", std::strerror(refused_error));
}

// Writes the header of the text before the change to the temp file: its entries after the
// first HEADER_ENTRIES go to new chain blocks, then block 0 is rewritten to lead to them, so
// that block 0 always describes a whole text. False, with errno set, when the file cannot take
// the chain.
bool write_header(const HEADER &h, std::int32_t lines) {
    std::size_t entries = h.n.size() - 1;
    auto beyond = h.n.begin() + static_cast<std::ptrdiff_t>(
                                    std::min<std::size_t>(h.n.size(), 1 + HEADER_ENTRIES));
    BLK out;
    // A chain that lists the same entries is still whole in the file: it is kept.
    if (!std::equal(beyond, h.n.end(), chain_entries.begin(), chain_entries.end())) {
        std::size_t in_chain = static_cast<std::size_t>(h.n.end() - beyond);
        std::vector<std::uint32_t> made((in_chain + CHAIN_ENTRIES - 1) / CHAIN_ENTRIES);
        for (std::uint32_t &block : made) {
            block = static_cast<std::uint32_t>(allocate(false) / BLKSIZE);
        }
        for (std::size_t k = 0; k < made.size(); k++) {
            std::size_t first = k * CHAIN_ENTRIES;
            std::size_t count = std::min<std::size_t>(CHAIN_ENTRIES, in_chain - first);
            std::memset(out.c, 0, BLKSIZE);
            out.n[0] = k + 1 < made.size() ? made[k + 1] : 0;
            out.n[1] = static_cast<std::uint32_t>(count);
            std::copy_n(beyond + static_cast<std::ptrdiff_t>(first), count, out.n + CHAIN_FIELDS);
            if (!blkwrite(out.c, 1, static_cast<off_t>(made[k]) * BLKSIZE)) {
                return false;
            }
        }
        chain = std::move(made);
        chain_entries.assign(beyond, h.n.end());
    }
    std::memset(out.c, 0, BLKSIZE);
    std::memcpy(out.c, HEADER_MAGIC, sizeof HEADER_MAGIC);
    out.n[2] = HEADER_VERSION;
    out.n[3] = static_cast<std::uint32_t>(entries);
    out.n[4] = static_cast<std::uint32_t>(lines);
    out.n[5] = chain.empty() ? 0 : chain[0];
    std::copy_n(h.n.begin() + 1, std::min<std::size_t>(entries, HEADER_ENTRIES),
                out.n + HEADER_FIELDS);
    return blkwrite(out.c, 1, 0);
}

}  // namespace

void LineTable::add_from(std::size_t i, std::int32_t d) {
    if (d == 0) {
        return;
    }
    if (pending_ == 0 || pending_from_ == NONE) {
        pending_from_ = i;
        pending_ = d;
        return;
    }
    // The pending addition moves to i; the entries between its old place and i are fixed.
    std::size_t from = std::min(i, pending_from_);
    std::size_t to = std::min(std::max(i, pending_from_), stored_.size());
    std::int32_t fix = i > pending_from_ ? pending_ : -pending_;
    for (std::size_t j = from; j < to; j++) {
        stored_[j] += fix;
    }
    pending_from_ = i;
    pending_ += d;
}

void LineTable::insert(std::size_t i, std::int32_t value) {
    stored_.insert(stored_.begin() + static_cast<std::ptrdiff_t>(i), 0);
    if (pending_from_ != NONE && pending_from_ > i) {
        pending_from_++;
    }
    set(i, value);
}

void LineTable::erase(std::size_t i) {
    stored_.erase(stored_.begin() + static_cast<std::ptrdiff_t>(i));
    if (pending_from_ != NONE && pending_from_ > i) {
        pending_from_--;
    }
}

void LineTable::clear() {
    stored_.assign(1, 0);
    pending_from_ = NONE;
    pending_ = 0;
}

std::size_t LineTable::lower_bound(std::int32_t line) const {
    std::size_t low = 1, high = stored_.size();
    while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        if ((*this)[middle] < line) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

void blk_note_written(std::uint32_t physical, const char *bytes) {
    std::uint32_t slot = physical % READ_CACHE;
    if (read_block[slot] == physical && bytes != nullptr) {
        std::memcpy(read_copy[slot].c, bytes, BLKSIZE);
    } else if (read_block[slot] == physical) {
        read_block[slot] = 0;
    }
}

void blk_drop_cache() {
    forget_reads();
    for (BLKBUF &b : blkbuf) {
        empty_buffer(&b);
    }
    toonew = newtoo = nullptr;
    reuse = 0;
    fetchline_reset();
}

void blkinit() {
    blk_drop_cache();
    hdr.n.assign(1, 0);
    lnum.clear();
    saved = TextState{};
    prior = TextState{};
    chain.clear();
    chain_entries.clear();
}

bool blk_store_header() {
    return write_header(saved.hdr, saved.nlines);
}

BLK *blkget(int logical) {
    QUILL_ASSERT(logical >= 0 && logical <= last_block());
    for (BLKBUF &b : blkbuf) {
        if (b.logical == logical && logical != 0) {
            touch(&b);
            return &b.buf;
        }
    }
    BLKBUF *chosen;
    do {
        chosen = &blkbuf[reuse];
        reuse = (reuse + 1) % NBUFS;
    } while (chosen == toonew || chosen == newtoo);
    put_with_neighbours(chosen);
    chosen->logical = logical;
    std::uint32_t physical = logical <= last_block() ? hdr.n[logical] : 0;
    if (physical != 0) {
        if (!read_physical(physical, &chosen->buf)) {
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
    blkdirty(block, count_newlines(block));
}

void blkdirty(BLK *block, int newlines) {
    BLKBUF *b = find_buffer(block);
    if (b == nullptr || b->logical == 0) {
        return;
    }
    if (b->logical > last_block()) {
        empty_buffer(b);  // a spare block beyond the text
        return;
    }
    mark_dirty(b, newlines);
}

BLK *blkadd(int logical) {
    hdr.n.insert(hdr.n.begin() + logical, 0);
    lnum.insert(static_cast<std::size_t>(logical), lnum[logical - 1]);
    for (BLKBUF &b : blkbuf) {
        if (b.logical >= logical) {
            b.logical++;
        }
    }
    return blkget(logical);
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
    // Lines are mostly wanted near the last one: its block and the next are tried first.
    for (std::size_t i = holding_hint; i <= holding_hint + 1 && i < lnum.size(); i++) {
        if (lnum[i - 1] < line && line <= lnum[i]) {
            holding_hint = i;
            return static_cast<int>(i);
        }
    }
    std::size_t found = lnum.lower_bound(line);
    holding_hint = std::max<std::size_t>(1, std::min(found, lnum.size() - 1));
    return static_cast<int>(found);
}

int blk_last() {
    return last_block();
}

bool blk_refused() {
    return refusing || refused_last;
}

bool blk_refusing() {
    return refusing;
}

bool blk_cannot_grow(int error) {
    return error == ENOSPC || error == EFBIG || error == EDQUOT;
}

void blk_refuse(int error) {
    if (!refusing) {
        refused_error = error;
    }
    refusing = true;
}

const BLK *blk_cached(int logical) {
    for (const BLKBUF &b : blkbuf) {
        if (b.logical == logical && logical != 0) {
            return &b.buf;
        }
    }
    return nullptr;
}

const BLK *blk_cached_physical(std::uint32_t physical) {
    for (const BLKBUF &b : blkbuf) {
        if (b.logical != 0 && b.logical <= last_block() && !b.dirty &&
            hdr.n[b.logical] == physical && physical != 0) {
            return &b.buf;
        }
    }
    return nullptr;
}

bool blk_read_stored_header(int fd, HEADER &out, std::int32_t *lines) {
    BLK block;
    out.n.assign(1, 0);
    if (pread(fd, block.c, BLKSIZE, 0) != BLKSIZE) {
        return false;
    }
    *lines = -1;
    if (std::memcmp(block.c, HEADER_MAGIC, sizeof HEADER_MAGIC) != 0) {
        // The older layout: 16-bit block numbers after a 0, up to the first 0.
        std::uint16_t entries[BLKSIZE / 2];
        std::memcpy(entries, block.c, BLKSIZE);
        for (int i = 1; i < BLKSIZE / 2 && entries[0] == 0 && entries[i] != 0; i++) {
            out.n.push_back(entries[i]);
        }
        return entries[0] == 0;
    }
    if (block.n[2] != HEADER_VERSION) {
        return false;
    }
    std::uint32_t entries = block.n[3];
    *lines = static_cast<std::int32_t>(block.n[4]);
    std::uint32_t next = block.n[5];
    out.n.insert(out.n.end(), block.n + HEADER_FIELDS,
                 block.n + HEADER_FIELDS + std::min<std::uint32_t>(entries, HEADER_ENTRIES));
    while (out.n.size() - 1 < entries) {
        if (next == 0 ||
            pread(fd, block.c, BLKSIZE, static_cast<off_t>(next) * BLKSIZE) != BLKSIZE ||
            block.n[1] == 0 || block.n[1] > CHAIN_ENTRIES) {
            return false;
        }
        out.n.insert(out.n.end(), block.n + CHAIN_FIELDS, block.n + CHAIN_FIELDS + block.n[1]);
        next = block.n[0];
    }
    return out.n.size() - 1 == entries;
}

const HEADER &blk_prior_header() {
    return prior.hdr;
}

const HEADER &blk_saved_header() {
    return saved.hdr;
}

const std::vector<std::uint32_t> &blk_header_chain() {
    return chain;
}

namespace {

// A hang-up or terminate signal that a long command stopped for ends the editor once its change
// is whole, so that the text is preserved with all the command did.
void end_if_signalled() {
    if (int signal_number = tty_take_fatal_signal()) {
        deathtrap(signal_number);
    }
}

}  // namespace

void beforedo(bool forundo) {
    if (do_depth > 0) {
        do_depth++;
        return;
    }
    if (tmpfd >= 0) {
        blksync();  // edits made outside a change
    }
    do_depth = 1;
    refusing = refused_last = false;
    saved_significant = significant;
    saved_viflags = viflags;
    in_change = !forundo;
    if (!forundo) {
        std::swap(prior, saved);
        saved.hdr = hdr;
        saved.lnum = lnum;
        std::memcpy(saved.mark, mark, sizeof mark);
        saved.nlines = nlines;
    } else {
        prior = saved;
        std::swap(hdr, saved.hdr);
        std::swap(lnum, saved.lnum);
        std::swap_ranges(mark, mark + NMARKS, saved.mark);
        std::swap(nlines, saved.nlines);
        blk_drop_cache();
    }
    saved.cursor = cursor;
    // The free map stays right as it is: nothing comes to name a free block but through
    // allocate, so the blocks the change frees are collected when they are wanted.
    if (tmpfd >= 0) {
        bool stored = write_header(saved.hdr, saved.nlines);
        if (!stored && blk_cannot_grow(errno)) {
            garbage();
            stored = write_header(saved.hdr, saved.nlines);
        }
        if (!stored) {
            int error = errno;
            if (!blk_cannot_grow(error)) {
                msg("Trouble writing header to tmp file");
                deathtrap(0);
            }
            blk_refuse(error);
        }
    }
}

void afterdo() {
    if (do_depth > 1) {
        do_depth--;
        return;
    }
    if (do_depth < 1) {
        do_depth = 0;
        return;
    }
    if (tmpfd >= 0) {
        blksync();  // while the change is open, so that a temp file that cannot grow refuses it
    }
    do_depth = 0;
    in_change = false;
    if (refusing) {
        refusing = false;
        refused_last = true;
        undo_refused_change();
        end_if_signalled();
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
            sync();
            last_sync = now;
        }
    }
    end_if_signalled();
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
    cursor = saved.cursor;
    // The restored text differs from what was last written, even right after a write.
    significant = 1;
    beforedo(true);
    afterdo();
    if (blk_refused()) {
        return false;
    }
    changes++;
    return true;
}

bool blk_in_change() {
    return in_change && do_depth > 0;
}

void blk_reset() {
    in_change = false;
    blkinit();
    nlines = 0;
    std::memset(mark, 0, sizeof mark);
    cursor = 0;
    std::memset(U_text, 0, sizeof U_text);
    U_line = 0;
    bavar = 0;
    do_depth = 0;
    refusing = refused_last = false;
    refused_error = 0;
    last_sync = -1;
    chain.clear();
    chain_entries.clear();
}

}  // namespace quill
