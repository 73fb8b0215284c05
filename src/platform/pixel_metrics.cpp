/*
 * Works out pixel sizes from the desktop's scale factor. Points and 96-dpi pixels are scaled and
 * rounded by two helpers; system_font builds its font from them, measure_font asks the backend how
 * large a font's letters are, and pixel_system_metric combines both to answer for captions, menus,
 * bars and borders.
 */
#include "platform/pixel_metrics.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/wintypes.h"

namespace quill {

namespace {

constexpr std::string_view SYSTEM_FONT_NAMES[] = {"ms sans serif", "system", "helv",
                                                  SYSTEM_FONT_FACE};

// Sizes of the window system's parts on a 96-dpi screen, before scaling.
constexpr int SCROLL_BAR_PIXELS = 16;
constexpr int FRAME_PIXELS = 4;
constexpr int DIALOG_FRAME_PIXELS = 3;  // a black line and a raised edge
constexpr int CAPTION_PADDING = 7;      // above and below the caption's text together
constexpr int MENU_PADDING = 5;         // above and below a menu title together

bool same_without_case(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts matter because tolower is undefined for negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

int pixels_for_points(double points, double scale) {
    // At scale 1, 8 points are 10.67 and round to 11 pixels; at scale 1.5 they are 16.
    return std::max(static_cast<int>(std::lround(points * 96.0 / 72.0 * scale)), 1);
}

int scaled_pixels(int pixels, double scale) {
    // Zero stays zero, but a positive size keeps at least one pixel, so a border does not vanish
    // at a small scale.
    if (pixels <= 0) {
        return 0;
    }
    return std::max(static_cast<int>(std::lround(pixels * scale)), 1);
}

BackendFont system_font(const DesktopMetrics &metrics) {
    BackendFont font;
    font.face = SYSTEM_FONT_FACE;
    font.height = pixels_for_points(SYSTEM_FONT_POINTS, metrics.scale);
    font.fixed_pitch = false;
    return font;
}

bool names_system_font(std::string_view face) {
    return std::any_of(std::begin(SYSTEM_FONT_NAMES), std::end(SYSTEM_FONT_NAMES),
                       [face](std::string_view name) { return same_without_case(face, name); });
}

FontMeasure measure_font(const DesktopBackend &backend, const BackendFont &font) {
    static const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    int width = 0;
    int height = 0;
    backend.measure_text(letters, font, &width, &height);
    FontMeasure measure{};
    // Rounded as the dialog manager rounds its base unit: (width / 26 + 1) / 2.
    measure.average_width = std::max((width / 26 + 1) / 2, 1);
    // Average and height must be taken before the next call, which writes over both variables. A
    // width of 340 gives 340 / 26 = 13 and (13 + 1) / 2 = 7.
    measure.height = std::max(height, 1);
    backend.measure_text("W", font, &width, &height);
    measure.max_width = std::max(width, 1);
    return measure;
}

int pixel_system_metric(int index, const DesktopBackend &backend) {
    DesktopMetrics m = backend.metrics();
    switch (index) {
    case SM_CXSCREEN:
        return m.width;
    case SM_CYSCREEN:
        return m.height;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVTHUMB:
        return scaled_pixels(SCROLL_BAR_PIXELS, m.scale);
    case SM_CYCAPTION:
        // The text part is measured at the scaled font size, so only the padding is scaled here: a
        // 13-pixel line at scale 1 makes a caption of 20.
        return measure_font(backend, system_font(m)).height +
               scaled_pixels(CAPTION_PADDING, m.scale);
    case SM_CXBORDER:
    case SM_CYBORDER:
        return scaled_pixels(1, m.scale);
    case SM_CYMENU:
        return measure_font(backend, system_font(m)).height + scaled_pixels(MENU_PADDING, m.scale);
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return scaled_pixels(DIALOG_FRAME_PIXELS, m.scale);
    case SM_CXFRAME:
    case SM_CYFRAME:
        return scaled_pixels(FRAME_PIXELS, m.scale);
    case SM_GRIDFILLSFRAME:
        return m.grid_fills_frame ? 1 : 0;
    default:
        return 0;
    }
}

}  // namespace quill
