/*
 * Holds the editor's text and cursor colours and runs the dialog that changes them. win_colors is
 * loaded from the profile when constructed and keeps five schemes: 0 to 3 are built in, and 4 is a
 * copy of custom, which is made from palette indexes. In the dialog, pick edits custom directly
 * while the chosen scheme waits in dialog_mode; apply then copies custom into scheme 4, sets the
 * mode, repaints and saves. The profile holds the mode and the palette indexes, not RGB values, so
 * get_rgb derives the colours again at each load.
 */
#include "win/wcolor.h"

#include <cstdio>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/profile.h"
#include "win/wintop.h"
#include "win/wmenus.h"

namespace quill {

WQLCOLOR win_colors;

namespace {

constexpr const char *COLORS_SECTION = "DefaultColors";

// The profile keys of each element's palette indexes, in element order.
constexpr const char *FG_KEYS[COLOR_ELEMENTS] = {"CustomRegularFG", "CustomMessageFG",
                                                 "CustomHighlightFG", "CustomOtherFG"};
constexpr const char *BG_KEYS[COLOR_ELEMENTS] = {"CustomRegularBG", "CustomMessageBG",
                                                 "CustomHighlightBG", "CustomOtherBG"};
// Palette indexes count from 1: regular text defaults to 2 on 1, which get_rgb turns into RGB(192,
// 192, 192) on black.
constexpr int DEFAULT_FG[COLOR_ELEMENTS] = {2, 3, 3, 4};
constexpr int DEFAULT_BG[COLOR_ELEMENTS] = {1, 1, 16, 1};
constexpr int DEFAULT_CURSOR = 3;

int read_index(const char *key, int fallback) {
    return GetPrivateProfileInt(COLORS_SECTION, key, fallback, SETTINGS_FILE);
}

void write_index(const char *key, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    WritePrivateProfileString(COLORS_SECTION, key, text, SETTINGS_FILE);
}

// One built-in scheme: (fg, bg) of each element, then the cursor.
struct BuiltInScheme {
    COLORREF pairs[COLOR_ELEMENTS][2];
    COLORREF cursor;
};

// The order must match the mode numbers 0 to 3 and the first four scheme buttons, since
// dialog_mode is the button id minus 101.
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

// The profile and the dialog refer to a colour by its position plus one, so reordering the entries
// would change what saved settings mean.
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

// Converts a 1-based index; a number outside 1 to 16, which the profile may contain, becomes
// black.
COLORREF WCUSTCOLOR::get_rgb(int index) {
    return index >= 1 && index <= 16 ? PALETTE[index - 1] : RGB(0, 0, 0);
}

// Each index is read first and its RGB derived from it, so the two agree. custom has to be
// complete before the closing reset_custom copies it into scheme 4.
WQLCOLOR::WQLCOLOR() {
    mode = read_index("Mode", 0);
    for (int element = 0; element < COLOR_ELEMENTS; element++) {
        custom.foreground_index[element] = read_index(FG_KEYS[element], DEFAULT_FG[element]);
        custom.background_index[element] = read_index(BG_KEYS[element], DEFAULT_BG[element]);
        custom.set_mode(element, WCUSTCOLOR::get_rgb(custom.foreground_index[element]),
                        WCUSTCOLOR::get_rgb(custom.background_index[element]));
    }
    custom.cursor_index = read_index("CustomCursor", DEFAULT_CURSOR);
    custom.set_cursor(WCUSTCOLOR::get_rgb(custom.cursor_index));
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

// Writes custom's indexes even when a built-in scheme is active, so the custom colours survive a
// switch away from them.
void WQLCOLOR::save_color_type() {
    write_index("Mode", mode);
    for (int element = 0; element < COLOR_ELEMENTS; element++) {
        write_index(FG_KEYS[element], custom.foreground_index[element]);
        write_index(BG_KEYS[element], custom.background_index[element]);
    }
    write_index("CustomCursor", custom.cursor_index);
}

// Works before the main window exists: the repaint is skipped, but the mode is still set and
// saved. UpdateWindow has the window painted at once instead of when its message queue runs empty.
void wmenu_settext_color(int new_mode) {
    win_colors.mode = new_mode;
    if (ghWnd != nullptr) {
        InvalidateRect(ghWnd, nullptr, TRUE);
        UpdateWindow(ghWnd);
    }
    win_colors.save_color_type();
}

// --- The Colors dialog.

namespace {

// The numbers carry meaning: a scheme or text element is found by subtracting the first id of its
// range, and 111 to 158 are taken by the palette buttons and swatches computed below.
enum ColorControl {
    ID_SCHEME_FIRST = 101,  // 101..105: the schemes Default .. Custom
    ID_SCHEME_LAST = 105,
    ID_CUSTOM_GROUP = 106,
    ID_ELEMENT_FIRST = 107,  // 107..110: regular, message, highlight, other text
    ID_ELEMENT_LAST = 110,
    ID_APPLY = 159,
    ID_CURSOR_ELEMENT = 160,
};

// One past the last text element, so it must not index the foreground or background arrays;
// show_element and pick test for it first.
constexpr int CURSOR_ELEMENT = 4;

int dialog_mode = 0;     // the scheme chosen in the dialog
int edited_element = 0;  // 0..3 the kinds of text, 4 the cursor

// The FG and BG buttons and the swatch of palette index 1..16: columns of four indexes.
int fg_button(int index) {
    // The first column numbers its buttons as FG and BG pairs, the others as blocks of four. Index
    // 3 is column 0, row 2 and gives 111 + 4 = 115; index 7 is column 1, row 2 and gives 123 + 2 =
    // 125.
    int column = (index - 1) / 4;
    int row = (index - 1) % 4;
    return column == 0 ? 111 + 2 * row : 123 + 12 * (column - 1) + row;
}
int bg_button(int index) {
    int column = (index - 1) / 4;
    int row = (index - 1) % 4;
    return column == 0 ? 112 + 2 * row : 127 + 12 * (column - 1) + row;
}
int swatch(int index) {
    // Swatch ids follow the buttons of their column: 119 to 122 for the first, 131 to 134 for the
    // second, up to 155 to 158 for the last.
    int column = (index - 1) / 4;
    int row = (index - 1) % 4;
    return column == 0 ? 119 + row : 131 + 12 * (column - 1) + row;
}

// The palette index whose FG (or BG) button id is, or 0.
int palette_of_button(int id, bool foreground) {
    // Tries all 16 indexes because the id formula differs between columns. 0 can mean no match
    // since indexes start at 1.
    for (int index = 1; index <= 16; index++) {
        if (id == (foreground ? fg_button(index) : bg_button(index))) {
            return index;
        }
    }
    return 0;
}

// Clears every button first, because CheckDlgButton changes a single control and the previous
// element's choice would stay marked. For the cursor only an FG button is checked.
void show_element(HWND dialog) {
    for (int index = 1; index <= 16; index++) {
        CheckDlgButton(dialog, fg_button(index), BST_UNCHECKED);
        CheckDlgButton(dialog, bg_button(index), BST_UNCHECKED);
    }
    WCUSTCOLOR &custom = win_colors.custom;
    if (edited_element == CURSOR_ELEMENT) {
        CheckDlgButton(dialog, fg_button(custom.cursor_index), BST_CHECKED);
        return;
    }
    CheckDlgButton(dialog, fg_button(custom.foreground_index[edited_element]), BST_CHECKED);
    CheckDlgButton(dialog, bg_button(custom.background_index[edited_element]), BST_CHECKED);
}

// Sets the index and its RGB together so that they agree. A BG click changes nothing while the
// cursor is being edited. The buttons are plain BS_RADIOBUTTON, which do not check themselves, so
// show_element has to move the mark.
void pick(HWND dialog, int index, bool foreground) {
    WCUSTCOLOR &custom = win_colors.custom;
    if (edited_element == CURSOR_ELEMENT) {
        if (foreground) {
            custom.cursor_index = index;
            custom.set_cursor(WCUSTCOLOR::get_rgb(index));
        }
    } else if (foreground) {
        custom.foreground_index[edited_element] = index;
        custom.foreground[edited_element] = WCUSTCOLOR::get_rgb(index);
    } else {
        custom.background_index[edited_element] = index;
        custom.background[edited_element] = WCUSTCOLOR::get_rgb(index);
    }
    show_element(dialog);
}

// reset_custom goes first because wmenu_settext_color repaints immediately, and scheme 4 should
// hold the new colours by then.
void apply() {
    win_colors.reset_custom();
    wmenu_settext_color(dialog_mode);
}

constexpr const char *SWATCH_CLASS = "QuillSwatch";

// A swatch is filled with the palette colour its control id stands for.
LRESULT SWATCHPROC(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != WM_PAINT) {
        return DefWindowProc(window, message, wparam, lparam);
    }
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    int id = GetDlgCtrlID(window);
    for (int index = 1; index <= 16; index++) {
        if (swatch(index) == id) {
            RECT area;
            GetClientRect(window, &area);
            HBRUSH brush = CreateSolidBrush(WCUSTCOLOR::get_rgb(index));
            FillRect(dc, &area, brush);
            DeleteObject(brush);
        }
    }
    // Must pair with BeginPaint, which marks the area as painted; without that, WM_PAINT would
    // keep arriving.
    EndPaint(window, &paint);
    return 0;
}

DialogTemplate color_template() {
    DialogTemplate t = modal_dialog_template("Color Settings", 339, 139);
    const char *schemes[] = {"&Default", "&Green Screen", "D&OS Colors", "O&cean", "C&ustom..."};
    for (int i = 0; i < 5; i++) {
        // WS_GROUP on the first button starts a group that runs until the next WS_GROUP, so the
        // arrow keys move among the schemes.
        DWORD style = (i == 0 ? WS_TABSTOP | WS_GROUP : 0) | BS_RADIOBUTTON;
        t.items.push_back({"BUTTON", schemes[i], ID_SCHEME_FIRST + i, 8, 8 + 16 * i, 72, 8, style});
    }
    t.items.push_back({"BUTTON", "Custom Colors", ID_CUSTOM_GROUP, 88, 0, 244, 112, BS_GROUPBOX});
    const char *elements[] = {"&Regular Text", "&Message Text", "&Highlight Text",
                              "\"Other\" &Text"};
    for (int i = 0; i < 4; i++) {
        DWORD style = (i == 0 ? WS_TABSTOP | WS_GROUP : 0) | BS_RADIOBUTTON;
        t.items.push_back(
            {"BUTTON", elements[i], ID_ELEMENT_FIRST + i, 92, 16 + 16 * i, 72, 8, style});
    }
    t.items.push_back(
        {"BUTTON", "Cursor (&FG only)", ID_CURSOR_ELEMENT, 92, 80, 72, 8, BS_RADIOBUTTON});
    for (int column = 0; column < 4; column++) {
        int x = 168 + 40 * column;
        t.items.push_back({"STATIC", "FG BG", -1, x, 8, 36, 8, SS_LEFT});
        for (int row = 0; row < 4; row++) {
            int index = 1 + 4 * column + row;
            int y = 16 + 16 * row;
            DWORD group = row == 0 ? WS_TABSTOP | WS_GROUP : 0;
            t.items.push_back(
                {"BUTTON", "", fg_button(index), x, y, 12, 8, group | BS_RADIOBUTTON});
            t.items.push_back({"BUTTON", "", bg_button(index), x + 12, y, 12, 8, BS_RADIOBUTTON});
            t.items.push_back({SWATCH_CLASS, "", swatch(index), x + 26, y, 8, 8, 0});
        }
    }
    t.items.push_back(
        {"BUTTON", "OK", IDOK, 100, 120, 40, 12, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON});
    t.items.push_back({"BUTTON", "&Apply", ID_APPLY, 150, 120, 40, 12, WS_TABSTOP | BS_PUSHBUTTON});
    t.items.push_back({"BUTTON", "Cancel", IDCANCEL, 200, 120, 40, 12, WS_TABSTOP | BS_PUSHBUTTON});
    return t;
}

}  // namespace

BOOL COLORDIALOGPROC(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        // A stored mode outside 0 to 4 would match no scheme button, so the dialog then starts on
        // Default.
        dialog_mode = win_colors.mode >= 0 && win_colors.mode <= 4 ? win_colors.mode : 0;
        CheckRadioButton(dialog, ID_SCHEME_FIRST, ID_SCHEME_LAST, ID_SCHEME_FIRST + dialog_mode);
        // The range 107 to 160 also covers the palette buttons, whose marks CheckRadioButton
        // clears, so show_element must come after it, here and when another element is chosen.
        CheckRadioButton(dialog, ID_ELEMENT_FIRST, ID_CURSOR_ELEMENT, ID_ELEMENT_FIRST);
        edited_element = 0;
        show_element(dialog);
        SetFocus(GetDlgItem(dialog, ID_SCHEME_FIRST + dialog_mode));
        return FALSE;  // the focus is set
    case WM_COMMAND: {
        int id = LOWORD(wparam);
        if (id >= ID_SCHEME_FIRST && id <= ID_SCHEME_LAST) {
            dialog_mode = id - ID_SCHEME_FIRST;
            CheckRadioButton(dialog, ID_SCHEME_FIRST, ID_SCHEME_LAST, id);
        } else if ((id >= ID_ELEMENT_FIRST && id <= ID_ELEMENT_LAST) || id == ID_CURSOR_ELEMENT) {
            edited_element = id == ID_CURSOR_ELEMENT ? CURSOR_ELEMENT : id - ID_ELEMENT_FIRST;
            CheckRadioButton(dialog, ID_ELEMENT_FIRST, ID_CURSOR_ELEMENT, id);
            show_element(dialog);
        } else if (int fg = palette_of_button(id, true)) {
            pick(dialog, fg, true);
        } else if (int bg = palette_of_button(id, false)) {
            pick(dialog, bg, false);
        } else if (id == ID_APPLY) {
            apply();
        } else if (id == IDOK) {
            apply();
            EndDialog(dialog, IDOK);
        } else if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// The swatch class has to be registered before the dialog is launched, or the swatch controls in
// the template could not be created.
void wmenu_colors() {
    WNDCLASS swatch_class{};
    swatch_class.lpfnWndProc = SWATCHPROC;
    swatch_class.lpszClassName = SWATCH_CLASS;
    RegisterClass(&swatch_class);  // refused, harmlessly, when it is there already
    register_dialog_template("ColorDialog", color_template());
    launch_dialog("ColorDialog", COLORDIALOGPROC, "Failed to open color settings box.");
}

// Runs the constructor again, so the result is what the profile holds now, with the defaults used
// just for keys it lacks.
void wcolor_reset() {
    win_colors = WQLCOLOR();
}

}  // namespace quill
