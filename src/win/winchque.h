// The keystroke queue: every byte the windows deliver to the editor waits here, oldest first,
// until the key reader takes it. A 0 byte followed by a code byte stands for a cursor or function
// key.
#pragma once

namespace quill {

void winch_addch(int c);  // appends the low byte of c; the caller adds to charkey
int winch_getch();        // removes and returns the oldest byte; 0 when the queue is empty
// While on, the bytes appended are marked as sent by the windows (a menu's or the window's own
// sequence), which the key reader passes by the user's maps and abbreviations.
void winch_set_sending(bool on);
bool winch_last_sent();         // the byte winch_getch took last was marked sent
int winch_getch_empty();        // 1 when the queue is empty, else 0
int win_char_count();           // how many queued bytes the key reader waits for (normally 1)
void win_char_reset();          // back to waiting for one byte
void win_char_wait(int count);  // the key reader waits for count bytes (a sequence being sent)

// Empties the queue and waits for one byte again (for tests).
void winchque_reset();

}  // namespace quill
