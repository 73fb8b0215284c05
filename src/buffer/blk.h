// The text store: blocks of the temp file, the header and line table, the block cache,
// and the change bracket with its one level of undo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ex/lquill.h"

namespace quill {

constexpr int BLKSIZE = 2048;                  // bytes in every block of the temp file
constexpr std::int32_t LNUM_END = 2000000001;  // lnum of a logical block beyond the last one
constexpr int NMARKS = 29;                     // marks a..z, the previous context, two work marks

// One block of text: lines ended by newlines, NUL-padded.
union BLK {
    char c[BLKSIZE];
    std::uint32_t n[BLKSIZE / 4];
};

// The header: the physical block (position in the temp file / BLKSIZE) of each logical block.
// n[0] is always 0; logical blocks 1..n.size()-1 are in use; an entry 0 is a block never
// written to the file.
struct HEADER {
    std::vector<std::uint32_t> n{0};
};

// The line table: for each logical block the number of the last line in blocks 1..i (a
// running total; entry 0 is 0). Entries beyond the last block read as LNUM_END. A change of a
// block's line count is applied to the entries after it lazily: one pending addition covers
// every entry from a block on, and moving it costs only the entries between the old block and
// the new one, so edits that walk the text cost no more than the walk.
class LineTable {
public:
    std::int32_t operator[](std::size_t i) const {
        if (i >= stored_.size()) {
            return LNUM_END;
        }
        return stored_[i] + (i >= pending_from_ ? pending_ : 0);
    }
    std::size_t size() const { return stored_.size(); }
    void set(std::size_t i, std::int32_t value) {
        stored_[i] = value - (i >= pending_from_ ? pending_ : 0);
    }
    // Adds d to every entry from i on.
    void add_from(std::size_t i, std::int32_t d);
    void push_back(std::int32_t value) {
        stored_.push_back(0);
        set(stored_.size() - 1, value);
    }
    void insert(std::size_t i, std::int32_t value);
    void erase(std::size_t i);
    void clear();  // back to entry 0 alone
    // The first entry 1..size()-1 that is at least line; size() when none is.
    std::size_t lower_bound(std::int32_t line) const;

private:
    std::vector<std::int32_t> stored_{0};  // the entries, less pending_ from pending_from_ on
    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);
    std::size_t pending_from_ = NONE;  // first entry the pending addition applies to, NONE
    std::int32_t pending_ = 0;         // the pending addition
};

extern HEADER hdr;            // physical block of each logical block
extern LineTable lnum;        // last line of each logical block
extern std::int32_t nlines;   // lines in the buffer
extern int tmpfd;             // open temp file, -1 when none
extern BLK tmpblk;            // scratch block any command may overwrite
extern LINEPOS mark[NMARKS];  // the marks; 0 = unset
extern LINEPOS cursor;        // the cursor
extern char U_text[BLKSIZE];  // line saved for U (the name-block writer borrows it)
extern std::int32_t U_line;   // line number of U_text, 0 when none

void blkinit();            // empties the cache without writing; clears hdr, lnum and the undo state
BLK *blkget(int logical);  // the cached buffer of a logical block (1..), read in when needed
void blkdirty(BLK *block);  // after changing a cached text block
// The same for a caller that knows how many newlines the block now holds.
void blkdirty(BLK *block, int newlines);
BLK *blkadd(int logical);  // inserts an empty block with that number
void blksync();            // writes every dirty buffer
void sync();               // hands the temp file's written blocks to the disk (fdatasync)

// Empties every cache buffer without writing it (the table it belongs to was replaced), and
// forgets the copies of blocks last read.
void blk_drop_cache();
// Physical block `physical` of the temp file now holds bytes (BLKSIZE of them; null when what
// it holds is not known): the copies of blocks last read follow it.
void blk_note_written(std::uint32_t physical, const char *bytes);

// Writes the dirty cached buffers of logical blocks first..last, so that their header entries
// name their text.
void blkflush(int first, int last);

// The first logical block whose lnum entry is at least line; blk_last()+1 (an entry of
// LNUM_END) when no block in use reaches the line. Logarithmic in the number of blocks.
int blk_holding(std::int32_t line);
// The last logical block in use, 0 when none.
int blk_last();

// Whether an edit of the change now open (or of the last one) was refused: the temp file could
// not grow, and the change was undone when it closed.
bool blk_refused();
// Whether an edit of the change now open was refused: further edits are ignored until it closes.
bool blk_refusing();
// Pre: a write to the temp file failed with errno. Whether the failure is the temp file that
// cannot grow (a full disk or a file size limit), which refuses the change now open.
bool blk_cannot_grow(int error);
// Refuses the change now open because the temp file cannot grow (errno says why).
void blk_refuse(int error);

// The cached buffer of a logical block, or null when it is not in the cache (no fetch).
const BLK *blk_cached(int logical);
// A cached buffer that holds exactly what physical block `physical` of the temp file holds, or
// null (no fetch).
const BLK *blk_cached_physical(std::uint32_t physical);
// Writes the header saved for undo into block 0 of the temp file (and its chain); false, with
// errno set, when it could not be written.
bool blk_store_header();
// Reads the header stored in block 0 of the temp file open on fd, in either layout (the older
// one of 16-bit block numbers, or this one, with the count of lines in *lines, else -1). False
// when block 0 cannot be read or makes no sense.
bool blk_read_stored_header(int fd, HEADER &out, std::int32_t *lines);
// The header of the text before the change now open or the last one (what undo puts back).
const HEADER &blk_saved_header();
// The header undo gave back before the change now open (kept until it closes, so that a
// refused change leaves undo as it was).
const HEADER &blk_prior_header();
// The physical blocks of the header chain that block 0 of the temp file leads to now.
const std::vector<std::uint32_t> &blk_header_chain();
// Back to an empty store: no cached block, empty tables, no marks, no open change (for tests).
void blk_reset();

// The change bracket.
extern std::uint16_t bavar;  // set by callers around the body of a change
extern int do_depth;         // nesting depth of beforedo/afterdo
void beforedo(bool forundo);
// A change is open and the text as it was before it is stored (header in block 0, undo_lnum).
bool blk_in_change();
void afterdo();
void abortdo();
bool undo();

}  // namespace quill
