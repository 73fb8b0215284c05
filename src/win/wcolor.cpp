#include "win/wcolor.h"

namespace quill {

WQLCOLOR win_colors;

namespace {

// One built-in scheme: (fg, bg) of each element, then the cursor.
struct BuiltInScheme {
    COLORREF pairs[COLOR_ELEMENTS][2];
    COLORREF cursor;
};

constexpr BuiltInScheme BUILT_IN[] = {
    // Default
    {{{RGB(0, 0, 0), RGB(255, 255, 255)},
      {RGB(255, 0, 255), RGB(255, 255, 255)},
      {RGB(0, 0, 0), RGB(0, 220, 200)},
      {RGB(255, 0, 0), RGB(255, 255, 255)}},
     RGB(255, 0, 255)},
    // Green Screen
    {{{RGB(0, 200, 0), RGB(0, 0, 0)},
      {RGB(100, 255, 0), RGB(0, 0, 0)},
      {RGB(100, 255, 0), RGB(0, 100, 0)},
      {RGB(255, 255, 0), RGB(0, 0, 0)}},
     RGB(0, 255, 0)},
    // DOS Colors
    {{{RGB(255, 255, 255), RGB(0, 0, 128)},
      {RGB(255, 0, 255), RGB(0, 0, 128)},
      {RGB(255, 255, 255), RGB(0, 92, 92)},
      {RGB(255, 255, 255), RGB(0, 92, 0)}},
     RGB(255, 255, 0)},
    // Ocean
    {{{RGB(0, 48, 0), RGB(0, 255, 255)},
      {RGB(0, 0, 255), RGB(0, 255, 255)},
      {RGB(0, 255, 255), RGB(0, 0, 125)},
      {RGB(0, 128, 64), RGB(0, 255, 255)}},
     RGB(0, 0, 255)},
};

constexpr COLORREF PALETTE[16] = {
    RGB(0, 0, 0),     RGB(192, 192, 192), RGB(255, 255, 255), RGB(255, 0, 0),
    RGB(0, 255, 0),   RGB(0, 0, 255),     RGB(0, 255, 255),   RGB(255, 0, 255),
    RGB(255, 255, 0), RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(0, 0, 128),
    RGB(0, 128, 128), RGB(128, 0, 128),   RGB(128, 128, 0),   RGB(128, 128, 128),
};

}  // namespace

void WTERMCOLOR::set_mode(int element, COLORREF fg, COLORREF bg) {
    if (element >= 0 && element < COLOR_ELEMENTS) {
        foreground[element] = fg;
        background[element] = bg;
    }
}

void WTERMCOLOR::set_cursor(COLORREF colour) {
    cursor = colour;
}

WCUSTCOLOR::WCUSTCOLOR() {
    for (int element = 0; element < COLOR_ELEMENTS; element++) {
        set_mode(element, get_rgb(foreground_index[element]), get_rgb(background_index[element]));
    }
    set_cursor(get_rgb(cursor_index));
}

COLORREF WCUSTCOLOR::get_rgb(int index) {
    return index >= 1 && index <= 16 ? PALETTE[index - 1] : RGB(0, 0, 0);
}

WQLCOLOR::WQLCOLOR() {
    for (int scheme = 0; scheme < 4; scheme++) {
        for (int element = 0; element < COLOR_ELEMENTS; element++) {
            schemes[scheme].set_mode(element, BUILT_IN[scheme].pairs[element][0],
                                     BUILT_IN[scheme].pairs[element][1]);
        }
        schemes[scheme].set_cursor(BUILT_IN[scheme].cursor);
    }
    reset_custom();
}

void WQLCOLOR::reset_custom() {
    schemes[4] = custom;
}

void wcolor_reset() {
    win_colors = WQLCOLOR();
}

}  // namespace quill
