#include "win/wintop.h"

namespace quill {

// Least form until there is a window: no title to set.
void set_win_title() {}

}  // namespace quill
