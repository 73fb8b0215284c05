// The frame window: its title follows the edited file.
#pragma once

namespace quill {

// Sets the window title from origname.
void set_win_title();

}  // namespace quill
