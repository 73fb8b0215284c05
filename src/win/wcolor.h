// The colour schemes of the character window: four built in (Default, Green Screen, DOS Colors,
// Ocean) and a custom one from a sixteen-colour palette. Each gives a foreground and background
// for the four kinds of text (0 regular, 1 message, 2 highlight, 3 other) and a cursor colour.
#pragma once

#include "platform/wintypes.h"

#include "platform/windows.h"

namespace quill {

constexpr int COLOR_ELEMENTS = 4;  // kinds of text with a colour pair
constexpr int COLOR_SCHEMES = 5;   // the built-in four and the custom one

// One scheme.
class WTERMCOLOR {
public:
    void set_mode(int element, COLORREF fg, COLORREF bg);  // Pre: 0 <= element < 4
    void set_cursor(COLORREF colour);

    COLORREF foreground[COLOR_ELEMENTS] = {};  // text colour of each element
    COLORREF background[COLOR_ELEMENTS] = {};  // background of each element
    COLORREF cursor = 0;                       // the cursor block
};

// The custom scheme with the palette indexes (1 to 16) it was picked from.
class WCUSTCOLOR : public WTERMCOLOR {
public:
    WCUSTCOLOR();
    static COLORREF get_rgb(int index);  // the palette; black outside 1..16

    int foreground_index[COLOR_ELEMENTS] = {2, 3, 3, 4};   // palette index of each foreground
    int background_index[COLOR_ELEMENTS] = {1, 1, 16, 1};  // palette index of each background
    int cursor_index = 3;                                  // palette index of the cursor
};

// The colour settings: the five schemes and which one is active.
class WQLCOLOR {
public:
    WQLCOLOR();  // the built-in schemes, the custom picks and the mode from the settings file
    void reset_custom();     // scheme 4 := the custom colours
    void save_color_type();  // writes the mode and the nine custom indexes to the settings file

    WTERMCOLOR
    schemes[COLOR_SCHEMES];  // 0 Default, 1 Green Screen, 2 DOS Colors, 3 Ocean, 4 Custom
    WCUSTCOLOR custom;       // the custom picks
    int mode = 0;            // the active scheme; drawing resets one outside 0..4 to 0
};

extern WQLCOLOR win_colors;  // the program's colour settings

// Makes mode the active scheme: the character window is repainted at once and the choice saved.
void wmenu_settext_color(int mode);

// Settings, Colors: the Colors dialog.
void wmenu_colors();
BOOL COLORDIALOGPROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Back to the built-in schemes with Default active (for tests).
void wcolor_reset();

}  // namespace quill
