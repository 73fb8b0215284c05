#include "buffer/recycle.h"

namespace quill {

unsigned char freemap[512];

void garbage() {}
std::int32_t allocate() {
    return 0;
}

}  // namespace quill
