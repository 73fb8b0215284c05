/*
 * Defines the editor's shared state and restores it for a fresh start; lquill_reset must repeat
 * the start values given in the definitions.
 */
#include "ex/lquill.h"

namespace quill {

int mode = MODE_EX;
std::uint16_t viflags = 0;
std::int32_t changes = 0;
std::uint16_t significant = 0;
std::uint16_t exitcode = 1;
std::int32_t prevline = 0;
LFILE origname;
LFILE prevorig;

void lquill_reset() {
    mode = MODE_EX;
    viflags = 0;
    changes = 0;
    significant = 0;
    exitcode = 1;
    prevline = 0;
    origname.reset();
    prevorig.reset();
}

}  // namespace quill
