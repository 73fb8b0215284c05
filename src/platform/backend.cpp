#include "platform/backend.h"

#include <cstdlib>
#include <memory>
#include <unistd.h>

#include "platform/desktop_clipboard.h"
#include "platform/headless.h"
#include "platform/sdl_backend.h"
#include "platform/term_backend.h"

namespace quill {

namespace {

std::string connect_error;  // why the last desktop_connect failed

// The desktop window's first size: the classic 80 by 25 cells.
constexpr int WINDOW_COLUMNS = 80;
constexpr int WINDOW_ROWS = 25;

// The desktop's scale factor, as desktops tell their programs (GDK_SCALE, QT_SCALE_FACTOR).
double desktop_scale() {
    for (const char *name : {"GDK_SCALE", "QT_SCALE_FACTOR"}) {
        const char *value = std::getenv(name);
        double scale = value != nullptr ? std::atof(value) : 0;
        if (scale >= 0.5 && scale <= 8) {
            return scale;
        }
    }
    return 1;
}

CellFont window_font() {
    CellFont font;
    font.scale = desktop_scale();
    return font;
}

// The desktop window works in pixels; QUILL_GUI_PIXELS=0 makes it a window of character cells.
bool window_in_pixels() {
    const char *value = std::getenv("QUILL_GUI_PIXELS");
    return value == nullptr || std::string(value) != "0";
}

}  // namespace

const std::string &desktop_connect_error() {
    return connect_error;
}

// The one place that chooses a backend for a kind of desktop.
bool desktop_available(DesktopKind kind) {
    switch (kind) {
    case DesktopKind::Headless:
        return true;
    case DesktopKind::Best:
        return term_backend_available();
    case DesktopKind::Window:
        return sdl_desktop_present();
    }
    return false;
}

bool desktop_connect(DesktopKind kind) {
    connect_error.clear();
    if (kind == DesktopKind::Window) {
        std::unique_ptr<DesktopBackend> window = make_sdl_backend(
            window_font(), WINDOW_COLUMNS, WINDOW_ROWS, window_in_pixels(), connect_error);
        if (window == nullptr) {
            return false;
        }
        desktop_install(std::move(window));
        return true;
    }
    if (!desktop_available(kind)) {
        return false;
    }
    switch (kind) {
    case DesktopKind::Window:
        return false;
    case DesktopKind::Headless:
        desktop_install(std::make_unique<HeadlessBackend>());
        return true;
    case DesktopKind::Best: {
        std::unique_ptr<DesktopBackend> terminal = make_term_backend();
        if (terminal == nullptr) {
            return false;
        }
        desktop_install(std::move(terminal));
        return true;
    }
    }
    return false;
}

std::unique_ptr<ClipboardBackend> make_desktop_clipboard() {
    if (std::unique_ptr<ClipboardBackend> window = make_sdl_clipboard()) {
        return window;
    }
    ClipboardTool tool;
    if (find_clipboard_tool(&tool)) {
        return make_tool_clipboard(tool, CLIPBOARD_TOOL_TIMEOUT_MS);
    }
    if (isatty(1) == 1) {
        return make_osc52_clipboard(1);
    }
    return nullptr;
}

void clipboard_connect() {
    set_clipboard_backend(make_desktop_clipboard());
}

}  // namespace quill
