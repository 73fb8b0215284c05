// List boxes (class "LISTBOX"), alone or dropped below a combo box: rows of items, sorted or not,
// one selected, scrolled by the keyboard, the mouse, the wheel and the scroll bar.
#include "platform/controls.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/control_state.h"
#include "platform/gdi.h"
#include "platform/pixel_controls.h"
#include "platform/utf8.h"

namespace quill {

using namespace controls;

namespace {

// Whole rows that fit in the client area; a partly shown last row is not counted. A height of 50
// with rows of 16 gives 3. The minimum of 1 keeps the paging and scrolling sums valid in a very
// low window.
int visible_rows(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return std::max(client.bottom / row_height(window), 1);
}

// Brings s.top back into range and asks for a repaint, so callers may first set top to any value
// or change the items. With 10 items and 4 rows the largest top is 6, which puts the last item on
// the bottom row; when everything fits it is 0.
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

// The order of a sorted list. The casts are needed because tolower is undefined for most negative
// values, which bytes above 127 become where char is signed.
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

// In a sorted list the given index is ignored and upper_bound picks the place, after items that
// compare equal; the search relies on the items already being in that order. Otherwise an index
// outside 0 to count appends. Returns where the item went.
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
    // Keeps the same item selected when its index moves: with item 2 selected, an insertion at 2
    // makes it 3. No selection (-1) stays as it is.
    if (s.selected >= index) {
        ++s.selected;
    }
    update_scroll(window);
    return index;
}

void list_select(HWND window, int index, bool tell) {
    ControlState &s = state_of(window);
    int count = static_cast<int>(s.items.size());
    // An empty list has no valid index, and clamp must not get an upper bound of -1 below its
    // lower bound of 0.
    if (count == 0) {
        return;
    }
    // Key handling relies on this clamp: Up on the first item asks for -1 and gets 0, which is
    // then no change, so nothing is notified.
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
    // A dropped list does not take the focus on a click, so it counts as focused while the focus
    // is within its combo.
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

// The item at the row of a mouse point is selected (the combo's list tells the combo itself).
void list_pick_row(HWND window, LPARAM lParam) {
    const ControlState &s = state_of(window);
    int row = MAKEPOINT(lParam).y / row_height(window);
    if (row >= 0 && row < visible_rows(window) && s.top + row < static_cast<int>(s.items.size())) {
        list_select(window, s.top + row, s.combo == nullptr);
    }
}

void list_press(HWND window, LPARAM lParam) {
    if (state_of(window).combo == nullptr) {
        SetFocus(window);
    }
    list_pick_row(window, lParam);
}

void list_drag(HWND window, WPARAM wParam, LPARAM lParam) {
    if (wParam & MK_LBUTTON) {
        list_pick_row(window, lParam);
    }
}

// Completes a choice in a dropped list. Press and drag move the selection silently there, and the
// combo is told when the button goes up inside the list; a release outside reports nothing. A list
// on its own has already notified from list_select.
void list_release(HWND window, LPARAM lParam) {
    HWND combo = state_of(window).combo;
    if (combo != nullptr && inside(window, lParam)) {
        combo_list_command(combo, LBN_SELCHANGE);
    }
}

void list_double_click(HWND window) {
    if (state_of(window).selected >= 0) {
        notify(window, LBN_DBLCLK);
    }
}

void list_scroll(HWND window, WPARAM wParam, LPARAM lParam) {
    ControlState &s = state_of(window);
    int rows = visible_rows(window);
    // A case may push top out of range, as SB_LINEUP at 0 does with -1; update_scroll clamps it.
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
        return;
    }
    update_scroll(window);
}

void list_wheel(HWND window, WPARAM wParam) {
    // The high word is a signed count: 1 moves three rows towards the start, -1 three rows towards
    // the end.
    int steps = static_cast<std::int16_t>(HIWORD(wParam));
    state_of(window).top -= steps * 3;
    update_scroll(window);
}

LRESULT list_delete(HWND window, WPARAM wParam) {
    ControlState &s = state_of(window);
    int index = static_cast<int>(wParam);
    if (index < 0 || index >= static_cast<int>(s.items.size())) {
        return LB_ERR;
    }
    s.items.erase(s.items.begin() + index);
    // Deleting the selected item leaves none selected; deleting one before it shifts the index so
    // the same item stays selected, as from 4 to 3 when item 2 goes.
    if (s.selected == index) {
        s.selected = -1;
    } else if (s.selected > index) {
        --s.selected;
    }
    update_scroll(window);
    return static_cast<LRESULT>(s.items.size());
}

void list_reset(HWND window) {
    ControlState &s = state_of(window);
    s.items.clear();
    s.selected = -1;
    s.top = 0;
    update_scroll(window);
}

// LB_SETCURSEL: -1 (or any index outside the items) selects none.
LRESULT list_set_selection(HWND window, WPARAM wParam) {
    ControlState &s = state_of(window);
    int index = static_cast<int>(static_cast<LPARAM>(wParam));
    if (index < 0 || index >= static_cast<int>(s.items.size())) {
        s.selected = -1;
        InvalidateRect(window, nullptr, FALSE);
        // Both cases clear the selection, but -1 is a request to do so and succeeds; another bad
        // index reports LB_ERR.
        return index == -1 ? 0 : LB_ERR;
    }
    s.selected = index;
    show_selection(window);
    return index;
}

// The item at index, or null.
const std::string *list_item(HWND window, WPARAM index) {
    const ControlState &s = state_of(window);
    int at = static_cast<int>(index);
    if (at < 0 || at >= static_cast<int>(s.items.size())) {
        return nullptr;
    }
    // The pointer goes into the vector itself, so it must not be kept across a change of the
    // items.
    return &s.items[static_cast<std::size_t>(at)];
}

// LB_GETTEXT: the caller's buffer has room for the item and its NUL.
LRESULT list_get_text(HWND window, WPARAM wParam, LPARAM lParam) {
    const std::string *item = list_item(window, wParam);
    char *buffer = reinterpret_cast<char *>(lParam);
    if (item == nullptr || buffer == nullptr) {
        return LB_ERR;
    }
    std::memcpy(buffer, item->c_str(), item->size() + 1);
    return static_cast<LRESULT>(item->size());
}

LRESULT list_text_length(HWND window, WPARAM wParam) {
    const std::string *item = list_item(window, wParam);
    return item != nullptr ? static_cast<LRESULT>(item->size()) : LB_ERR;
}

// Selects the next item after wParam that begins with the text, wrapping round, without sending
// LBN_SELCHANGE itself. When nothing matches, the old selection stays.
LRESULT list_select_string(HWND window, WPARAM wParam, LPARAM lParam) {
    LRESULT found = list_find(window, wParam, reinterpret_cast<const char *>(lParam), false);
    if (found != LB_ERR) {
        state_of(window).selected = static_cast<int>(found);
        show_selection(window);
    }
    return found;
}

void list_set_top(HWND window, WPARAM wParam) {
    state_of(window).top = static_cast<int>(wParam);
    update_scroll(window);
}

bool is_sorted(HWND window) {
    return (style_of(window) & LBS_SORT) != 0;
}

}  // namespace

namespace controls {

// Scrolls no further than needed to bring the selected item into view. With 4 rows, top 2 and item
// 7 selected, top becomes 4, so that items 4 to 7 show. update_scroll runs even if top stays,
// since the highlight may have moved.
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

// Searches from the item after the given one round to that item itself, which comes last. With 5
// items and after = 3 the order is 4, 0, 1, 2, 3; -1 or an index out of range starts at item 0. An
// empty list gives LB_ERR.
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

// Moves the selection through list_select, which clamps the target. A page is one less than the
// visible rows: with 4 rows, Page Down goes from item 0 to 3 and Page Up from 5 to 2. With nothing
// selected, Up and Down both pick item 0.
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
    // The search begins after the selected item, so typing the same letter again steps through the
    // matches and wraps to the first.
    LRESULT found = list_find(window, static_cast<WPARAM>(s.selected), text.c_str(), false);
    if (found != LB_ERR) {
        list_select(window, static_cast<int>(found), true);
    }
}

}  // namespace controls

// The window procedure: hands messages to the functions above, which keep the list's data in the
// window's ControlState. Those it does not handle go to control_default.
LRESULT list_box_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const char *text = reinterpret_cast<const char *>(lParam);
    switch (message) {
    case WM_CREATE:
    case WM_SIZE:
        update_scroll(window);
        return 0;
    case WM_PAINT:
        paint_list(window);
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
        list_press(window, lParam);
        return 0;
    case WM_MOUSEMOVE:
        list_drag(window, wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
        list_release(window, lParam);
        return 0;
    case WM_LBUTTONDBLCLK:
        list_double_click(window);
        return 0;
    case WM_VSCROLL:
        list_scroll(window, wParam, lParam);
        return 0;
    case WM_MOUSEWHEEL:
        list_wheel(window, wParam);
        return 0;
    case LB_ADDSTRING:
        return list_insert(window, -1, text, is_sorted(window));
    case LB_INSERTSTRING:
        // An explicit position is kept even if the list has LBS_SORT.
        return list_insert(window, static_cast<int>(static_cast<LPARAM>(wParam)), text, false);
    case LB_DELETESTRING:
        return list_delete(window, wParam);
    case LB_RESETCONTENT:
        list_reset(window);
        return 0;
    case LB_SETCURSEL:
        return list_set_selection(window, wParam);
    case LB_GETCURSEL:
        return state_of(window).selected;
    case LB_GETTEXT:
        return list_get_text(window, wParam, lParam);
    case LB_GETTEXTLEN:
        return list_text_length(window, wParam);
    case LB_GETCOUNT:
        return static_cast<LRESULT>(state_of(window).items.size());
    case LB_FINDSTRING:
        return list_find(window, wParam, text, false);
    case LB_FINDSTRINGEXACT:
        return list_find(window, wParam, text, true);
    case LB_SELECTSTRING:
        return list_select_string(window, wParam, lParam);
    case LB_GETTOPINDEX:
        return state_of(window).top;
    case LB_SETTOPINDEX:
        list_set_top(window, wParam);
        return 0;
    case WM_GETDLGCODE:
        // Tells the dialog to leave arrow keys and characters to the list instead of using them to
        // move between controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        return control_default(window, message, wParam, lParam);
    }
}

}  // namespace quill
