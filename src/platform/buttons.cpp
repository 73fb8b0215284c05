// Buttons (class "BUTTON"): push buttons, check boxes and radio buttons (automatic and not) and
// group boxes. They share one record and take the mouse alike: a click is a press and a release
// both on the button.
#include "platform/controls.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cell_text.h"
#include "platform/control_state.h"
#include "platform/gdi.h"
#include "platform/pixel_controls.h"

namespace quill {

using namespace controls;

namespace {

// The mouse went down on the button: it holds the mouse until it comes up.
void press(HWND window) {
    // Set before the repaint is asked for, so the painter that reads this flag sees the new state.
    // release() reads it again to tell a click begun here from a mouse-up that merely ended here.
    state_of(window).pressed = true;
    InvalidateRect(window, nullptr, FALSE);  // drawn pressed in
    // The capture brings the mouse-up to this button even when the pointer has left it by then;
    // otherwise pressed could stay set.
    SetCapture(window);
    SetFocus(window);
}

// The mouse came up: the button is clicked when it went down on it and comes up on it.
void release(HWND window, LPARAM lParam, void (*click)(HWND)) {
    ControlState &s = state_of(window);
    // Kept in a local because the flag is cleared before the click is decided on.
    bool was_pressed = s.pressed;
    s.pressed = false;
    InvalidateRect(window, nullptr, FALSE);
    // The capture goes back before click runs, so whatever the click handler opens finds the mouse
    // free. ReleaseCapture is called only while this window still holds the capture.
    if (GetCapture() == window) {
        ReleaseCapture();
    }
    // Dragging off the button before letting go cancels the click. The call comes last, and
    // nothing here touches the state after it.
    if (was_pressed && inside(window, lParam)) {
        click(window);
    }
}

// --- push buttons ---------------------------------------------------------------------------

void notify_clicked(HWND button) {
    notify(button, BN_CLICKED);
}

// The button type is a number in the low bits, not a set of flags, so it is masked out and
// compared whole.
bool is_default_style(DWORD style) {
    return (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

// On a character desktop the button is one line of text between brackets: angle brackets when it
// has the focus or is the default, square ones otherwise. The focus also swaps the colours. A
// pixel desktop leaves through the early return, and there the pressed state is passed on too.
void paint_push_button(HWND window) {
    if (!desktop_has_character_cells()) {
        pixel_paint_push_button(window, state_of(window).pressed, state_of(window).is_default);
        return;
    }
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    bool focused = GetFocus() == window;
    bool marked = focused || state_of(window).is_default;
    COLORREF ink = focused ? HILITE_INK : INK;
    COLORREF face = focused ? INK : FACE;
    HBRUSH brush = CreateSolidBrush(face);
    FillRect(dc, &client, brush);
    // Must come before GetTextExtentPoint, which measures in the font selected at that moment.
    select_control_font(window, dc);
    SetTextColor(dc, ink);
    SetBkColor(dc, face);
    std::string label = shown_label(text_of(window), nullptr);
    SIZE size{0, 0};
    GetTextExtentPoint(dc, label.c_str(), static_cast<int>(label.size()), &size);
    int y = std::max((client.bottom - size.cy) / 2, 0);
    int width = client.right;
    std::string cells(static_cast<std::size_t>(std::max(width, 0)), ' ');
    // Both brackets need a cell each; a button one cell wide stays blank, and front() and back()
    // are not called on an empty string.
    if (width >= 2) {
        cells.front() = marked ? '<' : '[';
        cells.back() = marked ? '>' : ']';
    }
    int room = std::max(width - 2, 0);
    std::string inner = label.substr(0, cells_prefix(label, room));
    // Centres the label between the brackets. With width 12 and "OK", room is 10 and at is 1 + (10
    // - 2) / 2 = 5, which gives "[    OK    ]". An odd spare cell falls on the right.
    int at = 1 + (room - text_cell_count(inner)) / 2;
    if (width >= 2) {
        // As many blanks are taken out as the label has cells, not bytes. A two-byte, one-cell
        // character replaces one blank, so the string grows in bytes but still covers width cells.
        cells.replace(static_cast<std::size_t>(at),
                      static_cast<std::size_t>(text_cell_count(inner)), inner);
    }
    TextOut(dc, 0, y, cells.c_str(), static_cast<int>(cells.size()));
    // Takes the control's font out of the device context before the painting ends.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    EndPaint(window, &paint);
    DeleteObject(brush);
}

// Space and BM_CLICK notify the parent directly, without the pressed state; only the mouse goes
// through press() and release().
LRESULT push_button_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        state_of(window).is_default = is_default_style(style_of(window));
        return 0;
    case WM_PAINT:
        paint_push_button(window);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
        press(window);
        return 0;
    case WM_LBUTTONUP:
        release(window, lParam, notify_clicked);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) {
            notify_clicked(window);
        }
        return 0;
    case BM_CLICK:
        notify_clicked(window);
        return 0;
    case BM_SETSTYLE:
        // Only the default mark is taken from the new style. This is how a dialog moves the mark
        // from one button to another after creation.
        state_of(window).is_default = is_default_style(static_cast<DWORD>(wParam));
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_BUTTON |
               (state_of(window).is_default ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    default:
        return control_default(window, message, wParam, lParam);
    }
}

// --- check boxes, radio buttons, group boxes -----------------------------------------------

DWORD button_type(HWND window) {
    return style_of(window) & BS_TYPEMASK;
}

bool is_radio(DWORD type) {
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

// Draws a group box as a frame with its caption in the top edge, and the other types as a
// three-cell mark, a blank and the label.
void paint_check_button(HWND window) {
    if (!desktop_has_character_cells()) {
        pixel_paint_check_button(window, state_of(window).check);
        return;
    }
    CellPainter p(window);
    p.fill(FACE);
    DWORD type = button_type(window);
    bool enabled = IsWindowEnabled(window);
    COLORREF ink = enabled ? INK : GREY_INK;
    std::string label = shown_label(text_of(window), nullptr);
    if (type == BS_GROUPBOX) {
        int width = p.columns();
        int height = p.rows();
        std::string top = fit("+", width);
        if (width >= 2) {
            std::string edge(static_cast<std::size_t>(width), '-');
            edge.front() = edge.back() = '+';
            std::string caption = label.empty() ? "" : " " + label + " ";
            // The caption is cut to leave both corners standing. With width 12 and the label
            // "File" the top edge becomes "+ File ----+"; a width below 2 keeps the fitted "+"
            // from above.
            std::string shown = caption.substr(0, cells_prefix(caption, width - 2));
            edge.replace(1, static_cast<std::size_t>(text_cell_count(shown)), shown);
            top = edge;
        }
        p.text(0, 0, top, ink, FACE);
        for (int row = 1; row + 1 < height; ++row) {
            p.text(0, row, "|", ink, FACE);
            p.text(width - 1, row, "|", ink, FACE);
        }
        if (height >= 2 && width >= 2) {
            std::string bottom(static_cast<std::size_t>(width), '-');
            bottom.front() = bottom.back() = '+';
            p.text(0, height - 1, bottom, ink, FACE);
        }
        return;
    }
    WPARAM check = state_of(window).check;
    // Any state that is neither checked nor zero shows as '?', for radio buttons as well.
    char mark = check == BST_CHECKED ? (is_radio(type) ? '*' : 'X') : check ? '?' : ' ';
    std::string box =
        is_radio(type) ? std::string("(") + mark + ")" : std::string("[") + mark + "]";
    p.text(0, 0, box + " ", ink, FACE);
    bool focused = GetFocus() == window;
    // The label starts in column 4, after the mark and its blank; the maximum keeps the room from
    // going negative in a narrower control.
    p.text(4, 0, fit(label, std::max(p.columns() - 4, 0)), focused ? HILITE_INK : ink,
           focused ? HILITE_FACE : FACE);
}

// Unchecks the other automatic radio buttons of window's group.
void uncheck_group(HWND window) {
    HWND parent = GetParent(window);
    if (parent == nullptr) {
        return;
    }
    std::vector<HWND> children;
    // GetWindow walks from the top of the stacking order, so the list is turned round below before
    // groups are looked for.
    for (HWND c = GetWindow(parent, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        children.push_back(c);
    }
    std::reverse(children.begin(), children.end());  // creation order
    auto at = std::find(children.begin(), children.end(), window);
    if (at == children.end()) {
        return;
    }
    auto first = at;
    // A group begins at the nearest WS_GROUP child at or before window, or at the first child. For
    // A (WS_GROUP), B, C, D (WS_GROUP) and a click on C, the walk goes back to A, and the loop
    // below unchecks among A and B and stops at D.
    while (first != children.begin() && !(style_of(*first) & WS_GROUP)) {
        --first;
    }
    for (auto it = first; it != children.end(); ++it) {
        if (it != first && (style_of(*it) & WS_GROUP)) {
            break;
        }
        // The child is asked for its dialog code instead of its style, because style bits mean
        // different things in other classes. Plain radio buttons answer like automatic ones, so
        // they are unchecked too.
        if (*it != window && SendMessage(*it, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
            SendMessage(*it, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }
}

// Only the automatic types change their own state; for BS_CHECKBOX, BS_3STATE and BS_RADIOBUTTON
// the parent has to answer BN_CLICKED with BM_SETCHECK. The notification goes out last, so a
// parent that asks for the check then gets the new one.
void click_check_button(HWND window) {
    DWORD type = button_type(window);
    ControlState &s = state_of(window);
    if (type == BS_AUTOCHECKBOX) {
        s.check = s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    } else if (type == BS_AUTO3STATE) {
        // Goes round unchecked (0), checked (1), indeterminate (2) and back to 0.
        s.check = (s.check + 1) % 3;
    } else if (type == BS_AUTORADIOBUTTON) {
        s.check = BST_CHECKED;
        uncheck_group(window);
    }
    InvalidateRect(window, nullptr, FALSE);
    notify(window, BN_CLICKED);
}

LRESULT check_button_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD type = button_type(window);
    switch (message) {
    case WM_PAINT:
        paint_check_button(window);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
        if (type != BS_GROUPBOX) {
            press(window);
        }
        return 0;
    case WM_LBUTTONUP:
        // Group boxes need no test here: their mouse-down never sets pressed, so release() does
        // not click.
        release(window, lParam, click_check_button);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && type != BS_GROUPBOX) {
            click_check_button(window);
        }
        return 0;
    case WM_CHAR:
        if (wParam == ' ' && type != BS_GROUPBOX) {
            click_check_button(window);  // Space as a typed character (a terminal sends no key)
        }
        return 0;
    case BM_CLICK:
        if (type != BS_GROUPBOX) {
            click_check_button(window);
        }
        return 0;
    case BM_GETCHECK:
        return static_cast<LRESULT>(state_of(window).check);
    case BM_SETCHECK:
        // Values above BST_INDETERMINATE count as checked, which keeps the state within 0 to 2 as
        // the cycle in click_check_button expects. No BN_CLICKED is sent, so uncheck_group causes
        // no further notifications.
        state_of(window).check = wParam > BST_INDETERMINATE ? BST_CHECKED : wParam;
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case BM_SETSTYLE:
        return 0;
    case WM_GETDLGCODE:
        if (type == BS_GROUPBOX) {
            return DLGC_STATIC;
        }
        return DLGC_BUTTON | (is_radio(type) ? DLGC_RADIOBUTTON : 0);
    default:
        return control_default(window, message, wParam, lParam);
    }
}

}  // namespace

// The range test takes in the group box as well. Type 0x8 lies inside the range but is left to the
// push button procedure.
bool is_check_style(DWORD style) {
    DWORD type = style & BS_TYPEMASK;
    return type >= BS_CHECKBOX && type != 0x8 && type <= BS_AUTORADIOBUTTON;
}

// The style is looked at for each message, so every button type can share one window class.
LRESULT button_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (is_check_style(style_of(window))) {
        return check_button_procedure(window, message, wParam, lParam);
    }
    return push_button_procedure(window, message, wParam, lParam);
}

}  // namespace quill
