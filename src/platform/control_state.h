// What the dialog controls' files share (buttons, static text, edit fields, list boxes, combo
// boxes): one record for every control, the messages they all take alike, their notification
// to the parent and drawing in the cells of a control's font. Not for the program: it uses
// controls.h.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/gdi.h"

namespace quill::controls {

constexpr COLORREF FACE = RGB(192, 192, 192);
constexpr COLORREF INK = RGB(0, 0, 0);
constexpr COLORREF FIELD = RGB(255, 255, 255);
constexpr COLORREF GREY_INK = RGB(128, 128, 128);
constexpr COLORREF HILITE_FACE = RGB(0, 0, 128);
constexpr COLORREF HILITE_INK = RGB(255, 255, 255);
constexpr int COMBO_LIST_ID = 1000;  // the child list box of a combo box
constexpr int COMBO_EDIT_ID = 1001;  // the child edit field of a drop-down combo box
constexpr int EDIT_DEFAULT_LIMIT = 32767;

struct ControlState {
    HFONT font = nullptr;
    // buttons
    WPARAM check = BST_UNCHECKED;  // a check box or radio button: BST_*
    bool pressed = false;          // held down by the mouse
    bool is_default = false;       // a push button drawn as the one Enter presses
    // edit fields
    std::string text;
    int limit = EDIT_DEFAULT_LIMIT;
    int anchor = 0;  // the selection is [min(anchor, caret), max(anchor, caret))
    int caret = 0;
    int scroll = 0;        // first byte shown
    HWND combo = nullptr;  // the combo box an edit field or list box belongs to
    // list boxes
    std::vector<std::string> items;
    int selected = -1;
    int top = 0;
    // combo boxes
    HWND edit = nullptr;
    HWND list = nullptr;
    bool dropped = false;
    bool keying = false;  // the keyboard is moving in the list: it stays open
    std::string shown;    // the chosen text of a drop-down list
};

// The record of a control, made when first asked for, forgotten at WM_NCDESTROY.
ControlState &state_of(HWND window);
// Whether the focus is on window or one of its children.
bool focus_within(HWND window);
DWORD style_of(HWND window);
// Tells the control's parent (the combo box, for its edit field and list) of code by WM_COMMAND.
void notify(HWND control, WORD code);
// A label's text without its '&' marks ("&&" is one '&'), and the letter marked, or 0.
std::string shown_label(const std::string &text, char *mnemonic);
std::string text_of(HWND window);
// The lines of a static control's text, split at each newline (an empty text is one empty line).
std::vector<std::string> text_lines(const std::string &text);
// Where a line width wide starts in a static control of style whose client is room wide: at the
// left, centred or at the right, never before the left edge.
int static_line_x(DWORD style, int room, int width);
std::string fit(const std::string &text, int width);
// Selects the font the control was given (WM_SETFONT), if any, into dc.
void select_control_font(HWND control, HDC dc);
int row_height(HWND window);  // of the control's device context's font
bool key_down(int key);       // virtual key held now
// The hit test: whether the point of a mouse message's lParam lies in the control's client area.
bool inside(HWND window, LPARAM lParam);
// Copies text into a caller's buffer of room bytes (WM_GETTEXT's wParam and lParam), cut to
// fit with its NUL; the bytes copied.
LRESULT copy_text_out(const std::string &text, WPARAM room, LPARAM buffer);
// What every control does alike: its font, no erasing (it paints its whole area), drawn again
// when enabled or disabled, its record forgotten when it goes; DefWindowProc for the rest.
LRESULT control_default(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Drawing in cells of the control's font.
class CellPainter {
public:
    explicit CellPainter(HWND window) : window_(window) {
        dc_ = BeginPaint(window, &paint_);
        if (HFONT font = state_of(window).font) {
            SelectObject(dc_, font);
        }
        TEXTMETRIC tm;
        GetTextMetrics(dc_, &tm);
        cell_width_ = std::max(tm.tmAveCharWidth, 1);
        cell_height_ = std::max(tm.tmHeight, 1);
        GetClientRect(window, &client_);
    }
    ~CellPainter() {
        SelectObject(dc_, GetStockObject(SYSTEM_FONT));
        EndPaint(window_, &paint_);
    }
    int columns() const { return client_.right / cell_width_; }
    int cell_width() const { return cell_width_; }
    int rows() const { return client_.bottom / cell_height_; }
    void fill(COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc_, &client_, brush);
        DeleteObject(brush);
    }
    void text(int column, int row, const std::string &cells, COLORREF ink, COLORREF face) {
        SetTextColor(dc_, ink);
        SetBkColor(dc_, face);
        TextOut(dc_, column * cell_width_, row * cell_height_, cells.c_str(),
                static_cast<int>(cells.size()));
    }

private:
    HWND window_;
    HDC dc_;
    PAINTSTRUCT paint_;
    RECT client_;
    int cell_width_ = 1;
    int cell_height_ = 1;
};

// Between a list box and the combo box it belongs to.
// The first item after `after` (-1: from the top) that starts with text (is text, when exact),
// without case; LB_ERR for none.
LRESULT list_find(HWND window, WPARAM after, const char *text, bool exact);
void show_selection(HWND window);  // the selected item scrolled into view
void list_key(HWND window, WPARAM key);
// Typing a character selects the next item that starts with it.
void list_char(HWND window, char32_t c);
// The combo's list chose an item (a click, a double-click).
void combo_list_command(HWND combo, WORD code);

}  // namespace quill::controls
