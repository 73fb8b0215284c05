// The window shell's side of the editor core's seam: the title, the boxes, the status bar, the
// keystroke queue's state, the file history and the settings file, as the core asks for them.
#pragma once

namespace quill {

// Installs the window shell as the core's shell. The program does it before anything else, on
// every way to the screen, since the settings file serves batch runs too.
void winshell_install();

}  // namespace quill
