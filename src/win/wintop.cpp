#include "win/wintop.h"

#include "buffer/tmp.h"
#include "term/tio.h"

namespace quill {

// Least form until there is a window: no title to set.
void set_win_title() {}

HWND ghWnd = nullptr;

// Least form until there is a window: the message, then the editor's fatal path.
void win_abort(const char *message) {
    msg("%s", message);
    deathtrap(0);
}

}  // namespace quill
