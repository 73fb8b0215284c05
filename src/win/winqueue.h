// The keystroke queue between the windows and the editor.
#pragma once

namespace quill {

extern int win_ex_insert;  // 1 while the ex commands append, insert or change read text lines

// The visual loop's pending operator key (0 for none), for the prefix rules.
void win_queue_set_prevkey(int key);

}  // namespace quill
