// Free physical blocks of the temp file.
#pragma once

#include <cstdint>

namespace quill {

extern unsigned char freemap[512];  // bit (b & 7) of byte b/8 set: physical block b may be reused

void garbage();  // rebuilds freemap
// Byte position where the next block is to be written. When no block is free, the free map is
// rebuilt first (unless may_collect is false: blocks written but not yet named by the header),
// so blocks nothing needs any more are reused before the file grows.
std::int32_t allocate(bool may_collect = true);

}  // namespace quill
