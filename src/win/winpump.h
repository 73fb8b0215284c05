// The message pump the key reader waits in while the character window shows the screen image:
// messages are dispatched until the keystroke queue holds a key, which is taken from it.
#pragma once

namespace quill {

// Reads keys from the keystroke queue into buffer (Pre: room >= 1), pumping the messages until
// one is queued, the open input is asked to end or (timeout > 0) that many tenths of a second
// have passed; *kind gets the keys' KEY_SENT and KEY_FUNCTION bits. 0: no key. A quit message
// ends the editor, keeping unsaved text.
int win_read_keys(char *buffer, int room, int timeout, unsigned char *kind);
// Dispatches the key messages that have arrived and takes one key if one is whole (0: none).
int win_read_ready_keys(char *buffer, int room, unsigned char *kind);

// Back to running, no function key code held (for tests).
void winpump_reset();

}  // namespace quill
