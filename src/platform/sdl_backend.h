// The desktop window: a real window on the user's desktop (X11 or Wayland through SDL2) showing
// a pixel desktop (or a grid of character cells drawn in pixels with a fixed-pitch font from
// fontconfig). SDL2 and cairo are loaded when it is made. Knows nothing of windows or of the
// editor.
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/cell_canvas.h"
#include "platform/clipboard.h"

namespace quill {

// Whether a desktop is there to open a window on (WAYLAND_DISPLAY or DISPLAY is set).
bool sdl_desktop_present();

// The desktop clipboard through the open window; null while no desktop window is open.
std::unique_ptr<ClipboardBackend> make_sdl_clipboard();

// Opens the window, columns by rows cells of font, titled "Quill"; null (with message) when the
// libraries are missing or no window could be opened. With pixels the desktop's units are the
// window's pixels (the window system lays itself out and draws its fonts in them); else they
// are cells of font.
std::unique_ptr<DesktopBackend> make_sdl_backend(const CellFont &font, int columns, int rows,
                                                 bool pixels, std::string &message);

}  // namespace quill
