// The text store: blocks of the temp file, the header and line table, the block cache,
// and the change bracket with its one level of undo.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ex/lquill.h"

namespace quill {

constexpr int BLKSIZE = 2048;  // bytes in every block of the temp file
constexpr int MAXBLKS = 1024;  // entries of hdr and lnum; logical blocks are 1..1023
constexpr std::int32_t LNUM_END = 2000000001;  // lnum entry of no block
constexpr int NMARKS = 29;                     // marks a..z, the previous context, two work marks

// One block: a text block (lines ended by newlines, NUL-padded) or the header (block numbers).
union BLK {
    char c[BLKSIZE];
    std::uint16_t n[BLKSIZE / 2];
};

extern BLK hdr;  // n[i]: physical block of logical block i (0 = never written)
extern std::int32_t
    lnum[MAXBLKS];            // running total of lines up to each block; LNUM_END after the last
extern std::int32_t nlines;   // lines in the buffer
extern int tmpfd;             // open temp file, -1 when none
extern BLK tmpblk;            // scratch block any command may overwrite
extern LINEPOS mark[NMARKS];  // the marks; 0 = unset
extern LINEPOS cursor;        // the cursor
extern char U_text[BLKSIZE];  // line saved for U (the name-block writer borrows it)
extern std::int32_t U_line;   // line number of U_text, 0 when none

void blkinit();             // empties the cache without writing and clears hdr
BLK *blkget(int logical);   // 0 gives hdr itself
void blkdirty(BLK *block);  // after changing a cached text block
// The same for a caller that knows how many newlines the block now holds.
void blkdirty(BLK *block, int newlines);
BLK *blkadd(int logical);  // inserts an empty block with that number
void blksync();            // writes every dirty buffer
void sync();               // hands the temp file's written blocks to the disk (fdatasync)

// Writes the dirty cached buffers of logical blocks first..last, so that their header entries
// name their text.
void blkflush(int first, int last);

// The first logical block (1..MAXBLKS-1) whose lnum entry is at least line; an entry of
// LNUM_END when no block in use reaches the line.
int blk_holding(std::int32_t line);
// The last logical block in use, 0 when none.
int blk_last();

// Counts the blocks a text fills when whole lines are packed into blocks, as the store packs
// them; a line longer than a block counts as cut into block-long pieces.
class BlockCounter {
public:
    void feed(const char *text, std::size_t length);
    int blocks() const { return blocks_ + (used_ > 0) + (line_ > 0); }

private:
    int blocks_ = 0;  // blocks filled
    int used_ = 0;    // bytes of whole lines in the block being filled
    int line_ = 0;    // bytes of the line not yet ended
};

// Whether text that packs into `blocks` blocks can still go into the buffer (after packing the
// buffer's own text when needed).
bool blkroom(int blocks);
// Makes room in the block table for an edit that may add up to `blocks` blocks: repacks the
// text when the table would overflow. False when even that leaves no room: the edit must not
// be made, and a change that is open is undone when it closes.
bool blk_make_room(int blocks);
// Whether an edit of the change now open (or of the last one) was refused for want of room.
bool blk_refused();
// Whether an edit of the change now open was refused: further edits are ignored until it closes.
bool blk_refusing();
// The file-too-big message of the loader, for text that cannot be put into the buffer.
void blk_too_big();

// The cached buffer of a logical block, or null when it is not in the cache (no fetch).
const BLK *blk_cached(int logical);
// A cached buffer that holds exactly what physical block `physical` of the temp file holds, or
// null (no fetch).
const BLK *blk_cached_physical(std::uint16_t physical);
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
