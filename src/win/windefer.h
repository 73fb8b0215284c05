// Window messages that would act on the editor while an insertion is open (a menu command, a
// closed window, a dropped file, a click or the scroll bar) wait until the input has ended as
// Escape would: the key wait is ended, input mode takes its Escape, and the message is handled
// at the next key wait, with the typed text in the buffer as one change.
#pragma once

#include "platform/windows.h"

namespace quill {

// While an input is open: keeps the message for later, asks the input to end and returns true.
// Otherwise false: the caller handles the message now.
bool win_defer_while_typing(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Sends the kept messages to their windows, oldest first (the key reader, before it waits).
void win_run_deferred();

void windefer_reset();  // nothing kept (for tests)

}  // namespace quill
