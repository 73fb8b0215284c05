// The frame window: its title follows the edited file.
#pragma once

#include "platform/clipboard.h"

namespace quill {

extern HWND ghWnd;  // the character window, owner of the clipboard; null while there is none

// Ends the editor after a failure it cannot go on from, showing message first.
[[noreturn]] void win_abort(const char *message);

// Sets the window title from origname.
void set_win_title();

}  // namespace quill
