/*
 * Shares one record per control window among the dialog controls and gives them common helpers for
 * text, layout and notifications. A control's procedure can hand a message to control_default,
 * which first tries the handling shared by all controls and then falls back to DefWindowProc. The
 * records are created on first use through state_of and dropped when the window gets WM_NCDESTROY.
 * The dialog calls at the end keep no state of their own: they find a control by its id and talk
 * to it through messages or its text.
 */
#include "platform/controls.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/cell_text.h"
#include "platform/clipboard.h"
#include "platform/control_state.h"
#include "platform/cp1252.h"
#include "platform/gdi.h"
#include "platform/globalmem.h"
#include "platform/pixel_controls.h"

namespace quill {

using namespace controls;

namespace {

std::map<HWND, ControlState> &states() {
    static std::map<HWND, ControlState> instance;
    return instance;
}

// Sets *handled apart from the result, because 0 is a valid answer to a handled message and cannot
// also mean "not mine".
LRESULT common_message(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool *handled) {
    *handled = true;
    switch (message) {
    case WM_SETFONT:
        state_of(window).font = reinterpret_cast<HFONT>(wParam);
        if (lParam) {
            InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state_of(window).font);
    case WM_ERASEBKGND:
        // Nonzero tells the caller that the background is dealt with, so DefWindowProc does not
        // get to erase it.
        return 1;
    case WM_ENABLE:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_NCDESTROY:
        // Without this a later window given the same handle value would inherit the old font and
        // state. Calling state_of for the window after this point would create a fresh record
        // again.
        states().erase(window);
        return 0;
    default:
        *handled = false;
        return 0;
    }
}

}  // namespace

namespace controls {

// Creates a default record when the window has none, so even a read such as WM_GETFONT adds an
// entry. The reference stays valid while other records come and go, until this one is erased.
ControlState &state_of(HWND window) {
    return states()[window];
}

// Whether the focus is on window or one of its children.
bool focus_within(HWND window) {
    for (HWND w = GetFocus(); w != nullptr; w = GetParent(w)) {
        if (w == window) {
            return true;
        }
    }
    return false;
}

DWORD style_of(HWND window) {
    return static_cast<DWORD>(GetWindowLong(window, GWL_STYLE));
}

// A control that belongs to a combo box reports to the combo box, not to its parent window.
// SendMessage returns only after the target has handled the notification.
void notify(HWND control, WORD code) {
    ControlState &s = state_of(control);
    HWND target = s.combo != nullptr ? s.combo : GetParent(control);
    if (target != nullptr) {
        SendMessage(target, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                    reinterpret_cast<LPARAM>(control));
    }
}

std::string fit(const std::string &text, int width) {
    return fit_cells(text, width);
}

// A button's text without its '&' marks ("&&" is one '&'), and the letter marked, or 0.
std::string shown_label(const std::string &text, char *mnemonic) {
    std::string shown;
    if (mnemonic != nullptr) {
        *mnemonic = 0;
    }
    // "Save && E&xit" becomes "Save & Exit" with mnemonic 'x'. Only the first marked letter
    // counts, and an '&' at the very end has nothing to mark and is shown as it is.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && mnemonic != nullptr && *mnemonic == 0) {
                *mnemonic = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
            }
        }
        shown += text[i];
    }
    return shown;
}

std::string text_of(HWND window) {
    int length = GetWindowTextLength(window);
    // The extra byte is room for the terminator that GetWindowText writes; the resize below takes
    // it off again.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    GetWindowText(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::vector<std::string> text_lines(const std::string &text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The test is <= so that empty text gives one empty line and "a\n" gives "a" and "". With no
    // newline left, end is the text's size and start moves past it, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

int static_line_x(DWORD style, int room, int width) {
    int x = 0;
    if ((style & 0x3) == SS_CENTER) {
        x = (room - width) / 2;
    } else if ((style & 0x3) == SS_RIGHT) {
        x = room - width;
    }
    // Centring 4 cells in a room of 10 gives 3 and right alignment gives 6. Text wider than the
    // room would come out negative and starts at 0 instead.
    return std::max(x, 0);
}

void select_control_font(HWND control, HDC dc) {
    HFONT font = state_of(control).font;
    if (font != nullptr) {
        SelectObject(dc, font);
    }
}

int row_height(HWND window) {
    HDC dc = GetDC(window);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    ReleaseDC(window, dc);
    return std::max(tm.tmHeight, 1);
}

bool key_down(int key) {
    // The down state is the top bit of the short, which makes the value negative.
    return GetKeyState(key) < 0;
}

bool inside(HWND window, LPARAM lParam) {
    RECT client;
    GetClientRect(window, &client);
    POINT p = MAKEPOINT(lParam);
    return p.x >= 0 && p.y >= 0 && p.x < client.right && p.y < client.bottom;
}

LRESULT copy_text_out(const std::string &text, WPARAM room, LPARAM buffer) {
    char *out = reinterpret_cast<char *>(buffer);
    int size = static_cast<int>(room);
    if (out == nullptr || size <= 0) {
        return 0;
    }
    // One byte is kept for the terminator: "hello" with room for 4 copies "hel" and returns 3.
    int copied = std::min(static_cast<int>(text.size()), size - 1);
    std::memcpy(out, text.data(), static_cast<std::size_t>(copied));
    out[copied] = '\0';
    return copied;
}

LRESULT control_default(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    LRESULT result = common_message(window, message, wParam, lParam, &handled);
    return handled ? result : DefWindowProc(window, message, wParam, lParam);
}

}  // namespace controls

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) {
        return FALSE;
    }
    SendMessage(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr ? static_cast<UINT>(SendMessage(control, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int id) {
    for (int n = first; n <= last; ++n) {
        // Ids in the range that have no control are passed over, so the numbering may have gaps.
        if (HWND control = GetDlgItem(dialog, n)) {
            SendMessage(control, BM_SETCHECK, n == id ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
    return TRUE;
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL *translated, BOOL is_signed) {
    char text[32] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    char *end = nullptr;
    const char *start = text;
    while (*start == ' ') {
        ++start;
    }
    long value = std::strtol(start, &end, 10);
    // Empty text leaves end at start, and "12x" leaves it on the 'x'; both fail. "-5" is accepted
    // only when is_signed is set. Since failure returns 0 as well, a caller needs translated to
    // tell it from a real 0.
    bool ok = end != start && *end == '\0' && (is_signed || value >= 0) && value <= 0xFFFFFFFFL;
    if (translated != nullptr) {
        *translated = ok ? TRUE : FALSE;
    }
    return ok ? static_cast<UINT>(value) : 0;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
    char text[32];
    // The same bits read differently: 0xFFFFFFFF is written as "-1" when signed and as
    // "4294967295" when not.
    if (is_signed) {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    } else {
        std::snprintf(text, sizeof text, "%u", value);
    }
    return SetDlgItemText(dialog, id, text);
}

void controls_reset() {
    states().clear();
}

}  // namespace quill
