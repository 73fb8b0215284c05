// The screen attribute codes: what each cell of the screen is drawn as. A code also names the
// colour role the colour command sets for it.
#pragma once

namespace quill {

constexpr int ATTR_NORMAL = 0;     // plain text
constexpr int ATTR_STANDOUT = 1;   // messages and prompts that stand out
constexpr int ATTR_BOLD = 2;       // a bold font change in the text
constexpr int ATTR_QUIT = 3;       // never drawn: the colour the screen is left in at the end
constexpr int ATTR_UNDERLINE = 4;  // an underline font change in the text
constexpr int ATTR_ALTERNATE = 5;  // an italic (alternate) font change in the text
constexpr int ATTR_POPUP = 6;      // the pop-up operator menu
constexpr int ATTR_SELECTION = 7;  // the visible selection
constexpr int ATTR_COUNT = 8;      // codes 0 .. ATTR_COUNT - 1

}  // namespace quill
