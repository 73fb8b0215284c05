// The frame's commands that exist before the menu bar does: Exit (closing the frame), opening a
// dropped file, the unsaved-changes question they share, and the menu states (none yet).
#pragma once

namespace quill {

constexpr int IDM_FILE_EXIT = 101;  // File, Exit; closing the frame sends it too

// The unsaved-changes question: IDCANCEL, IDNO, IDYES, or IDYES when no question was needed
// (nothing unsaved, or a read-only text). Yes writes the text at once; a failed write is Cancel.
int free_and_clear();

// Discards the current text and loads name, cursor on line 1; then the screen follows.
void open_named_file(const char *name);

void wmenu_drag_file(const char *name);  // a file dropped on the frame
void wmenu_exit();                       // unless the question ends in Cancel, quits
void win_reset_menus();                  // the menu states follow the editor (no menus yet)

}  // namespace quill
