// Text pasted into the desktop (a terminal's bracketed paste) reaches the editor as one paste
// from the clipboard, never as typed commands.
#pragma once

namespace quill {

// WM_PASTE: the pasted text is on the clipboard. Input and replace mode put it in at the cursor
// (^P), visual command mode after the cursor (p); a line being typed on the bottom row or in ex
// mode gets the text as typed characters with its line breaks as blanks, so nothing runs.
void win_paste_clipboard();

}  // namespace quill
