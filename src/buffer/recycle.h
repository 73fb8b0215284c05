// Free physical blocks of the temp file.
#pragma once

#include <cstdint>

namespace quill {

extern unsigned char freemap[512];  // bit (b & 7) of byte b/8 set: physical block b may be reused

void garbage();           // rebuilds freemap
std::int32_t allocate();  // byte position where the next block is to be written

}  // namespace quill
