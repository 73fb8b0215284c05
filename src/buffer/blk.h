// The text store: blocks of the temp file, the header and line table, the block cache,
// and the change bracket with its one level of undo.
#pragma once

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
BLK *blkadd(int logical);   // inserts an empty block with that number
void blksync();             // writes every dirty buffer
void sync();                // closes and reopens the temp file

// The cached buffer of a logical block, or null when it is not in the cache (no fetch).
const BLK *blk_cached(int logical);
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
