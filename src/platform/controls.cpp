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
        return 1;
    case WM_ENABLE:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_NCDESTROY:
        states().erase(window);
        return 0;
    default:
        *handled = false;
        return 0;
    }
}

}  // namespace

namespace controls {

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
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    GetWindowText(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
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
    return GetKeyState(key) < 0;
}

bool inside(HWND window, LPARAM lParam) {
    RECT client;
    GetClientRect(window, &client);
    POINT p = MAKEPOINT(lParam);
    return p.x >= 0 && p.y >= 0 && p.x < client.right && p.y < client.bottom;
}

LRESULT control_default(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    LRESULT result = common_message(window, message, wParam, lParam, &handled);
    return handled ? result : DefWindowProc(window, message, wParam, lParam);
}

}  // namespace controls

namespace {

// --- edit fields ----------------------------------------------------------------------------

// Edit fields hold UTF-8 (a stray byte is a character of its own); the caret, the selection and
// the scroll stand between characters and move by whole characters.
int next_character(const std::string &text, int at) {
    if (at >= static_cast<int>(text.size())) {
        return static_cast<int>(text.size());
    }
    std::size_t next = static_cast<std::size_t>(at);
    int cells = 1;
    next_cell_character(text, &next, &cells);
    return static_cast<int>(next);
}

int previous_character(const std::string &text, int at) {
    int before = 0;
    for (int i = 0; i < at;) {
        before = i;
        i = next_character(text, i);
    }
    return before;
}

// The cells of the character at text[at]; *next becomes the offset after it.
int character_cells(const std::string &text, int at, int *next) {
    std::size_t end = static_cast<std::size_t>(at);
    int cells = 1;
    next_cell_character(text, &end, &cells);
    *next = static_cast<int>(end);
    return cells;
}

// The longest start of text, in whole characters, that takes at most room bytes.
std::size_t whole_characters(const std::string &text, int room) {
    int kept = 0;
    while (kept < static_cast<int>(text.size())) {
        int next = next_character(text, kept);
        if (next > room) {
            break;
        }
        kept = next;
    }
    return static_cast<std::size_t>(kept);
}

int selection_start(const ControlState &s) {
    return std::min(s.anchor, s.caret);
}
int selection_end(const ControlState &s) {
    return std::max(s.anchor, s.caret);
}

void edit_changed(HWND window) {
    InvalidateRect(window, nullptr, FALSE);
    ControlState &s = state_of(window);
    notify(window, EN_CHANGE);
    if (s.combo != nullptr) {
        SendMessage(s.combo, WM_COMMAND, MAKEWPARAM(COMBO_EDIT_ID, EN_CHANGE),
                    reinterpret_cast<LPARAM>(window));
    }
}

// Replaces the selection with text, cut to the room the limit leaves; false when nothing fit.
bool replace_selection(HWND window, const std::string &text) {
    ControlState &s = state_of(window);
    int start = selection_start(s);
    int end = selection_end(s);
    int room = s.limit - (static_cast<int>(s.text.size()) - (end - start));
    std::string piece = text.substr(0, whole_characters(text, std::max(room, 0)));
    std::size_t newline = piece.find_first_of("\r\n");
    if (newline != std::string::npos) {
        piece.resize(newline);  // a single-line field takes the first line
    }
    if (piece.empty() && start == end) {
        return text.empty();
    }
    s.text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), piece);
    s.caret = s.anchor = start + static_cast<int>(piece.size());
    edit_changed(window);
    return piece.size() == text.size();
}

void copy_selection(HWND window) {
    ControlState &s = state_of(window);
    int start = selection_start(s);
    int end = selection_end(s);
    if (start == end || !OpenClipboard(window)) {
        return;
    }
    std::string piece =
        s.text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    HGLOBAL block = GlobalAlloc(GHND, piece.size() + 1);
    if (block != nullptr) {
        std::memcpy(GlobalLock(block), piece.c_str(), piece.size() + 1);
        GlobalUnlock(block);
        EmptyClipboard();
        if (SetClipboardData(CF_TEXT, block) == nullptr) {
            GlobalFree(block);
        }
    }
    CloseClipboard();
}

void paste_clipboard(HWND window) {
    if (!OpenClipboard(window)) {
        return;
    }
    std::string text;
    if (HGLOBAL block = GetClipboardData(CF_TEXT)) {
        const char *p = static_cast<const char *>(GlobalLock(block));
        if (p != nullptr) {
            text = p;  // the clipboard keeps CF_TEXT NUL-terminated
        }
        GlobalUnlock(block);
    }
    CloseClipboard();
    if (!replace_selection(window, text)) {
        MessageBeep(0);
    }
}

void move_caret(HWND window, int to, bool extend) {
    ControlState &s = state_of(window);
    s.caret = std::clamp(to, 0, static_cast<int>(s.text.size()));
    if (!extend) {
        s.anchor = s.caret;
    }
    InvalidateRect(window, nullptr, FALSE);
}

// The cells from the scroll to the caret.
int cells_before_caret(const ControlState &s) {
    int cells = 0;
    for (int at = s.scroll; at < s.caret;) {
        cells += character_cells(s.text, at, &at);
    }
    return cells;
}

void paint_edit(HWND window) {
    if (!desktop_has_character_cells()) {
        ControlState &s = state_of(window);
        pixel_paint_edit(window, s.text, s.caret, s.anchor, &s.scroll);
        return;
    }
    CellPainter p(window);
    ControlState &s = state_of(window);
    bool focused = GetFocus() == window;
    int width = std::max(p.columns(), 1);
    // Keep the caret in view, with the last column free for it at the end.
    s.scroll = std::clamp(s.scroll, 0, static_cast<int>(s.text.size()));
    if (s.caret < s.scroll) {
        s.scroll = s.caret;
    }
    while (s.scroll < s.caret && cells_before_caret(s) >= width) {
        s.scroll = next_character(s.text, s.scroll);
    }
    p.fill(FIELD);
    COLORREF ink = IsWindowEnabled(window) ? INK : GREY_INK;
    int start = selection_start(s);
    int end = selection_end(s);
    int at = s.scroll;
    for (int column = 0; column < width;) {
        int next = at + 1;
        int cells = 1;
        std::string shown(1, ' ');
        if (at < static_cast<int>(s.text.size())) {
            cells = character_cells(s.text, at, &next);
            if (static_cast<unsigned char>(s.text[static_cast<std::size_t>(at)]) < 32) {
                shown[0] = '?';
            } else {
                shown.assign(s.text, static_cast<std::size_t>(at),
                             static_cast<std::size_t>(next - at));
            }
        }
        if (column + cells > width) {
            break;  // a wide character that does not fit whole is not shown
        }
        bool lit = focused && at >= start && at < end;
        bool caret = focused && at == s.caret && start == end;
        p.text(column, 0, shown, lit || caret ? HILITE_INK : ink,
               lit || caret ? HILITE_FACE : FIELD);
        column += cells;
        at = next;
    }
    if (focused) {
        SetCaretPos((s.caret - s.scroll) * p.cell_width(), 0);
    }
}

void edit_key(HWND window, WPARAM key) {
    ControlState &s = state_of(window);
    bool shift = key_down(VK_SHIFT);
    bool ctrl = key_down(VK_CONTROL);
    bool closes =
        (key == VK_RETURN || key == VK_ESCAPE) && s.combo != nullptr && state_of(s.combo).dropped;
    if (s.combo != nullptr && (closes || key == VK_UP || key == VK_DOWN || key == VK_F4 ||
                               key == VK_PRIOR || key == VK_NEXT)) {
        SendMessage(s.combo, WM_KEYDOWN, key, 0);
        return;
    }
    switch (key) {
    case VK_LEFT:
        move_caret(window, previous_character(s.text, s.caret), shift);
        break;
    case VK_RIGHT:
        move_caret(window, next_character(s.text, s.caret), shift);
        break;
    case VK_HOME:
        move_caret(window, 0, shift);
        break;
    case VK_END:
        move_caret(window, static_cast<int>(s.text.size()), shift);
        break;
    case VK_DELETE:
        if (shift) {
            copy_selection(window);
            replace_selection(window, "");
        } else if (s.anchor == s.caret && s.caret < static_cast<int>(s.text.size())) {
            int next = next_character(s.text, s.caret);
            s.text.erase(static_cast<std::size_t>(s.caret),
                         static_cast<std::size_t>(next - s.caret));
            edit_changed(window);
        } else {
            replace_selection(window, "");
        }
        break;
    case VK_INSERT:
        if (ctrl) {
            copy_selection(window);
        } else if (shift) {
            paste_clipboard(window);
        }
        break;
    default:
        break;
    }
}

void edit_char(HWND window, char32_t c) {
    ControlState &s = state_of(window);
    switch (c) {
    case 8:  // Backspace
        if (s.anchor == s.caret && s.caret > 0) {
            int before = previous_character(s.text, s.caret);
            s.text.erase(static_cast<std::size_t>(before),
                         static_cast<std::size_t>(s.caret - before));
            s.caret = s.anchor = before;
            edit_changed(window);
        } else if (s.anchor != s.caret) {
            replace_selection(window, "");
        }
        return;
    case 1:  // Ctrl+A
        s.anchor = 0;
        move_caret(window, static_cast<int>(s.text.size()), true);
        return;
    case 3:  // Ctrl+C
        copy_selection(window);
        return;
    case 24:  // Ctrl+X
        copy_selection(window);
        replace_selection(window, "");
        return;
    case 22:  // Ctrl+V
        paste_clipboard(window);
        return;
    default:
        break;
    }
    if (c < 32 || c == 127) {
        return;
    }
    std::string typed;
    append_utf8(typed, c);
    if (!replace_selection(window, typed)) {
        MessageBeep(0);
    }
}

// The offset in the field's text of the character at a point of the field.
int offset_at(HWND window, LPARAM lParam) {
    const ControlState &s = state_of(window);
    if (!desktop_has_character_cells()) {
        return pixel_edit_offset_at(window, s.text, s.scroll, MAKEPOINT(lParam).x);
    }
    HDC dc = GetDC(window);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    ReleaseDC(window, dc);
    int column = MAKEPOINT(lParam).x / std::max(tm.tmAveCharWidth, 1);
    int at = s.scroll;
    for (int cells = 0; at < static_cast<int>(s.text.size());) {
        int next = at;
        cells += character_cells(s.text, at, &next);
        if (cells > column) {
            break;
        }
        at = next;
    }
    return at;
}

// --- list boxes -----------------------------------------------------------------------------

int visible_rows(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return std::max(client.bottom / row_height(window), 1);
}

void update_scroll(HWND window) {
    ControlState &s = state_of(window);
    int count = static_cast<int>(s.items.size());
    int rows = visible_rows(window);
    int most = std::max(count - rows, 0);
    s.top = std::clamp(s.top, 0, most);
    if (style_of(window) & WS_VSCROLL) {
        SetScrollRange(window, SB_VERT, 0, most, FALSE);
        SetScrollPos(window, SB_VERT, s.top, TRUE);
    }
    InvalidateRect(window, nullptr, FALSE);
}

void show_selection(HWND window) {
    ControlState &s = state_of(window);
    int rows = visible_rows(window);
    if (s.selected >= 0) {
        if (s.selected < s.top) {
            s.top = s.selected;
        }
        if (s.selected >= s.top + rows) {
            s.top = s.selected - rows + 1;
        }
    }
    update_scroll(window);
}

bool less_without_case(const std::string &a, const std::string &b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) <
               std::tolower(static_cast<unsigned char>(y));
    });
}

bool starts_without_case(const std::string &text, const std::string &prefix) {
    if (prefix.size() > text.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

LRESULT list_find(HWND window, WPARAM after, const char *text, bool exact) {
    ControlState &s = state_of(window);
    if (text == nullptr) {
        return LB_ERR;
    }
    std::string wanted = text;
    int count = static_cast<int>(s.items.size());
    int start = static_cast<int>(static_cast<LPARAM>(after));
    if (start < -1 || start >= count) {
        start = -1;
    }
    for (int n = 1; n <= count; ++n) {
        int i = (start + n) % count;
        const std::string &item = s.items[static_cast<std::size_t>(i)];
        bool match = exact ? item.size() == wanted.size() && starts_without_case(item, wanted)
                           : starts_without_case(item, wanted);
        if (match) {
            return i;
        }
    }
    return LB_ERR;
}

LRESULT list_insert(HWND window, int index, const char *text, bool sorted) {
    ControlState &s = state_of(window);
    std::string item = text != nullptr ? text : "";
    int count = static_cast<int>(s.items.size());
    if (sorted) {
        auto it = std::upper_bound(s.items.begin(), s.items.end(), item, less_without_case);
        index = static_cast<int>(it - s.items.begin());
    } else if (index < 0 || index > count) {
        index = count;
    }
    s.items.insert(s.items.begin() + index, item);
    if (s.selected >= index) {
        ++s.selected;
    }
    update_scroll(window);
    return index;
}

void list_select(HWND window, int index, bool tell) {
    ControlState &s = state_of(window);
    int count = static_cast<int>(s.items.size());
    if (count == 0) {
        return;
    }
    index = std::clamp(index, 0, count - 1);
    if (index == s.selected) {
        return;
    }
    s.selected = index;
    show_selection(window);
    if (tell) {
        notify(window, LBN_SELCHANGE);
    }
}

void paint_list(HWND window) {
    ControlState &s = state_of(window);
    bool focused = GetFocus() == window || (s.combo != nullptr && focus_within(s.combo));
    if (!desktop_has_character_cells()) {
        pixel_paint_list(window, s.items, s.top, s.selected, focused);
        return;
    }
    CellPainter p(window);
    p.fill(FIELD);
    int rows = p.rows();
    int width = p.columns();
    for (int row = 0; row < rows; ++row) {
        int index = s.top + row;
        if (index >= static_cast<int>(s.items.size())) {
            break;
        }
        bool lit = index == s.selected;
        p.text(0, row, fit(s.items[static_cast<std::size_t>(index)], width),
               lit ? (focused ? HILITE_INK : INK) : INK,
               lit ? (focused ? HILITE_FACE : FACE) : FIELD);
    }
}

void list_key(HWND window, WPARAM key) {
    ControlState &s = state_of(window);
    int rows = visible_rows(window);
    int count = static_cast<int>(s.items.size());
    switch (key) {
    case VK_UP:
        list_select(window, s.selected < 0 ? 0 : s.selected - 1, true);
        break;
    case VK_DOWN:
        list_select(window, s.selected + 1, true);
        break;
    case VK_PRIOR:
        list_select(window, s.selected - rows + 1, true);
        break;
    case VK_NEXT:
        list_select(window, s.selected + rows - 1, true);
        break;
    case VK_HOME:
        list_select(window, 0, true);
        break;
    case VK_END:
        list_select(window, count - 1, true);
        break;
    default:
        break;
    }
}

// Typing a character selects the next item that starts with it.
void list_char(HWND window, char32_t c) {
    if (c < 32) {
        return;
    }
    ControlState &s = state_of(window);
    std::string text;
    append_utf8(text, c);
    LRESULT found = list_find(window, static_cast<WPARAM>(s.selected), text.c_str(), false);
    if (found != LB_ERR) {
        list_select(window, static_cast<int>(found), true);
    }
}

// --- combo boxes ----------------------------------------------------------------------------

bool is_drop_list(HWND combo) {
    return (style_of(combo) & 0x3) == CBS_DROPDOWNLIST;
}

void combo_set_text_from_list(HWND combo) {
    ControlState &s = state_of(combo);
    ControlState &list = state_of(s.list);
    std::string text =
        list.selected >= 0 ? list.items[static_cast<std::size_t>(list.selected)] : std::string();
    if (is_drop_list(combo)) {
        s.shown = text;
        InvalidateRect(combo, nullptr, FALSE);
    } else if (s.edit != nullptr) {
        SetWindowText(s.edit, text.c_str());
        SendMessage(s.edit, EM_SETSEL, 0, -1);
    }
}

void combo_show(HWND combo, bool drop) {
    ControlState &s = state_of(combo);
    if (s.list == nullptr || s.dropped == drop) {
        return;
    }
    s.dropped = drop;
    if (drop) {
        notify(combo, CBN_DROPDOWN);
        RECT r;
        GetWindowRect(combo, &r);
        POINT corner{r.left, r.bottom};
        HWND parent = GetParent(combo);
        ScreenToClient(parent, &corner);
        int rows = std::clamp(static_cast<int>(state_of(s.list).items.size()), 1, 6);
        int height = rows * row_height(combo);
        RECT area;
        GetClientRect(parent, &area);
        if (corner.y + height > area.bottom) {
            height = std::max(area.bottom - corner.y, row_height(combo));
        }
        SetWindowPos(s.list, nullptr, corner.x, corner.y, r.right - r.left, height, SWP_NOZORDER);
        // The list opens on the item the field shows.
        ControlState &list = state_of(s.list);
        std::string current = s.shown;
        if (s.edit != nullptr) {
            current = state_of(s.edit).text;
        }
        LRESULT match = list_find(s.list, static_cast<WPARAM>(-1), current.c_str(), true);
        if (match != LB_ERR) {
            list.selected = static_cast<int>(match);
        }
        BringWindowToTop(s.list);
        ShowWindow(s.list, SW_SHOW);
        show_selection(s.list);
    } else {
        ShowWindow(s.list, SW_HIDE);
        notify(combo, CBN_CLOSEUP);
    }
    InvalidateRect(combo, nullptr, FALSE);
}

void combo_key(HWND combo, WPARAM key) {
    ControlState &s = state_of(combo);
    if (s.list == nullptr) {
        return;
    }
    if (key == VK_F4 || ((key == VK_DOWN || key == VK_UP) && key_down(VK_MENU))) {
        combo_show(combo, !s.dropped);
        return;
    }
    if (key == VK_DOWN && !s.dropped) {
        combo_show(combo, true);  // Down opens the list and moves to the next item
    }
    if (key == VK_RETURN || key == VK_ESCAPE) {
        combo_show(combo, false);
        return;
    }
    ControlState &list = state_of(s.list);
    int before = list.selected;
    s.keying = true;
    list_key(s.list, key);
    state_of(combo).keying = false;
    if (list.selected != before) {
        combo_set_text_from_list(combo);
        notify(combo, CBN_SELCHANGE);
    }
}

void paint_combo(HWND combo) {
    ControlState &s = state_of(combo);
    if (!desktop_has_character_cells()) {
        pixel_paint_combo(combo, s.shown, is_drop_list(combo), GetFocus() == combo, s.dropped);
        return;
    }
    CellPainter p(combo);
    p.fill(FACE);
    int width = p.columns();
    if (is_drop_list(combo)) {
        bool focused = GetFocus() == combo;
        p.text(0, 0, fit(s.shown, std::max(width - 1, 0)), focused ? HILITE_INK : INK,
               focused ? HILITE_FACE : FIELD);
    }
    p.text(std::max(width - 1, 0), 0, "v", INK, FACE);
}

LRESULT combo_forward_to_list(HWND combo, UINT list_message, WPARAM wParam, LPARAM lParam) {
    ControlState &s = state_of(combo);
    if (s.list == nullptr) {
        return CB_ERR;
    }
    return SendMessage(s.list, list_message, wParam, lParam);
}

// Where a combo box's edit field lies in its client area.
RECT combo_field(HWND combo) {
    if (!desktop_has_character_cells()) {
        return pixel_combo_field(combo);
    }
    RECT client;
    GetClientRect(combo, &client);
    return RECT{0, 0, std::max(static_cast<int>(client.right) - 1, 1), row_height(combo)};
}

void combo_create(HWND combo) {
    ControlState &s = state_of(combo);
    RECT client;
    GetClientRect(combo, &client);
    int one_row = row_height(combo);
    // The combo keeps one row; the height the template gave is the list's room below it.
    RECT r;
    GetWindowRect(combo, &r);
    POINT corner{r.left, r.top};
    HWND parent = GetParent(combo);
    ScreenToClient(parent, &corner);
    int height = desktop_has_character_cells() ? one_row : pixel_combo_height(one_row);
    SetWindowPos(combo, nullptr, corner.x, corner.y, r.right - r.left, height, SWP_NOZORDER);
    GetClientRect(combo, &client);
    HMENU list_id = reinterpret_cast<HMENU>(static_cast<std::intptr_t>(COMBO_LIST_ID));
    DWORD list_style = WS_CHILD | WS_VSCROLL | ((style_of(combo) & CBS_SORT) ? LBS_SORT : 0);
    s.list = CreateWindow("LISTBOX", "", list_style, corner.x, corner.y + height, r.right - r.left,
                          one_row, parent, list_id, nullptr, nullptr);
    if (s.list != nullptr) {
        state_of(s.list).combo = combo;
    }
    if (!is_drop_list(combo)) {
        HMENU edit_id = reinterpret_cast<HMENU>(static_cast<std::intptr_t>(COMBO_EDIT_ID));
        RECT field = combo_field(combo);
        s.edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, field.left,
                              field.top, field.right - field.left, field.bottom - field.top, combo,
                              edit_id, nullptr, nullptr);
        if (s.edit != nullptr) {
            state_of(s.edit).combo = combo;
        }
    }
}

// A click on the combo's list chose an item.
void combo_list_command(HWND combo, WORD code) {
    ControlState &s = state_of(combo);
    if (s.keying) {
        return;  // the key's own handling tells the dialog
    }
    if (code == LBN_SELCHANGE) {
        combo_set_text_from_list(combo);
        notify(combo, CBN_SELCHANGE);
    } else if (code == LBN_DBLCLK) {
        notify(combo, CBN_DBLCLK);
    }
    if (s.dropped && !key_down(VK_LBUTTON)) {
        combo_show(combo, false);
        SetFocus(s.edit != nullptr ? s.edit : combo);
    }
}

}  // namespace

LRESULT edit_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    LRESULT result = common_message(window, message, wParam, lParam, &handled);
    if (handled) {
        return result;
    }
    ControlState &s = state_of(window);
    switch (message) {
    case WM_CREATE: {
        const CREATESTRUCT *create = reinterpret_cast<const CREATESTRUCT *>(lParam);
        s.text = create != nullptr && create->lpszName != nullptr ? create->lpszName : "";
        if (static_cast<int>(s.text.size()) > s.limit) {
            s.text.resize(whole_characters(s.text, s.limit));
        }
        return 0;
    }
    case WM_PAINT:
        paint_edit(window);
        return 0;
    case WM_SETFOCUS:
        CreateCaret(window, nullptr, 1, row_height(window));
        ShowCaret(window);
        InvalidateRect(window, nullptr, FALSE);
        notify(window, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        DestroyCaret();
        InvalidateRect(window, nullptr, FALSE);
        notify(window, EN_KILLFOCUS);
        return 0;
    case WM_SETTEXT: {
        const char *text = reinterpret_cast<const char *>(lParam);
        s.text = text != nullptr ? text : "";
        if (static_cast<int>(s.text.size()) > s.limit) {
            s.text.resize(whole_characters(s.text, s.limit));
        }
        s.anchor = s.caret = static_cast<int>(s.text.size());
        s.scroll = 0;
        InvalidateRect(window, nullptr, FALSE);
        return TRUE;
    }
    case WM_GETTEXT: {
        char *buffer = reinterpret_cast<char *>(lParam);
        int room = static_cast<int>(wParam);
        if (buffer == nullptr || room <= 0) {
            return 0;
        }
        int copied = std::min(static_cast<int>(s.text.size()), room - 1);
        std::memcpy(buffer, s.text.data(), static_cast<std::size_t>(copied));
        buffer[copied] = '\0';
        return copied;
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(s.text.size());
    case WM_KEYDOWN:
        edit_key(window, wParam);
        return 0;
    case WM_CHAR:
        edit_char(window, static_cast<char32_t>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(window);
        move_caret(window, offset_at(window, lParam), key_down(VK_SHIFT));
        SetCapture(window);
        return 0;
    case WM_MOUSEMOVE:
        if (GetCapture() == window) {
            move_caret(window, offset_at(window, lParam), true);
        }
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == window) {
            ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        s.anchor = 0;
        move_caret(window, static_cast<int>(s.text.size()), true);
        return 0;
    case EM_GETSEL:
        return MAKELONG(selection_start(s), selection_end(s));
    case EM_SETSEL: {
        int length = static_cast<int>(s.text.size());
        int start = static_cast<int>(static_cast<LPARAM>(wParam));
        int end = static_cast<int>(lParam);
        if (start < 0 || start > length) {
            start = length;
        }
        if (end < 0 || end > length) {
            end = length;
        }
        s.anchor = start;
        s.caret = end;
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    case EM_REPLACESEL:
        replace_selection(window, lParam != 0 ? reinterpret_cast<const char *>(lParam) : "");
        return 0;
    case EM_LIMITTEXT:
        s.limit = wParam == 0 ? EDIT_DEFAULT_LIMIT : static_cast<int>(wParam);
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
        if (s.combo != nullptr && state_of(s.combo).dropped) {
            code |= DLGC_WANTALLKEYS;
        }
        return code;
    }
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

LRESULT list_box_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    LRESULT result = common_message(window, message, wParam, lParam, &handled);
    if (handled) {
        return result;
    }
    ControlState &s = state_of(window);
    bool sorted = (style_of(window) & LBS_SORT) != 0;
    int count = static_cast<int>(s.items.size());
    switch (message) {
    case WM_CREATE:
        update_scroll(window);
        return 0;
    case WM_PAINT:
        paint_list(window);
        return 0;
    case WM_SIZE:
        update_scroll(window);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_KEYDOWN:
        list_key(window, wParam);
        return 0;
    case WM_CHAR:
        list_char(window, static_cast<char32_t>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE: {
        if (message == WM_MOUSEMOVE && !(wParam & MK_LBUTTON)) {
            return 0;
        }
        if (message == WM_LBUTTONDOWN && s.combo == nullptr) {
            SetFocus(window);
        }
        int row = MAKEPOINT(lParam).y / row_height(window);
        if (row >= 0 && row < visible_rows(window) && s.top + row < count) {
            list_select(window, s.top + row, s.combo == nullptr);
        }
        return 0;
    }
    case WM_LBUTTONUP:
        if (s.combo != nullptr && inside(window, lParam)) {
            combo_list_command(s.combo, LBN_SELCHANGE);
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        if (s.selected >= 0) {
            notify(window, LBN_DBLCLK);
        }
        return 0;
    case WM_VSCROLL: {
        int rows = visible_rows(window);
        switch (LOWORD(wParam)) {
        case SB_LINEUP:
            --s.top;
            break;
        case SB_LINEDOWN:
            ++s.top;
            break;
        case SB_PAGEUP:
            s.top -= rows;
            break;
        case SB_PAGEDOWN:
            s.top += rows;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            s.top = static_cast<int>(static_cast<std::int16_t>(LOWORD(lParam)));
            break;
        default:
            return 0;
        }
        update_scroll(window);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        int steps = static_cast<std::int16_t>(HIWORD(wParam));
        s.top -= steps * 3;
        update_scroll(window);
        return 0;
    }
    case LB_ADDSTRING:
        return list_insert(window, -1, reinterpret_cast<const char *>(lParam), sorted);
    case LB_INSERTSTRING:
        return list_insert(window, static_cast<int>(static_cast<LPARAM>(wParam)),
                           reinterpret_cast<const char *>(lParam), false);
    case LB_DELETESTRING: {
        int index = static_cast<int>(wParam);
        if (index < 0 || index >= count) {
            return LB_ERR;
        }
        s.items.erase(s.items.begin() + index);
        if (s.selected == index) {
            s.selected = -1;
        } else if (s.selected > index) {
            --s.selected;
        }
        update_scroll(window);
        return static_cast<LRESULT>(s.items.size());
    }
    case LB_RESETCONTENT:
        s.items.clear();
        s.selected = -1;
        s.top = 0;
        update_scroll(window);
        return 0;
    case LB_SETCURSEL: {
        int index = static_cast<int>(static_cast<LPARAM>(wParam));
        if (index < 0 || index >= count) {
            s.selected = -1;
            InvalidateRect(window, nullptr, FALSE);
            return index == -1 ? 0 : LB_ERR;
        }
        s.selected = index;
        show_selection(window);
        return index;
    }
    case LB_GETCURSEL:
        return s.selected;
    case LB_GETTEXT: {
        int index = static_cast<int>(wParam);
        char *buffer = reinterpret_cast<char *>(lParam);
        if (index < 0 || index >= count || buffer == nullptr) {
            return LB_ERR;
        }
        const std::string &item = s.items[static_cast<std::size_t>(index)];
        std::memcpy(buffer, item.c_str(), item.size() + 1);
        return static_cast<LRESULT>(item.size());
    }
    case LB_GETTEXTLEN: {
        int index = static_cast<int>(wParam);
        if (index < 0 || index >= count) {
            return LB_ERR;
        }
        return static_cast<LRESULT>(s.items[static_cast<std::size_t>(index)].size());
    }
    case LB_GETCOUNT:
        return count;
    case LB_FINDSTRING:
        return list_find(window, wParam, reinterpret_cast<const char *>(lParam), false);
    case LB_FINDSTRINGEXACT:
        return list_find(window, wParam, reinterpret_cast<const char *>(lParam), true);
    case LB_SELECTSTRING: {
        LRESULT found = list_find(window, wParam, reinterpret_cast<const char *>(lParam), false);
        if (found != LB_ERR) {
            s.selected = static_cast<int>(found);
            show_selection(window);
        }
        return found;
    }
    case LB_GETTOPINDEX:
        return s.top;
    case LB_SETTOPINDEX:
        s.top = static_cast<int>(wParam);
        update_scroll(window);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

LRESULT combo_box_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    LRESULT result = common_message(window, message, wParam, lParam, &handled);
    if (handled) {
        if (message == WM_SETFONT) {
            ControlState &s = state_of(window);
            if (s.edit != nullptr) {
                SendMessage(s.edit, WM_SETFONT, wParam, lParam);
            }
            if (s.list != nullptr) {
                SendMessage(s.list, WM_SETFONT, wParam, lParam);
            }
        }
        return result;
    }
    ControlState &s = state_of(window);
    switch (message) {
    case WM_CREATE:
        combo_create(window);
        return 0;
    case WM_SIZE:
        // Laid out anew (the desktop changed size): the field follows, the list drops anew.
        if (s.edit != nullptr) {
            RECT field = combo_field(window);
            MoveWindow(s.edit, field.left, field.top, field.right - field.left,
                       field.bottom - field.top, TRUE);
        }
        return 0;
    case WM_DESTROY:
        if (s.list != nullptr && IsWindow(s.list)) {
            DestroyWindow(s.list);
        }
        s.list = nullptr;
        return 0;
    case WM_PAINT:
        paint_combo(window);
        return 0;
    case WM_SETFOCUS:
        if (s.edit != nullptr) {
            SetFocus(s.edit);
        }
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(window, nullptr, FALSE);
        if (!focus_within(window) && GetFocus() != s.list) {
            combo_show(window, false);
        }
        return 0;
    case WM_SETTEXT:
        if (s.edit != nullptr) {
            return SendMessage(s.edit, WM_SETTEXT, wParam, lParam);
        }
        s.shown = lParam != 0 ? reinterpret_cast<const char *>(lParam) : "";
        InvalidateRect(window, nullptr, FALSE);
        return TRUE;
    case WM_GETTEXT: {
        if (s.edit != nullptr) {
            return SendMessage(s.edit, WM_GETTEXT, wParam, lParam);
        }
        char *buffer = reinterpret_cast<char *>(lParam);
        int room = static_cast<int>(wParam);
        if (buffer == nullptr || room <= 0) {
            return 0;
        }
        int copied = std::min(static_cast<int>(s.shown.size()), room - 1);
        std::memcpy(buffer, s.shown.data(), static_cast<std::size_t>(copied));
        buffer[copied] = '\0';
        return copied;
    }
    case WM_GETTEXTLENGTH:
        if (s.edit != nullptr) {
            return SendMessage(s.edit, WM_GETTEXTLENGTH, 0, 0);
        }
        return static_cast<LRESULT>(s.shown.size());
    case WM_KEYDOWN:
        combo_key(window, wParam);
        return 0;
    case WM_CHAR:
        if (s.edit == nullptr && s.list != nullptr) {
            ControlState &list = state_of(s.list);
            int before = list.selected;
            list_char(s.list, static_cast<char32_t>(wParam));
            if (list.selected != before) {
                combo_set_text_from_list(window);
                notify(window, CBN_SELCHANGE);
            }
        }
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(s.edit != nullptr ? s.edit : window);
        combo_show(window, !s.dropped);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == COMBO_LIST_ID) {
            combo_list_command(window, HIWORD(wParam));
        } else if (LOWORD(wParam) == COMBO_EDIT_ID && HIWORD(wParam) == EN_CHANGE) {
            notify(window, CBN_EDITCHANGE);
        }
        return 0;
    case CB_LIMITTEXT:
        if (s.edit != nullptr) {
            SendMessage(s.edit, EM_LIMITTEXT, wParam, 0);
        }
        return TRUE;
    case CB_GETEDITSEL:
        return s.edit != nullptr ? SendMessage(s.edit, EM_GETSEL, 0, 0) : CB_ERR;
    case CB_SETEDITSEL:
        if (s.edit != nullptr) {
            SendMessage(s.edit, EM_SETSEL,
                        static_cast<WPARAM>(
                            static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam)))),
                        static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam))));
        }
        return TRUE;
    case CB_ADDSTRING:
        return combo_forward_to_list(window, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING:
        return combo_forward_to_list(window, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING:
        return combo_forward_to_list(window, LB_DELETESTRING, wParam, lParam);
    case CB_GETCOUNT:
        return combo_forward_to_list(window, LB_GETCOUNT, wParam, lParam);
    case CB_GETCURSEL:
        return combo_forward_to_list(window, LB_GETCURSEL, wParam, lParam);
    case CB_GETLBTEXT:
        return combo_forward_to_list(window, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN:
        return combo_forward_to_list(window, LB_GETTEXTLEN, wParam, lParam);
    case CB_RESETCONTENT:
        return combo_forward_to_list(window, LB_RESETCONTENT, wParam, lParam);
    case CB_FINDSTRING:
        return combo_forward_to_list(window, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT:
        return combo_forward_to_list(window, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SETCURSEL:
    case CB_SELECTSTRING: {
        LRESULT r = combo_forward_to_list(
            window, message == CB_SETCURSEL ? LB_SETCURSEL : LB_SELECTSTRING, wParam, lParam);
        if (r != CB_ERR) {
            combo_set_text_from_list(window);
        }
        return r;
    }
    case CB_SHOWDROPDOWN:
        combo_show(window, wParam != 0);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return s.dropped ? TRUE : FALSE;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (s.dropped ? DLGC_WANTALLKEYS : 0);
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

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
    bool ok = end != start && *end == '\0' && (is_signed || value >= 0) && value <= 0xFFFFFFFFL;
    if (translated != nullptr) {
        *translated = ok ? TRUE : FALSE;
    }
    return ok ? static_cast<UINT>(value) : 0;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
    char text[32];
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
