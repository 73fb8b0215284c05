// The character window: the child of the frame in which the editor's screen image is drawn. Its
// procedure turns typed characters, cursor and function keys, the scroll bar and the mouse into
// keystrokes or cursor moves; it never calls the editor's commands.
#pragma once

#include "platform/windows.h"

namespace quill {

extern int charkey;  // bytes held in the keystroke queue: + per byte queued, - per byte taken

// A cursor or editing key: its virtual key and the code queued after a 0 byte, alone and with Ctrl.
struct ExtendedKey {
    int virtual_key;  // VK_*
    int code;         // the code without Ctrl
    int ctrl_code;    // the code with Ctrl down
};

// The row of the key table for a virtual key, or null when it is not a cursor or editing key.
const ExtendedKey *find_extended_key(int virtual_key);

// The code of function key n (0 for F1 .. 11 for F12): with Ctrl n + 84, else with Shift n + 94,
// else n + 59.
int function_key_code(int n, bool ctrl, bool shift);

// Registers (unless there is a previous instance) and creates the character window as a child of
// the frame, shows and updates it. False when the class cannot be registered.
bool register_char_class(HINSTANCE instance);
HWND create_char_window(HINSTANCE instance, int show);
LRESULT MAINWNDPROC(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Back to a freshly started program (for tests).
void winchr_reset();

}  // namespace quill
