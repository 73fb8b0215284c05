// The status bar: the input mode, the line and the column.
#pragma once

namespace quill {

// Called by the key reader before every key request with the key context.
void win_set_mode(int context);

}  // namespace quill
