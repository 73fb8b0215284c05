#include "win/winbar.h"

namespace quill {

// The status bar comes with the window; until then there is nothing to update.
void win_set_mode(int) {}

}  // namespace quill
