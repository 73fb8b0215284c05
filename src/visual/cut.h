// The cut buffers: named, numbered and unnamed buffers that name blocks of temp files.
#pragma once

#include <cstdint>

#include "ex/lquill.h"

namespace quill {

// Fills blocks (room for 1024 entries) with the physical blocks of the current temp file that
// cut buffers still use; returns their count.
int cutneeds(std::uint16_t *blocks);

// The current temp file is being given up: cut buffers that still need it keep it, else it is
// deleted.
void cutswitch();

// Releases every cut buffer and deletes the temp files that none needs.
void cutend();

// Copies the text from `from` up to `to` (exclusive) into the selected buffer; both in column 0
// makes a line-mode cut.
void cut(LINEPOS from, LINEPOS to);

extern int learn;  // the letter whose keys are being recorded, 0 when none

// Copies the text of buffer a-z (0: the latest unnamed cut) into destination; returns its length,
// 0 when empty, -1 for another name, size when it does not fit.
int cb2str(int name, char *destination, int size);

// Called by the key reader with every key it reads, and with 0 when a recording ends.
void learnkey(int key);

}  // namespace quill
