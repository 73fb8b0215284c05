// Combo boxes (class "COMBOBOX"): a drop-down holds an edit field, a drop-down list shows its
// chosen item; either drops its list box below it, which chooses the item the field shows.
#include "platform/controls.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/control_state.h"
#include "platform/gdi.h"
#include "platform/pixel_controls.h"

namespace quill {

using namespace controls;

namespace {

// The low two style bits form one number for the kind of combo, so they are compared as a whole:
// in Win32 CBS_DROPDOWN is 2 and CBS_DROPDOWNLIST is 3, and testing a single bit could confuse the
// two.
bool is_drop_list(HWND combo) {
    return (style_of(combo) & 0x3) == CBS_DROPDOWNLIST;
}

// Copies the list's selected item to where the combo shows its text: s.shown for a drop-down list,
// the edit window otherwise. With nothing selected the text becomes empty.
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
        // The whole text is selected, so that typing replaces the item just chosen.
        SendMessage(s.edit, EM_SETSEL, 0, -1);
    }
}

// Opens or closes the list. A call that asks for the present state returns at once, so
// CBN_DROPDOWN and CBN_CLOSEUP are sent only on a real change. The flag is set before the
// notification, which keeps a handler that asks for the same state from starting over.
void combo_show(HWND combo, bool drop) {
    ControlState &s = state_of(combo);
    if (s.list == nullptr || s.dropped == drop) {
        return;
    }
    s.dropped = drop;
    if (drop) {
        // Sent before the items are counted, so that items a handler adds during the notification
        // count towards the height.
        notify(combo, CBN_DROPDOWN);
        RECT r;
        GetWindowRect(combo, &r);
        // The list is a child of the combo's parent, so its place must be in the parent's client
        // coordinates, just below the combo.
        POINT corner{r.left, r.bottom};
        HWND parent = GetParent(combo);
        ScreenToClient(parent, &corner);
        // An empty list still shows one row, and a list of 10 items shows 6.
        int rows = std::clamp(static_cast<int>(state_of(s.list).items.size()), 1, 6);
        int height = rows * row_height(combo);
        RECT area;
        GetClientRect(parent, &area);
        // Near the parent's bottom edge the list is shortened, but never below one row: with rows
        // 1 high, a top at 20 and a bottom at 24, six rows become four.
        if (corner.y + height > area.bottom) {
            height = std::max(area.bottom - corner.y, row_height(combo));
        }
        SetWindowPos(s.list, nullptr, corner.x, corner.y, r.right - r.left, height, SWP_NOZORDER);
        // The list opens on the item the field shows.
        ControlState &list = state_of(s.list);
        // With an edit field the user may have typed since the last choice, so the field's own
        // text is looked up and not s.shown.
        std::string current = s.shown;
        if (s.edit != nullptr) {
            current = state_of(s.edit).text;
        }
        LRESULT match = list_find(s.list, static_cast<WPARAM>(-1), current.c_str(), true);
        // When no item matches the text, the list keeps the selection it had.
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

// F4, or Alt with Up or Down, toggles the list, and Return or Escape closes it. Other keys go to
// the list's own key handling, and the selection before and after tells whether there is a new
// choice to show and report.
void combo_key(HWND combo, WPARAM key) {
    ControlState &s = state_of(combo);
    if (s.list == nullptr) {
        return;
    }
    // Tested before the plain arrows, so that Alt+Down only toggles the list and does not also
    // move the selection.
    if (key == VK_F4 || ((key == VK_DOWN || key == VK_UP) && key_down(VK_MENU))) {
        combo_show(combo, !s.dropped);
        return;
    }
    if (key == VK_DOWN && !s.dropped) {
        combo_show(combo, true);  // Down opens the list and moves to the next item
    }
    // Escape closes just as Return does. Items chosen with the arrows were already copied to the
    // field and stay there.
    if (key == VK_RETURN || key == VK_ESCAPE) {
        combo_show(combo, false);
        return;
    }
    ControlState &list = state_of(s.list);
    int before = list.selected;
    // While this is set, combo_list_command ignores the list's notifications; otherwise one key
    // press could report the same choice twice.
    s.keying = true;
    list_key(s.list, key);
    state_of(combo).keying = false;
    if (list.selected != before) {
        combo_set_text_from_list(combo);
        notify(combo, CBN_SELCHANGE);
    }
}

// On a desktop of character cells the last column holds the arrow: a combo 20 wide has 19 columns
// of text and the "v" in column 19. With an edit field only the face and the arrow are drawn here,
// as the field is a window that paints its own text.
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
    // Without a list the answer is CB_ERR, which callers also get for a failed search or index.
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
    // The last column is left to the arrow, so a client 20 wide gives a field 19 wide. A very
    // narrow combo still gets a field of one column.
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
    // The list is created without WS_VISIBLE and stays hidden until combo_show. Its one-row height
    // is provisional, as each drop works out a new one. Sorting is passed on because the items
    // live in the list and not in the combo.
    DWORD list_style = WS_CHILD | WS_VSCROLL | ((style_of(combo) & CBS_SORT) ? LBS_SORT : 0);
    s.list = CreateWindow("LISTBOX", "", list_style, corner.x, corner.y + height, r.right - r.left,
                          one_row, parent, list_id, nullptr, nullptr);
    if (s.list != nullptr) {
        // The link back lets the list's side find its combo, which is not its parent window.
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

// The font goes to the combo's field and list too.
void combo_set_font(HWND combo, WPARAM wParam, LPARAM lParam) {
    control_default(combo, WM_SETFONT, wParam, lParam);
    ControlState &s = state_of(combo);
    if (s.edit != nullptr) {
        SendMessage(s.edit, WM_SETFONT, wParam, lParam);
    }
    if (s.list != nullptr) {
        SendMessage(s.list, WM_SETFONT, wParam, lParam);
    }
}

// Laid out anew (the desktop changed size): the field follows, the list drops anew.
void combo_size(HWND combo) {
    ControlState &s = state_of(combo);
    if (s.edit != nullptr) {
        RECT field = combo_field(combo);
        MoveWindow(s.edit, field.left, field.top, field.right - field.left,
                   field.bottom - field.top, TRUE);
    }
}

// The list belongs to the combo's parent, so it does not go with the combo and is destroyed here.
// It is checked first because the parent's own destruction may already have taken it. The edit
// field is the combo's child and goes with it.
void combo_destroy(HWND combo) {
    ControlState &s = state_of(combo);
    if (s.list != nullptr && IsWindow(s.list)) {
        DestroyWindow(s.list);
    }
    s.list = nullptr;
}

// An edit field takes the focus over so that typed keys reach it. A drop-down list keeps the focus
// and handles its keys itself.
void combo_set_focus(HWND combo) {
    ControlState &s = state_of(combo);
    if (s.edit != nullptr) {
        SetFocus(s.edit);
    }
    InvalidateRect(combo, nullptr, FALSE);
}

// The focus left: the list closes unless the focus went into the combo or its list.
void combo_kill_focus(HWND combo) {
    InvalidateRect(combo, nullptr, FALSE);
    if (!focus_within(combo) && GetFocus() != state_of(combo).list) {
        combo_show(combo, false);
    }
}

// The text is the field's; a drop-down list's is the item it shows.
LRESULT combo_set_text(HWND combo, WPARAM wParam, LPARAM lParam) {
    ControlState &s = state_of(combo);
    if (s.edit != nullptr) {
        return SendMessage(s.edit, WM_SETTEXT, wParam, lParam);
    }
    // A null text counts as empty. The list's selection is not moved here: combo_show looks the
    // text up when the list next drops.
    s.shown = lParam != 0 ? reinterpret_cast<const char *>(lParam) : "";
    InvalidateRect(combo, nullptr, FALSE);
    return TRUE;
}

LRESULT combo_get_text(HWND combo, WPARAM wParam, LPARAM lParam) {
    const ControlState &s = state_of(combo);
    if (s.edit != nullptr) {
        return SendMessage(s.edit, WM_GETTEXT, wParam, lParam);
    }
    return copy_text_out(s.shown, wParam, lParam);
}

LRESULT combo_text_length(HWND combo) {
    const ControlState &s = state_of(combo);
    if (s.edit != nullptr) {
        return SendMessage(s.edit, WM_GETTEXTLENGTH, 0, 0);
    }
    return static_cast<LRESULT>(s.shown.size());
}

// A drop-down list chooses the next item that starts with the character typed.
void combo_char(HWND combo, WPARAM wParam) {
    ControlState &s = state_of(combo);
    // With an edit field, characters are text to be typed and not a search.
    if (s.edit != nullptr || s.list == nullptr) {
        return;
    }
    ControlState &list = state_of(s.list);
    int before = list.selected;
    list_char(s.list, static_cast<char32_t>(wParam));
    // A character that leaves the selection where it was sends no notification.
    if (list.selected != before) {
        combo_set_text_from_list(combo);
        notify(combo, CBN_SELCHANGE);
    }
}

// A press on the combo toggles the list, so a second press closes it. The focus is moved first, to
// the edit field if there is one.
void combo_press(HWND combo) {
    ControlState &s = state_of(combo);
    SetFocus(s.edit != nullptr ? s.edit : combo);
    combo_show(combo, !s.dropped);
}

// Turns notifications from the two inner windows into the combo's own: the low word of wParam
// names the window, the high word the event. A change in the field becomes CBN_EDITCHANGE, and the
// field's other events stop here.
void combo_command(HWND combo, WPARAM wParam) {
    if (LOWORD(wParam) == COMBO_LIST_ID) {
        combo_list_command(combo, HIWORD(wParam));
    } else if (LOWORD(wParam) == COMBO_EDIT_ID && HIWORD(wParam) == EN_CHANGE) {
        notify(combo, CBN_EDITCHANGE);
    }
}

void combo_limit_text(HWND combo, WPARAM wParam) {
    if (HWND edit = state_of(combo).edit) {
        SendMessage(edit, EM_LIMITTEXT, wParam, 0);
    }
}

LRESULT combo_edit_selection(HWND combo) {
    HWND edit = state_of(combo).edit;
    return edit != nullptr ? SendMessage(edit, EM_GETSEL, 0, 0) : CB_ERR;
}

// CB_SETEDITSEL: lParam holds the start in its low word and the end in its high word.
void combo_set_edit_selection(HWND combo, LPARAM lParam) {
    if (HWND edit = state_of(combo).edit) {
        // The words are sign-extended so that 0xFFFF arrives as -1, which EM_SETSEL takes as the
        // end of the text. An lParam of 0xFFFF0000 thus gives 0 and -1, the whole text.
        SendMessage(edit, EM_SETSEL,
                    static_cast<WPARAM>(
                        static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam)))),
                    static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam))));
    }
}

// CB_SETCURSEL and CB_SELECTSTRING: the list's choice is shown in the field.
LRESULT combo_select(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT r = combo_forward_to_list(
        combo, message == CB_SETCURSEL ? LB_SETCURSEL : LB_SELECTSTRING, wParam, lParam);
    // LB_ERR and CB_ERR are both -1 in Win32, so one test covers a missing list and a refused
    // choice. A choice made by message updates the field but, unlike one made by key, sends no
    // CBN_SELCHANGE from here.
    if (r != CB_ERR) {
        combo_set_text_from_list(combo);
    }
    return r;
}

// The combo box's messages that are its list's.
struct ListMessage {
    UINT combo;  // CB_*
    UINT list;   // the LB_* that does it
};
// Parameters and results pass through unchanged, so a pair belongs here only if both messages take
// and return the same things. CB_SETCURSEL and CB_SELECTSTRING are left out because the field must
// be updated after them.
constexpr ListMessage LIST_MESSAGES[] = {
    {CB_ADDSTRING, LB_ADDSTRING},       {CB_INSERTSTRING, LB_INSERTSTRING},
    {CB_DELETESTRING, LB_DELETESTRING}, {CB_GETCOUNT, LB_GETCOUNT},
    {CB_GETCURSEL, LB_GETCURSEL},       {CB_GETLBTEXT, LB_GETTEXT},
    {CB_GETLBTEXTLEN, LB_GETTEXTLEN},   {CB_RESETCONTENT, LB_RESETCONTENT},
    {CB_FINDSTRING, LB_FINDSTRING},     {CB_FINDSTRINGEXACT, LB_FINDSTRINGEXACT},
};

// The list's message for a combo box message that goes to it; 0 for another.
UINT list_message_of(UINT message) {
    for (const ListMessage &m : LIST_MESSAGES) {
        if (m.combo == message) {
            return m.list;
        }
    }
    return 0;
}

}  // namespace

namespace controls {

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
    // While the button is held the list stays open, so that a drag can go on over other items.
    // Once it is up, the list closes and the focus returns to the field, or to the combo when it
    // has none.
    if (s.dropped && !key_down(VK_LBUTTON)) {
        combo_show(combo, false);
        SetFocus(s.edit != nullptr ? s.edit : combo);
    }
}

}  // namespace controls

LRESULT combo_box_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that belong to the list leave here before the switch. A result of 0 means the
    // message is not in the table, so no entry may map to 0.
    if (UINT list_message = list_message_of(message)) {
        return combo_forward_to_list(window, list_message, wParam, lParam);
    }
    switch (message) {
    case WM_SETFONT:
        combo_set_font(window, wParam, lParam);
        return 0;
    case WM_CREATE:
        combo_create(window);
        return 0;
    case WM_SIZE:
        combo_size(window);
        return 0;
    case WM_DESTROY:
        combo_destroy(window);
        return 0;
    case WM_PAINT:
        paint_combo(window);
        return 0;
    case WM_SETFOCUS:
        combo_set_focus(window);
        return 0;
    case WM_KILLFOCUS:
        combo_kill_focus(window);
        return 0;
    case WM_SETTEXT:
        return combo_set_text(window, wParam, lParam);
    case WM_GETTEXT:
        return combo_get_text(window, wParam, lParam);
    case WM_GETTEXTLENGTH:
        return combo_text_length(window);
    case WM_KEYDOWN:
        combo_key(window, wParam);
        return 0;
    case WM_CHAR:
        combo_char(window, wParam);
        return 0;
    case WM_LBUTTONDOWN:
        combo_press(window);
        return 0;
    case WM_COMMAND:
        combo_command(window, wParam);
        return 0;
    case CB_LIMITTEXT:
        combo_limit_text(window, wParam);
        return TRUE;
    case CB_GETEDITSEL:
        return combo_edit_selection(window);
    case CB_SETEDITSEL:
        combo_set_edit_selection(window, lParam);
        return TRUE;
    case CB_SETCURSEL:
    case CB_SELECTSTRING:
        return combo_select(window, message, wParam, lParam);
    case CB_SHOWDROPDOWN:
        combo_show(window, wParam != 0);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return state_of(window).dropped ? TRUE : FALSE;
    case WM_GETDLGCODE:
        // An open list asks for every key, so that Return and Escape reach combo_key and close it.
        // With the list closed, the dialog can use them for its default and cancel buttons.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (state_of(window).dropped ? DLGC_WANTALLKEYS : 0);
    default:
        return control_default(window, message, wParam, lParam);
    }
}

}  // namespace quill
