// The keystroke queue between the windows and the editor.
#pragma once

namespace quill {

extern int win_ex_insert;  // 1 while the ex commands append, insert or change read text lines

}  // namespace quill
