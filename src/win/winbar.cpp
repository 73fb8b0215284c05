#include "win/winbar.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "term/pcwin.h"
#include "term/tio.h"
#include "visual/vi.h"
#include "win/winchr.h"
#include "win/wintop.h"

namespace quill {

HWND bar_hWnd = nullptr;
HWND status_hWnd = nullptr;
std::uint16_t vi_mode = 0;
std::int32_t bar_nlines = 0;
std::int32_t bar_current_line = 0;
std::int32_t bar_current_col = 0;

namespace {

constexpr int FIELD_SIZE = 24;          // room of a field's text
const char *current_label = "???????";  // the label shown
char line_text[FIELD_SIZE] = "0:0";     // the line field's text
char column_text[FIELD_SIZE] = "0";     // the column field's text

// A bit of the key context and its label, in the order the bits are tried within a group.
struct ModeLabel {
    int bit;
    const char *text;
};

constexpr ModeLabel TYPING_LABELS[] = {
    {KC_COMMAND, "Command"}, {KC_INPUT, " Input "}, {KC_REPLACE, "Replace"}};
constexpr ModeLabel LINE_LABELS[] = {{KC_EXLINE, "ex cmd "},
                                     {BAR_LABEL_PROMPT, "Message"},
                                     {KC_POPUP, "Popup  "},
                                     {BAR_LABEL_MOVE, "vi move"}};
constexpr ModeLabel ARGUMENT_LABELS[] = {{KC_REPLACE_ONE, "Replc 1"},
                                         {KC_BUFFER, "Buffer "},
                                         {KC_MARK, " Mark  "},
                                         {KC_DEST_CHAR, "Dest Ch"}};

constexpr char BAR_CLASS[] = "WinStatChrClass";
constexpr char BAR_FONT_FACE[] = "MS Sans Serif";
constexpr COLORREF SHADOW = RGB(128, 128, 128);
constexpr COLORREF LIGHT = RGB(255, 255, 255);

// A field of the bar: where it starts and how many characters wide it is, in bar font units.
struct BarField {
    int width_chars;  // n: the field is n w wide
    int x_chars;      // x = x_chars w + x_offset
    int x_offset;
};

constexpr BarField FIELDS[] = {{8, 0, 5}, {7, 8, 12}, {3, 15, 19}};  // label, line, column

HWND field_windows[3] = {};  // the three STATIC fields; null while there is no bar
HFONT bar_font = nullptr;    // the fields' font, made once
int text_height = 1;         // h: the bar font's height with its external leading
int char_width = 1;          // w: the bar font's widest character

int field_x(const BarField &field) {
    return field.x_chars * char_width + field.x_offset;
}

// On a character desktop the gaps between the fields are whole cells: the line field takes the
// gap before the column field, so that line numbers and counts of several digits show whole, and
// the column field takes room for four digits.
int field_width(const BarField &field) {
    if (!desktop_has_character_cells()) {
        return field.width_chars * char_width;
    }
    if (&field == &FIELDS[1]) {
        return field_x(FIELDS[2]) - field_x(field) - 1;
    }
    return &field == &FIELDS[2] ? 5 : field.width_chars;
}

// The text a field is given. On a character desktop it is centred in blanks that fill the
// field, so that every cell of the field is written whatever it showed before.
std::string shown_text(const BarField &field, const char *text) {
    std::string shown = text;
    int width = field_width(field);
    if (!desktop_has_character_cells() || static_cast<int>(shown.size()) >= width) {
        return shown;
    }
    std::size_t left = static_cast<std::size_t>(width - static_cast<int>(shown.size())) / 2;
    shown.insert(0, left, ' ');
    shown.append(static_cast<std::size_t>(width) - shown.size(), ' ');
    return shown;
}

int field_y() {
    return (bar_margin - text_height) / 2;
}

int take_first_font(const LOGFONT *font, const TEXTMETRIC *, int, LPARAM data) {
    *reinterpret_cast<LOGFONT *>(data) = *font;
    return 0;
}

void make_bar_font(HWND window) {
    HDC hdc = GetDC(window);
    LOGFONT first{};
    EnumFonts(hdc, BAR_FONT_FACE, take_first_font, reinterpret_cast<LPARAM>(&first));
    bar_font = first.lfFaceName[0] != '\0' ? CreateFontIndirect(&first) : nullptr;
    HGDIOBJ old = SelectObject(hdc, bar_font != nullptr ? bar_font : GetStockObject(SYSTEM_FONT));
    TEXTMETRIC metrics{};
    GetTextMetrics(hdc, &metrics);
    text_height = std::max(metrics.tmHeight + metrics.tmExternalLeading, 1);
    char_width = std::max(metrics.tmMaxCharWidth, 1);
    SelectObject(hdc, old);
    ReleaseDC(window, hdc);
}

void create_fields(HWND window) {
    dialogs_register_classes();
    for (int i = 0; i < 3; i++) {
        const BarField &field = FIELDS[i];
        field_windows[i] = CreateWindow("STATIC", "label", WS_CHILD | WS_VISIBLE | SS_CENTER,
                                        field_x(field), field_y(), field_width(field), text_height,
                                        window, nullptr, ghInstance, nullptr);
        if (field_windows[i] != nullptr && bar_font != nullptr) {
            SendMessage(field_windows[i], WM_SETFONT, reinterpret_cast<WPARAM>(bar_font), 0);
        }
    }
}

// The sunken frames around the fields: dark grey left and top, white right and bottom.
void paint_frames(HWND window) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(window, &ps);
    // The bar's own light grey, also where the character window's rows were before a resize.
    RECT client;
    GetClientRect(window, &client);
    FillRect(hdc, &client, GetStockObject(LTGRAY_BRUSH));
    HPEN shadow = CreatePen(PS_SOLID, 1, SHADOW);
    HPEN light = CreatePen(PS_SOLID, 1, LIGHT);
    HGDIOBJ old = SelectObject(hdc, shadow);
    for (const BarField &field : FIELDS) {
        int left = field_x(field) - 2;
        int top = field_y() - 2;
        int right = left + field_width(field) + 4;
        int bottom = top + text_height + 3;
        SelectObject(hdc, shadow);
        MoveTo(hdc, left, bottom);
        LineTo(hdc, left, top);
        LineTo(hdc, right, top);
        SelectObject(hdc, light);
        LineTo(hdc, right, bottom);
        LineTo(hdc, left, bottom);
    }
    SelectObject(hdc, old);
    DeleteObject(shadow);
    DeleteObject(light);
    EndPaint(window, &ps);
}

void place_bar(HWND window) {
    RECT client;
    GetClientRect(top_hWnd, &client);
    int width = v_cols() * char_space + client.left + GetSystemMetrics(SM_CXVSCROLL) +
                4 * GetSystemMetrics(SM_CXBORDER);
    // Directly under the character window, also when the frame is bigger than the grid (a
    // frame that fills the desktop).
    SetWindowPos(window, nullptr, client.left, client.top + v_rows() * line_space, width,
                 bar_margin, SWP_NOZORDER | SWP_SHOWWINDOW);
    InvalidateRect(window, nullptr, TRUE);  // the class redraws all of itself when it is sized
}

template <std::size_t N>
const char *first_label(int flags, const ModeLabel (&labels)[N]) {
    for (const ModeLabel &label : labels) {
        if (flags & label.bit) {
            return label.text;
        }
    }
    return nullptr;
}

}  // namespace

const char *win_mode_label(int flags) {
    if (V_from != 0) {
        return "Select!";
    }
    for (const char *label : {first_label(flags, TYPING_LABELS), first_label(flags, LINE_LABELS),
                              first_label(flags, ARGUMENT_LABELS)}) {
        if (label != nullptr) {
            return label;
        }
    }
    return "???????";
}

void win_set_mode(int flags) {
    vi_mode = static_cast<std::uint16_t>(flags);
    current_label = win_mode_label(flags);
    paint_status_window(0);
}

void paint_status_window(int) {
    std::snprintf(line_text, sizeof line_text, "%ld:%ld", static_cast<long>(bar_current_line),
                  static_cast<long>(bar_nlines));
    std::snprintf(column_text, sizeof column_text, "%ld", static_cast<long>(bar_current_col));
    const char *texts[3] = {current_label, line_text, column_text};
    for (int i = 0; i < 3; i++) {
        if (field_windows[i] != nullptr) {
            SetWindowText(field_windows[i], shown_text(FIELDS[i], texts[i]).c_str());
        }
    }
}

bool create_bar_window(HINSTANCE previous, HINSTANCE instance, int show) {
    if (previous == nullptr) {
        WNDCLASS bar_class{};
        bar_class.style = CS_PARENTDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        bar_class.lpfnWndProc = STATUSWNDPROC;
        bar_class.hInstance = instance;
        bar_class.hbrBackground = GetStockObject(LTGRAY_BRUSH);
        bar_class.lpszClassName = BAR_CLASS;
        if (!RegisterClass(&bar_class)) {
            return false;
        }
    }
    HWND bar = CreateWindow(BAR_CLASS, "Character Window",
                            WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, top_hWnd, nullptr,
                            instance, nullptr);
    if (bar == nullptr) {
        return false;
    }
    ShowWindow(bar, show);
    UpdateWindow(bar);
    return true;
}

LRESULT STATUSWNDPROC(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE:
        bar_hWnd = window;
        make_bar_font(window);
        create_fields(window);
        paint_status_window(0);
        return 0;
    case WM_SIZE:
        place_bar(window);
        return 0;
    case WM_PAINT:
        paint_frames(window);
        return 0;
    case WM_CTLCOLOR:
        if (HBRUSH brush = Ctl3dCtlColorEx(message, wparam, lparam)) {
            return reinterpret_cast<LRESULT>(brush);
        }
        return DefWindowProc(window, message, wparam, lparam);
    case WM_KEYDOWN:
    case WM_CHAR:
        return SendMessage(ghWnd, message, wparam, lparam);
    default:
        return DefWindowProc(window, message, wparam, lparam);
    }
}

HFONT get_bar_font() {
    return bar_font;
}

void free_label_font() {
    if (bar_font != nullptr) {
        for (HWND field : field_windows) {
            if (field != nullptr && IsWindow(field)) {
                SendMessage(field, WM_SETFONT, 0, 0);
            }
        }
        DeleteObject(bar_font);
        bar_font = nullptr;
    }
}

const char *bar_label_text() {
    return current_label;
}

const char *bar_line_text() {
    return line_text;
}

const char *bar_column_text() {
    return column_text;
}

void winbar_reset() {
    bar_hWnd = nullptr;
    status_hWnd = nullptr;
    vi_mode = 0;
    bar_nlines = bar_current_line = bar_current_col = 0;
    current_label = "???????";
    for (HWND &field : field_windows) {
        field = nullptr;
    }
    bar_font = nullptr;
    text_height = char_width = 1;
    std::snprintf(line_text, sizeof line_text, "0:0");
    std::snprintf(column_text, sizeof column_text, "0");
}

}  // namespace quill
