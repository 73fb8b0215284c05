// What the window system's parts (windows, drawing, dialogs) share among themselves. Not for the
// program: it uses windows.h, gdi.h and dialogs.h.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/wintypes.h"

namespace quill {

// The parts of window that show (client area, or the whole window), in desktop coordinates,
// not covered by its children, by windows above it or outside its ancestors' client areas; and
// where the area's top-left corner lies on the desktop. False for an invalid or hidden window.
bool wsys_visible_pieces(HWND window, bool client_area, std::vector<BackendRect> &pieces,
                         POINT *origin);
// Grows each time any window's place, size, visibility or z-order changes.
std::uint64_t wsys_geometry_generation();
// Takes the window's update rectangle (client coordinates) and its erase flag, leaving none.
bool wsys_take_update(HWND window, RECT *update, bool *erase);
// Draws the window's non-client parts (its scroll bar) now.
void wsys_paint_nonclient(HWND window);
// The class background brush of the window (null: none).
HBRUSH wsys_class_brush(HWND window);
// Whether the window and all its ancestors are enabled.
bool wsys_enabled_chain(HWND window);

BackendColour wsys_colour(COLORREF colour);
// Intersection of two rectangles (empty when they do not meet).
BackendRect wsys_intersect(const BackendRect &a, const BackendRect &b);

void gdi_reset();      // every DC and object the program made is gone
void dialogs_reset();  // templates forgotten, classes to be registered again

}  // namespace quill
