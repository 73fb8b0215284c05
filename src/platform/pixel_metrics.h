// The sizes a pixel desktop draws the window system at: the proportional system font of menus,
// dialogs and the status bar, the average character width dialog units come from, and the
// system metrics (scroll bar, menu row, caption, borders) scaled by the display's scale factor.
// A character desktop never asks: every size there is a cell.
#pragma once

#include <string_view>

#include "platform/backend.h"

namespace quill {

constexpr char SYSTEM_FONT_FACE[] = "sans";  // the face that stands in for the system font
constexpr double SYSTEM_FONT_POINTS = 8;     // its size
constexpr double CELL_FONT_POINTS = 10;      // the default cell font's size ("monospace")

// Pixels for a size in points at 96 pixels an inch, times scale; at least 1.
int pixels_for_points(double points, double scale);
// A size given in pixels of a 96-dpi screen, times scale; at least 1 when pixels is positive.
int scaled_pixels(int pixels, double scale);

// The proportional system font at the desktop's scale.
BackendFont system_font(const DesktopMetrics &metrics);
// Whether a face name asks for the system font ("MS Sans Serif", "System", "Helv" and the
// stand-in face itself), compared without case.
bool names_system_font(std::string_view face);

struct FontMeasure {
    int average_width;  // the mean width of the 52 letters, rounded
    int max_width;      // the width of "W", the widest letter
    int height;         // a line of text
};
FontMeasure measure_font(const DesktopBackend &backend, const BackendFont &font);

// GetSystemMetrics on a pixel desktop (SM_* of wintypes.h); 0 for an index it does not know.
int pixel_system_metric(int index, const DesktopBackend &backend);

}  // namespace quill
