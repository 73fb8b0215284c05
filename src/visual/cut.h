// The cut buffers: named, numbered and unnamed buffers that name blocks of temp files.
#pragma once

#include <cstdint>

namespace quill {

// Fills blocks (room for 1024 entries) with the physical blocks of the current temp file that
// cut buffers still use; returns their count.
int cutneeds(std::uint16_t *blocks);

// The current temp file is being given up: cut buffers that still need it keep it, else it is
// deleted.
void cutswitch();

// Releases every cut buffer and deletes the temp files that none needs.
void cutend();

}  // namespace quill
