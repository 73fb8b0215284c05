// The character window's side of the screen image (term/pcwin): painting it into the window by
// runs of equal attribute with the XOR cursor, the colours of its attribute codes, the grid
// derived from the window's size in pixels, and the scroll bar and status bar after a paint.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

namespace quill {

void win_flush();            // paints the changed rows and the cursor, updates the bars
void win_refresh(HDC hdc);   // paints every row and the cursor (hdc null: the window's own)
void erase_window(HDC hdc);  // fills the client area with the regular background
void erase_release_resources();
// Derives the grid from a client size in pixels (at least 2 rows and 30 columns); from the third
// call on, a redraw of the text is asked for through the keystroke queue.
void win_set_size(int client_width, int client_height);
extern std::int16_t resize_count;  // grid resizes from the window size, counted up to 2

// The core's requests: the options changed the grid (the frame is fitted to it, and the grid
// to a frame that cannot grow); role is drawn in the PC colours of attribute from now on.
void win_grid_resized();
void win_set_role_colour(int role, int attribute);

// Back to no role colours, no drawing resources, no resizes counted (for tests).
void winpaint_reset();

}  // namespace quill
