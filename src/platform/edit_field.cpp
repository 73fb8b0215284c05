// Single-line edit fields (class "EDIT"), alone or in a combo box: UTF-8 text with a caret and a
// selection moved by whole characters, scrolled to keep the caret in view, cut, copy and paste
// through the clipboard, a limit in bytes.
#include "platform/controls.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/cell_text.h"
#include "platform/clipboard.h"
#include "platform/control_state.h"
#include "platform/gdi.h"
#include "platform/globalmem.h"
#include "platform/pixel_controls.h"
#include "platform/utf8.h"

namespace quill {

using namespace controls;

namespace {

// Edit fields hold UTF-8 (a stray byte is a character of its own); the caret, the selection and
// the scroll stand between characters and move by whole characters.
int next_character(const std::string &text, int at) {
    // An offset at or past the end gives the end, so a loop stepping through the text stops there
    // and no caller gets an offset beyond it.
    if (at >= static_cast<int>(text.size())) {
        return static_cast<int>(text.size());
    }
    std::size_t next = static_cast<std::size_t>(at);
    int cells = 1;
    next_cell_character(text, &next, &cells);
    return static_cast<int>(next);
}

// Finds the character before at by walking from the start, because in UTF-8 with stray bytes only
// a forward walk shows where characters begin. In "aé" (3 bytes) with at 3 the walk stands at 0,
// then 1, then 3, and gives 1. At 0 it gives 0. The offset must not lie beyond the text, since
// next_character stops at the end and the loop would not finish.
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
        // A character that would cross the limit is left out whole. For "aéé" (5 bytes) and room
        // 4, kept goes 0, 1, 3; the next end is 5, so 3 bytes are kept.
        if (next > room) {
            break;
        }
        kept = next;
    }
    return static_cast<std::size_t>(kept);
}

// The anchor is the end of the selection that stays put and the caret the end that moves, so
// either may come first. When the two are equal nothing is selected.
int selection_start(const ControlState &s) {
    return std::min(s.anchor, s.caret);
}

int selection_end(const ControlState &s) {
    return std::max(s.anchor, s.caret);
}

// Called after the text, caret and anchor are already in their new state, since the windows told
// here may ask the field for them at once. A field inside a combo box also reports to that box,
// with the field's own window as the sender.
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
    // The selected bytes will go, so they count as free. With a limit of 10, 8 bytes of text and 3
    // of them selected, the room is 10 - (8 - 3) = 5. It can be negative, because EM_LIMITTEXT may
    // set a limit below the present length without cutting the text.
    int room = s.limit - (static_cast<int>(s.text.size()) - (end - start));
    std::string piece = text.substr(0, whole_characters(text, std::max(room, 0)));
    std::size_t newline = piece.find_first_of("\r\n");
    if (newline != std::string::npos) {
        piece.resize(newline);  // a single-line field takes the first line
    }
    // With nothing to put in and nothing to take out, the text stays as it is and no EN_CHANGE is
    // sent. The result is still false if some text was asked for, which makes typing into a full
    // field beep.
    if (piece.empty() && start == end) {
        return text.empty();
    }
    s.text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), piece);
    s.caret = s.anchor = start + static_cast<int>(piece.size());
    edit_changed(window);
    // Text that went in only partly counts as a failure too, so a paste that was cut short beeps
    // although its first part is in the field.
    return piece.size() == text.size();
}

// Without a selection the clipboard is not even opened, so what it held before stays there.
void copy_selection(HWND window) {
    ControlState &s = state_of(window);
    int start = selection_start(s);
    int end = selection_end(s);
    if (start == end || !OpenClipboard(window)) {
        return;
    }
    std::string piece =
        s.text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    // One byte more than the text, for the NUL that ends CF_TEXT.
    HGLOBAL block = GlobalAlloc(GHND, piece.size() + 1);
    if (block != nullptr) {
        std::memcpy(GlobalLock(block), piece.c_str(), piece.size() + 1);
        GlobalUnlock(block);
        // The old contents go only once the new block is filled; a failed allocation leaves the
        // clipboard as it was.
        EmptyClipboard();
        // A block the clipboard accepts belongs to it and must not be freed here. Only a refused
        // one is still ours.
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
    // The text is copied out by now. The clipboard is closed before the field changes, because
    // replace_selection notifies other windows, and one of those may want to open it.
    CloseClipboard();
    if (!replace_selection(window, text)) {
        MessageBeep(0);
    }
}

// Moves the caret to a byte offset, held within the text. With extend the anchor stays and the
// selection grows or shrinks; without it the anchor follows and the selection is gone.
void move_caret(HWND window, int to, bool extend) {
    ControlState &s = state_of(window);
    s.caret = std::clamp(to, 0, static_cast<int>(s.text.size()));
    if (!extend) {
        s.anchor = s.caret;
    }
    InvalidateRect(window, nullptr, FALSE);
}

// Puts the anchor at the start and extends to the end, so the caret finishes behind the last
// character.
void select_all(HWND window) {
    state_of(window).anchor = 0;
    move_caret(window, static_cast<int>(state_of(window).text.size()), true);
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
    // On a pixel desktop the scroll is passed by address, so that painter can move it as the code
    // below does for cells.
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
    // Drops characters on the left until the caret's column is inside the field. With a width of
    // 10 and the caret behind 12 narrow characters, the count goes 12, 11, 10, 9; the scroll ends
    // at 3 and the caret in column 9, the last one.
    while (s.scroll < s.caret && cells_before_caret(s) >= width) {
        s.scroll = next_character(s.text, s.scroll);
    }
    p.fill(FIELD);
    COLORREF ink = IsWindowEnabled(window) ? INK : GREY_INK;
    int start = selection_start(s);
    int end = selection_end(s);
    int at = s.scroll;
    for (int column = 0; column < width;) {
        // Behind the text the loop goes on with blanks of one cell each. That gives a caret at the
        // end of the text a cell to be shown in.
        int next = at + 1;
        int cells = 1;
        std::string shown(1, ' ');
        if (at < static_cast<int>(s.text.size())) {
            cells = character_cells(s.text, at, &next);
            // Control characters have no picture of their own, and writing them out raw could
            // upset a character display.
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
        // A selection is highlighted only while the field has the focus. The caret shows as one
        // highlighted cell, and only when nothing is selected.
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
    // Return and Escape go to the combo box only while its list is down; otherwise they are not
    // its business. The up, down, page and F4 keys go to it at all times, so they never move the
    // caret of a field in a combo box.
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
        // Shift+Delete cuts. Without a selection both calls do nothing.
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
        // The character before the caret goes as a whole, however many bytes it has, and caret and
        // anchor both step back to where it began.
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
        select_all(window);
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
    // Other control characters, such as Tab, Return and Escape, are dropped without a beep.
    if (c < 32 || c == 127) {
        return;
    }
    // One character can take several bytes, and it goes in whole or not at all: with 1 byte of
    // room a 2-byte "é" is refused and the field beeps.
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
    // The x of a point is signed, since a drag may leave the field on the left; the result is then
    // the first character in view.
    int column = MAKEPOINT(lParam).x / std::max(tm.tmAveCharWidth, 1);
    int at = s.scroll;
    for (int cells = 0; at < static_cast<int>(s.text.size());) {
        int next = at;
        cells += character_cells(s.text, at, &next);
        // Either half of a wide character gives the offset before it: if it covers columns 0 and
        // 1, a click in column 1 finds 2 > 1 and stops there. A point behind the text gives the
        // end of the text.
        if (cells > column) {
            break;
        }
        at = next;
    }
    return at;
}

// The field's text, cut to its limit in whole characters.
void set_field_text(ControlState &s, const char *text) {
    s.text = text != nullptr ? text : "";
    if (static_cast<int>(s.text.size()) > s.limit) {
        s.text.resize(whole_characters(s.text, s.limit));
    }
}

// Takes the window's name as the first text. The limit must already be in the control state,
// because set_field_text cuts to it.
void edit_create(HWND window, LPARAM lParam) {
    const CREATESTRUCT *create = reinterpret_cast<const CREATESTRUCT *>(lParam);
    set_field_text(state_of(window), create != nullptr ? create->lpszName : nullptr);
}

// A new caret is hidden until it is shown, so ShowCaret must follow CreateCaret. The repaint is
// needed because paint_edit highlights only in a focused field.
void edit_set_focus(HWND window) {
    CreateCaret(window, nullptr, 1, row_height(window));
    ShowCaret(window);
    InvalidateRect(window, nullptr, FALSE);
    notify(window, EN_SETFOCUS);
}

void edit_kill_focus(HWND window) {
    DestroyCaret();
    InvalidateRect(window, nullptr, FALSE);
    notify(window, EN_KILLFOCUS);
}

// Text set by message does not pass through edit_changed, so no EN_CHANGE goes out. The caret
// moves to the end with nothing selected, and the next paint scrolls it into view.
void edit_set_text(HWND window, LPARAM lParam) {
    ControlState &s = state_of(window);
    set_field_text(s, reinterpret_cast<const char *>(lParam));
    s.anchor = s.caret = static_cast<int>(s.text.size());
    s.scroll = 0;
    InvalidateRect(window, nullptr, FALSE);
}

// With Shift held the press extends the selection from the old anchor. The capture keeps mouse
// moves coming to this field when the pointer leaves it.
void edit_press(HWND window, LPARAM lParam) {
    SetFocus(window);
    move_caret(window, offset_at(window, lParam), key_down(VK_SHIFT));
    SetCapture(window);
}

void edit_drag(HWND window, LPARAM lParam) {
    // Holding the capture stands for "the button went down in this field"; moves without it must
    // not select.
    if (GetCapture() == window) {
        move_caret(window, offset_at(window, lParam), true);
    }
}

void edit_release(HWND window) {
    if (GetCapture() == window) {
        ReleaseCapture();
    }
}

// EM_SETSEL: a start or end outside the text is its end.
void edit_set_selection(HWND window, WPARAM wParam, LPARAM lParam) {
    ControlState &s = state_of(window);
    int length = static_cast<int>(s.text.size());
    // The casts keep the sign, so -1 arrives as -1. For a text of 5 bytes, start 0 and end -1
    // select 0 to 5, all of it. Offsets count bytes, so senders should give the starts of
    // characters.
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
}

LRESULT edit_dialog_code(HWND window) {
    const ControlState &s = state_of(window);
    LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    // While the list is down the field claims every key; otherwise a dialog would take Return and
    // Escape for its own buttons and edit_key could not pass them on to close the list.
    if (s.combo != nullptr && state_of(s.combo).dropped) {
        code |= DLGC_WANTALLKEYS;
    }
    return code;
}

}  // namespace

LRESULT edit_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlState &s = state_of(window);
    switch (message) {
    case WM_CREATE:
        edit_create(window, lParam);
        return 0;
    case WM_PAINT:
        paint_edit(window);
        return 0;
    case WM_SETFOCUS:
        edit_set_focus(window);
        return 0;
    case WM_KILLFOCUS:
        edit_kill_focus(window);
        return 0;
    case WM_SETTEXT:
        edit_set_text(window, lParam);
        return TRUE;
    case WM_GETTEXT:
        return copy_text_out(s.text, wParam, lParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(s.text.size());
    case WM_KEYDOWN:
        edit_key(window, wParam);
        return 0;
    case WM_CHAR:
        edit_char(window, static_cast<char32_t>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
        edit_press(window, lParam);
        return 0;
    case WM_MOUSEMOVE:
        edit_drag(window, lParam);
        return 0;
    case WM_LBUTTONUP:
        edit_release(window);
        return 0;
    case WM_LBUTTONDBLCLK:
        select_all(window);
        return 0;
    case EM_GETSEL:
        // The low word is the start and the high word the end, in bytes, whichever of them the
        // caret is at.
        return MAKELONG(selection_start(s), selection_end(s));
    case EM_SETSEL:
        edit_set_selection(window, wParam, lParam);
        return 0;
    case EM_REPLACESEL:
        // A null text stands for an empty one and so deletes the selection. Unlike typing and
        // pasting, a text that did not fit does not beep.
        replace_selection(window, lParam != 0 ? reinterpret_cast<const char *>(lParam) : "");
        return 0;
    case EM_LIMITTEXT:
        // Zero brings back the default limit. Text already longer than a new limit stays; the
        // limit acts on later insertions and on WM_SETTEXT.
        s.limit = wParam == 0 ? EDIT_DEFAULT_LIMIT : static_cast<int>(wParam);
        return 0;
    case WM_GETDLGCODE:
        return edit_dialog_code(window);
    default:
        return control_default(window, message, wParam, lParam);
    }
}

}  // namespace quill
