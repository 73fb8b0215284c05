#include "platform/dialogs.h"
#include "platform/cell_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/control_state.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/pixel_controls.h"
#include "platform/pixel_dialogs.h"
#include "platform/wsys_internal.h"

namespace quill {

using controls::shown_label;
using controls::text_of;

namespace {

constexpr const char *DIALOG_CLASS = "QuillDialog";

struct DialogRecord {
    DLGPROC procedure = nullptr;
    bool ended = false;
    int result = 0;
    int default_id = -1;  // the template's default button; -1: none
    // For laying it out again when the desktop changes size: its template, its owner and the
    // control made from each item (null when the item made none).
    DialogTemplate layout;
    HWND owner = nullptr;
    std::vector<HWND> item_windows;
};

struct DialogState {
    std::map<std::string, DialogTemplate> templates;
    std::map<HWND, DialogRecord> dialogs;
};

// Built on the first call, so use during static initialization does not depend on the order of
// source files.
DialogState &dialog_state() {
    static DialogState instance;
    return instance;
}

// Null when the handle has no record. The pointer dies with the record at WM_NCDESTROY, so look it
// up again after running code that may destroy the dialog.
DialogRecord *dialog_of(HWND dialog) {
    auto &dialogs = dialog_state().dialogs;
    auto it = dialogs.find(dialog);
    return it == dialogs.end() ? nullptr : &it->second;
}

bool lower_equal(const std::string &a, const char *b) {
    std::size_t length = std::strlen(b);
    if (a.size() != length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Shared by the dialog's background, the texts and the unfocused buttons, so that the controls
// blend into the dialog.
COLORREF face_colour() {
    return RGB(192, 192, 192);
}

// A push button (check boxes and radio buttons are buttons too, but never the default).
bool is_button(HWND window) {
    // The & binds tighter than the &&, so the mask applies to the answer of SendMessage.
    // button_procedure answers with one of the two bits.
    return IsWindow(window) && GetWindowProc(window) != nullptr &&
           SendMessage(window, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
}

// --- the dialog window ----------------------------------------------------------------------

void paint_dialog(HWND dialog) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(dialog, &paint);
    RECT client;
    GetClientRect(dialog, &client);
    HBRUSH face = CreateSolidBrush(face_colour());
    FillRect(dc, &client, face);
    EndPaint(dialog, &paint);
    DeleteObject(face);
}

bool within(HWND dialog, HWND window) {
    for (HWND w = window; w != nullptr; w = GetParent(w)) {
        if (w == dialog) {
            return true;
        }
    }
    return false;
}

std::vector<HWND> tab_stops(HWND dialog) {
    std::vector<HWND> stops;
    std::vector<HWND> children;
    for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        children.push_back(c);
    }
    // Children are kept top of the z-order first, which is the reverse of their creation.
    std::reverse(children.begin(), children.end());
    for (HWND c : children) {
        // The control's own visibility: the dialog itself is not shown yet at WM_INITDIALOG.
        if ((GetWindowLong(c, GWL_STYLE) & (WS_TABSTOP | WS_VISIBLE)) ==
                (WS_TABSTOP | WS_VISIBLE) &&
            IsWindowEnabled(c)) {
            stops.push_back(c);
        }
    }
    return stops;
}

// Moves the default mark to the focused push button (or back to the dialog's default).
void follow_focus(HWND dialog) {
    DialogRecord *record = dialog_of(dialog);
    HWND focus = GetFocus();
    bool focus_is_button = within(dialog, focus) && focus != dialog && is_button(focus);
    for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!is_button(c)) {
            continue;
        }
        bool should = focus_is_button ? c == focus
                                      : record != nullptr && GetDlgCtrlID(c) == record->default_id;
        bool is = (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
        if (should != is) {
            SendMessage(c, BM_SETSTYLE, should ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
        }
    }
}

void focus_control(HWND dialog, HWND control) {
    if (control == nullptr) {
        return;
    }
    SetFocus(control);
    // An edit field (also the one inside a combo box) comes in with all its text selected.
    HWND focus = GetFocus();
    if (focus != nullptr && (SendMessage(focus, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)) {
        SendMessage(focus, EM_SETSEL, 0, -1);
    }
    follow_focus(dialog);
}

// The dialog's child that holds the focus (the focus may be inside a combo box).
HWND focused_child(HWND dialog) {
    HWND focus = GetFocus();
    while (focus != nullptr && GetParent(focus) != dialog) {
        focus = GetParent(focus);
    }
    return focus;
}

// The dialog's children in creation order.
std::vector<HWND> children_in_order(HWND dialog) {
    std::vector<HWND> children;
    for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        children.push_back(c);
    }
    std::reverse(children.begin(), children.end());
    return children;
}

// Unlike tab_stops this does not ask for WS_TABSTOP, so arrows and label mnemonics also reach
// radio buttons that Tab passes over.
bool takes_focus(HWND control) {
    return (GetWindowLong(control, GWL_STYLE) & WS_VISIBLE) && IsWindowEnabled(control) &&
           !(SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_STATIC);
}

// The arrow keys move inside the group of the focused control (from a WS_GROUP control to the
// next); an automatic radio button reached this way is checked.
void move_in_group(HWND dialog, bool backwards) {
    std::vector<HWND> children = children_in_order(dialog);
    HWND focus = focused_child(dialog);
    auto at = std::find(children.begin(), children.end(), focus);
    if (at == children.end()) {
        return;
    }
    std::size_t index = static_cast<std::size_t>(at - children.begin());
    std::size_t first = index;
    while (first > 0 && !(GetWindowLong(children[first], GWL_STYLE) & WS_GROUP)) {
        --first;
    }
    std::size_t last = index;
    while (last + 1 < children.size() &&
           !(GetWindowLong(children[last + 1], GWL_STYLE) & WS_GROUP)) {
        ++last;
    }
    std::size_t size = last - first + 1;
    for (std::size_t step = 1; step < size; ++step) {
        std::size_t offset = index - first;
        std::size_t next =
            first + (backwards ? (offset + size - step % size) % size : (offset + step) % size);
        HWND c = children[next];
        if (!takes_focus(c)) {
            continue;
        }
        focus_control(dialog, c);
        if ((SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
            (GetWindowLong(c, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
            SendMessage(c, BM_CLICK, 0, 0);
        }
        return;
    }
}

// The controls of the group that control is in (from a WS_GROUP control to the next).
std::vector<HWND> group_of(HWND dialog, HWND control) {
    std::vector<HWND> children = children_in_order(dialog);
    auto at = std::find(children.begin(), children.end(), control);
    if (at == children.end()) {
        return {};
    }
    auto first = at;
    while (first != children.begin() && !(GetWindowLong(*first, GWL_STYLE) & WS_GROUP)) {
        --first;
    }
    auto last = at + 1;
    while (last != children.end() && !(GetWindowLong(*last, GWL_STYLE) & WS_GROUP)) {
        ++last;
    }
    return std::vector<HWND>(first, last);
}

// Tab into a group of radio buttons lands on the one that is checked.
HWND checked_radio_or(HWND dialog, HWND stop) {
    if (!(SendMessage(stop, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) {
        return stop;
    }
    for (HWND c : group_of(dialog, stop)) {
        if ((SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
            SendMessage(c, BM_GETCHECK, 0, 0) == BST_CHECKED && takes_focus(c)) {
            return c;
        }
    }
    return stop;
}

// The combo box holding the focus when its list is dropped; null otherwise.
HWND dropped_combo(HWND dialog) {
    HWND child = focused_child(dialog);
    if (child == nullptr || GetWindowProc(child) != combo_box_procedure) {
        return nullptr;
    }
    return SendMessage(child, CB_GETDROPPEDSTATE, 0, 0) ? child : nullptr;
}

void move_focus(HWND dialog, bool backwards) {
    std::vector<HWND> stops = tab_stops(dialog);
    if (stops.empty()) {
        return;
    }
    HWND focus = focused_child(dialog);
    auto it = std::find(stops.begin(), stops.end(), focus);
    if (it == stops.end()) {
        // A control reached by the arrows counts as its group's tab stop.
        for (HWND c : group_of(dialog, focus)) {
            if (auto found = std::find(stops.begin(), stops.end(), c); found != stops.end()) {
                it = found;
                break;
            }
        }
    }
    std::size_t index = 0;
    if (it != stops.end()) {
        std::size_t at = static_cast<std::size_t>(it - stops.begin());
        index = backwards ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
    }
    focus_control(dialog, checked_radio_or(dialog, stops[index]));
}

// Reports id to the dialog as if its button had been clicked. No such control need exist: Escape
// sends IDCANCEL to a dialog without a Cancel button too, with a null lParam.
void press(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

int enter_target(HWND dialog) {
    HWND focus = GetFocus();
    if (within(dialog, focus) && focus != dialog && is_button(focus)) {
        return GetDlgCtrlID(focus);
    }
    LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(static_cast<std::uintptr_t>(def)) == DC_HASDEFID) {
        return LOWORD(static_cast<std::uintptr_t>(def));
    }
    return IDOK;
}

// The control whose label has the mnemonic: a button is pressed (a check box or radio button
// clicked); a static text's mnemonic focuses the next control that takes the focus.
bool press_mnemonic(HWND dialog, unsigned char typed) {
    char wanted = static_cast<char>(std::tolower(typed));
    std::vector<HWND> children = children_in_order(dialog);
    for (std::size_t i = 0; i < children.size(); ++i) {
        HWND c = children[i];
        if (!(GetWindowLong(c, GWL_STYLE) & WS_VISIBLE)) {
            continue;
        }
        LRESULT code = SendMessage(c, WM_GETDLGCODE, 0, 0);
        bool is_label = (code & DLGC_STATIC) != 0;
        if (!is_label && !(code & DLGC_BUTTON)) {
            continue;
        }
        char mnemonic = 0;
        shown_label(text_of(c), &mnemonic);
        if (mnemonic == 0 || mnemonic != wanted) {
            continue;
        }
        if (is_label) {
            for (std::size_t j = i + 1; j < children.size(); ++j) {
                if (takes_focus(children[j])) {
                    focus_control(dialog, children[j]);
                    return true;
                }
            }
            continue;
        }
        if (!IsWindowEnabled(c)) {
            continue;
        }
        focus_control(dialog, c);
        if (is_button(c)) {
            press(dialog, GetDlgCtrlID(c));
        } else {
            SendMessage(c, BM_CLICK, 0, 0);
        }
        return true;
    }
    return false;
}

void lay_out_again(HWND dialog);

LRESULT default_dialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogRecord *record = dialog_of(dialog);
    switch (message) {
    case WM_PAINT:
        paint_dialog(dialog);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_CLOSE:
        press(dialog, IDCANCEL);
        return 0;
    case WM_DISPLAYCHANGE:
        lay_out_again(dialog);
        return 0;
    case WM_COMMAND:
        if (record != nullptr && record->procedure == nullptr &&
            (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
            EndDialog(dialog, LOWORD(wParam));
        }
        return 0;
    case DM_GETDEFID:
        if (record != nullptr && record->default_id >= 0) {
            return static_cast<LRESULT>(MAKELONG(record->default_id, DC_HASDEFID));
        }
        return 0;
    case DM_SETDEFID:
        if (record != nullptr) {
            record->default_id = static_cast<int>(wParam);
            follow_focus(dialog);
        }
        return TRUE;
    default:
        return DefWindowProc(dialog, message, wParam, lParam);
    }
}

LRESULT dialog_procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogRecord *record = dialog_of(dialog);
    if (message == WM_NCDESTROY) {
        // The record goes whatever the dialog's procedure answers.
        if (record != nullptr && record->procedure != nullptr) {
            record->procedure(dialog, message, wParam, lParam);
        }
        dialog_state().dialogs.erase(dialog);
        return 0;
    }
    if (record != nullptr && record->procedure != nullptr) {
        SetWindowLong(dialog, DWL_MSGRESULT, 0);
        if (record->procedure(dialog, message, wParam, lParam)) {
            if (message == WM_INITDIALOG) {
                return TRUE;
            }
            return GetWindowLong(dialog, DWL_MSGRESULT);
        }
        if (message == WM_INITDIALOG) {
            return FALSE;
        }
    }
    return default_dialog(dialog, message, wParam, lParam);
}

// Measured on a screen device context as GetDC hands it out, not with a template's font. Both
// results are at least 1, since MessageBox divides by them.
void base_units(int *across, int *down) {
    HDC dc = GetDC(nullptr);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    ReleaseDC(nullptr, dc);
    *across = std::max(tm.tmAveCharWidth, 1);
    *down = std::max(tm.tmHeight, 1);
}

// Turns dialog units, quarters of a character's width and eighths of its height, into pixels or
// cells. Multiplying comes first: 4 units at width 1 give 4 * 1 / 4 = 1, where 1 / 4 * 4 would
// give 0.
RECT map_units(RECT r) {
    int across = 1;
    int down = 1;
    base_units(&across, &down);
    return RECT{r.left * across / 4, r.top * down / 8, r.right * across / 4, r.bottom * down / 8};
}

// The outer size of a pop-up with the given client size: the window system's frame around it.
SIZE framed_size(int client_width, int client_height, DWORD style) {
    bool cells = desktop_has_character_cells();
    int border = cells ? 1 : GetSystemMetrics(SM_CXDLGFRAME);
    int caption = cells ? 0 : GetSystemMetrics(SM_CYCAPTION);
    (void)style;
    return SIZE{client_width + 2 * border, client_height + 2 * border + caption};
}

// A stretch of a template along one axis (dialog units) whose cells should hold need cells: a
// text's (cut when nothing else fits) or, firm, an edge's or a control's own cell.
struct Span {
    int from;
    int to;
    int need;
    bool firm = false;
};

// One axis of a template laid out in cells. Every template edge becomes a cell position; the
// stretches between neighbouring edges are scaled alike (a quarter of a cell across, an eighth
// down, a dialog unit), then grown where a control's text needs more, and, when the whole is
// bigger than the room, the stretches that no text holds to its size shrink first; when even
// that is too big the texts are cut alike, never the edges. So the template's proportions stay
// wherever the texts and the room allow.
class AxisLayout {
public:
    AxisLayout(int length, int units_per_cell, const std::vector<Span> &spans, int room);
    int at(int units) const;  // the cell position of a template edge
    int cells() const { return cells_.back(); }

private:
    struct Need {
        std::size_t first;  // stretches first .. last - 1
        std::size_t last;
        double cells;
        bool firm;
    };
    // The stretches' sizes in cells with the texts' needs taken at share of their cells.
    std::vector<double> sizes(double share, int room) const;

    int units_per_cell_;
    std::vector<int> edges_;  // the template's edges, sorted, 0 and the length included
    std::vector<Need> needs_;
    std::vector<int> cells_;  // where each edge lies, in cells
};

std::vector<double> AxisLayout::sizes(double share, int room) const {
    std::size_t n = edges_.size() - 1;
    std::vector<double> size(n);
    for (std::size_t i = 0; i < n; ++i) {
        size[i] = static_cast<double>(edges_[i + 1] - edges_[i]) / units_per_cell_;
    }
    auto wanted = [share](const Need &d) { return d.firm ? d.cells : std::floor(d.cells * share); };
    auto held = [&size](const Need &d) {
        double have = 0;
        for (std::size_t i = d.first; i < d.last; ++i) {
            have += size[i];
        }
        return have;
    };
    auto grow = [&] {
        for (const Need &d : needs_) {
            double have = held(d);
            double units = edges_[d.last] - edges_[d.first];
            if (have + 1e-9 >= wanted(d) || units <= 0) {
                continue;
            }
            for (std::size_t i = d.first; i < d.last; ++i) {
                size[i] += (wanted(d) - have) * (edges_[i + 1] - edges_[i]) / units;
            }
        }
    };
    auto total = [&size] {
        double sum = 0;
        for (double v : size) {
            sum += v;
        }
        return sum;
    };
    grow();
    for (int round = 0; round < 8 && total() > room + 1e-9; ++round) {
        std::vector<bool> kept(n, false);
        for (const Need &d : needs_) {
            if (held(d) <= wanted(d) + 1e-9) {
                for (std::size_t i = d.first; i < d.last; ++i) {
                    kept[i] = true;
                }
            }
        }
        double fixed = 0;
        double loose = 0;
        for (std::size_t i = 0; i < n; ++i) {
            (kept[i] ? fixed : loose) += size[i];
        }
        if (loose <= 1e-9 || fixed >= room) {
            break;
        }
        double factor = (room - fixed) / loose;
        for (std::size_t i = 0; i < n; ++i) {
            if (!kept[i]) {
                size[i] *= factor;
            }
        }
        grow();
    }
    return size;
}

AxisLayout::AxisLayout(int length, int units_per_cell, const std::vector<Span> &spans, int room)
    : units_per_cell_(units_per_cell) {
    length = std::max(length, 0);
    edges_ = {0, length};
    for (const Span &s : spans) {
        edges_.push_back(std::clamp(s.from, 0, length));
        edges_.push_back(std::clamp(s.to, 0, length));
    }
    std::sort(edges_.begin(), edges_.end());
    edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());
    std::size_t n = edges_.size() - 1;
    auto index_of = [this](int units) {
        return static_cast<std::size_t>(std::lower_bound(edges_.begin(), edges_.end(), units) -
                                        edges_.begin());
    };
    for (const Span &s : spans) {
        std::size_t first = index_of(std::clamp(s.from, 0, length));
        std::size_t last = index_of(std::clamp(s.to, 0, length));
        if (s.need > 0 && first < last) {
            needs_.push_back(Need{first, last, static_cast<double>(s.need), s.firm});
        }
    }
    auto fits = [room](const std::vector<double> &size) {
        double sum = 0;
        for (double v : size) {
            sum += v;
        }
        return sum <= room + 1e-9;
    };
    std::vector<double> size = sizes(1.0, room);
    if (!fits(size)) {
        // The largest share of their cells that the texts can all have.
        double low = 0;
        double high = 1;
        for (int step = 0; step < 16; ++step) {
            double middle = (low + high) / 2;
            (fits(sizes(middle, room)) ? low : high) = middle;
        }
        size = sizes(low, room);
    }
    double sum = 0;
    for (double v : size) {
        sum += v;
    }
    if (sum > room && sum > 0) {
        for (double &v : size) {
            v *= room / sum;
        }
    }
    cells_.assign(n + 1, 0);
    double position = 0;
    for (std::size_t i = 0; i < n; ++i) {
        position += size[i];
        cells_[i + 1] = static_cast<int>(std::floor(position + 1e-6));
    }
    // Rounding down may take a cell from a firm need or a whole text; it gets it back while there
    // is room.
    for (const Need &d : needs_) {
        int short_by =
            static_cast<int>(std::ceil(d.cells - 1e-6)) - (cells_[d.last] - cells_[d.first]);
        int add = std::min(short_by, std::max(room, cells_.back()) - cells_.back());
        if (add > 0) {
            for (std::size_t j = d.last; j <= n; ++j) {
                cells_[j] += add;
            }
        }
    }
}

int AxisLayout::at(int units) const {
    auto it = std::lower_bound(edges_.begin(), edges_.end(), units);
    if (it == edges_.end()) {
        return cells_.back();
    }
    return cells_[static_cast<std::size_t>(it - edges_.begin())];
}

bool is_combo_item(const DialogItemTemplate &item) {
    return lower_equal(item.class_name, "combobox");
}

bool is_frame_item(const DialogItemTemplate &item) {
    return lower_equal(item.class_name, "button")
               ? (item.style & BS_TYPEMASK) == BS_GROUPBOX
               : lower_equal(item.class_name, "static") && is_frame_style(item.style);
}

// The widest line of the text the item shows, and its number of lines.
void shown_text_size(const DialogItemTemplate &item, int *widest, int *lines) {
    bool label = !(lower_equal(item.class_name, "static") && (item.style & SS_NOPREFIX));
    std::string text = label ? shown_label(item.text, nullptr) : item.text;
    *widest = 0;
    *lines = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        *widest = std::max(*widest, static_cast<int>(end - start));
        ++*lines;
        start = end + 1;
    }
}

// What each item needs on a character desktop: its text's cells across (a check box's mark, a
// button's brackets and a frame's corners besides) and a row for each line; a frame and a group
// box a cell for each of its edges.
void item_spans(const DialogItemTemplate &item, std::vector<Span> &across,
                std::vector<Span> &down) {
    int right = item.x + item.width;
    int bottom = item.y + item.height;
    int widest = 0;
    int lines = 0;
    shown_text_size(item, &widest, &lines);
    bool button = lower_equal(item.class_name, "button");
    DWORD type = item.style & BS_TYPEMASK;
    if (is_frame_item(item)) {
        if (item.width >= 8) {
            across.push_back(Span{item.x, item.x + 4, 1, true});
            across.push_back(Span{right - 4, right, 1, true});
        }
        if (item.height >= 16) {
            down.push_back(Span{item.y, item.y + 8, 1, true});
            down.push_back(Span{bottom - 8, bottom, 1, true});
        }
        if (button && widest > 0) {
            across.push_back(Span{item.x, right, widest + 4});
        }
        return;
    }
    if (lower_equal(item.class_name, "static") && (item.style & SS_TYPEMASK) == SS_ICON) {
        return;
    }
    int need = widest;
    if (button) {
        need += is_check_style(item.style) ? 4 : 2;
    }
    if (lower_equal(item.class_name, "edit") || lower_equal(item.class_name, "listbox")) {
        need = 1;
    }
    if (is_combo_item(item)) {
        need = 2;
    }
    across.push_back(Span{item.x, right, need});
    across.push_back(Span{item.x, right, 1, true});
    // A combo box's template height is the room of its list: it keeps one row of its own.
    int rows_needed = lower_equal(item.class_name, "static") ? lines : 1;
    int row_end = is_combo_item(item) ? item.y + 8 : bottom;
    down.push_back(Span{item.y, row_end, rows_needed});
    down.push_back(Span{item.y, row_end, 1, true});
    (void)type;
}

struct Layout {
    SIZE client;              // desktop units
    std::vector<RECT> items;  // in the template's order, the dialog's client coordinates
};

// A template made for a character desktop gives a push button or a field one line of text; in
// pixels it needs room for its edges too: it grows about its middle to the height it needs,
// as far as the dialog's client area allows.
RECT with_room_for_its_look(const DialogItemTemplate &item, RECT r, const RECT &client) {
    bool push_button =
        lower_equal(item.class_name, "button") && (item.style & BS_TYPEMASK) <= BS_DEFPUSHBUTTON;
    bool field = lower_equal(item.class_name, "edit");
    if (!push_button && !field) {
        return r;
    }
    RECT needed = map_units(RECT{0, 0, 0, push_button ? 14 : 12});
    int grow = needed.bottom - (r.bottom - r.top);
    if (grow <= 0) {
        return r;
    }
    r.top = std::max(r.top - grow / 2, client.top);
    r.bottom = std::min<int>(r.top + needed.bottom, client.bottom);
    return r;
}

// Where the dialog's controls go on the desktop as it now is.
Layout layout_of(const DialogTemplate &t) {
    Layout result;
    int across = 1;
    int down = 1;
    base_units(&across, &down);
    if (!desktop_has_character_cells()) {
        RECT client = map_units(RECT{0, 0, t.width, t.height});
        result.client = SIZE{client.right, client.bottom};
        for (const DialogItemTemplate &item : t.items) {
            RECT r = map_units(RECT{item.x, item.y, item.x + item.width, item.y + item.height});
            result.items.push_back(with_room_for_its_look(item, r, client));
        }
        return result;
    }
    std::vector<Span> spans_across;
    std::vector<Span> spans_down;
    // The caption sits in the top edge between two corners and a blank each side.
    if (!t.caption.empty()) {
        spans_across.push_back(Span{0, t.width, static_cast<int>(t.caption.size()) + 4});
    }
    for (const DialogItemTemplate &item : t.items) {
        item_spans(item, spans_across, spans_down);
    }
    SIZE frame = framed_size(0, 0, 0);
    int room_across = std::max(GetSystemMetrics(SM_CXSCREEN) / across - frame.cx, 1);
    int room_down = std::max(GetSystemMetrics(SM_CYSCREEN) / down - frame.cy, 1);
    AxisLayout x(t.width, 4, spans_across, room_across);
    AxisLayout y(t.height, 8, spans_down, room_down);
    result.client = SIZE{x.cells() * across, y.cells() * down};
    for (const DialogItemTemplate &item : t.items) {
        RECT r{x.at(item.x) * across, y.at(item.y) * down, x.at(item.x + item.width) * across,
               y.at(item.y + item.height) * down};
        if (is_combo_item(item)) {
            r.bottom = std::max(r.bottom, r.top + down);
        }
        result.items.push_back(r);
    }
    return result;
}

// The dialog's place: centred on the desktop (or where the template says, from the owner's
// client corner), moved in so that all of it shows when it fits.
POINT dialog_corner(const DialogTemplate &t, HWND owner, SIZE outer) {
    int desk_width = GetSystemMetrics(SM_CXSCREEN);
    int desk_height = GetSystemMetrics(SM_CYSCREEN);
    int x = (desk_width - outer.cx) / 2;
    int y = (desk_height - outer.cy) / 2;
    if (!(t.style & DS_CENTER) && owner != nullptr && IsWindow(owner)) {
        POINT corner = {0, 0};
        ClientToScreen(owner, &corner);
        RECT at = map_units(RECT{t.x, t.y, 0, 0});
        x = corner.x + at.left;
        y = corner.y + at.top;
    }
    x = std::clamp(x, 0, std::max(desk_width - outer.cx, 0));
    y = std::clamp(y, 0, std::max(desk_height - outer.cy, 0));
    return POINT{x, y};
}

// Lays the dialog out again for the desktop as it now is (after the desktop changed size).
void lay_out_again(HWND dialog) {
    DialogRecord *record = dialog_of(dialog);
    if (record == nullptr) {
        return;
    }
    const DialogTemplate &t = record->layout;
    Layout layout = layout_of(t);
    SIZE outer = framed_size(layout.client.cx, layout.client.cy, 0);
    POINT corner = dialog_corner(t, record->owner, outer);
    MoveWindow(dialog, corner.x, corner.y, outer.cx, outer.cy, TRUE);
    std::vector<HWND> windows = record->item_windows;
    for (std::size_t i = 0; i < windows.size() && i < layout.items.size(); ++i) {
        HWND control = windows[i];
        if (control == nullptr || !IsWindow(control)) {
            continue;
        }
        RECT r = layout.items[i];
        if (is_combo_item(t.items[i])) {
            // A combo box keeps its one row; its list is placed when it drops.
            SendMessage(control, CB_SHOWDROPDOWN, FALSE, 0);
            RECT now;
            GetWindowRect(control, &now);
            r.bottom = r.top + (now.bottom - now.top);
        }
        MoveWindow(control, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
    InvalidateRect(dialog, nullptr, TRUE);
}

HWND make_dialog(const DialogTemplate &t, HWND owner, DLGPROC procedure) {
    dialogs_register_classes();
    Layout layout = layout_of(t);
    DWORD style = WS_POPUP | WS_CAPTION | WS_BORDER;
    SIZE outer = framed_size(layout.client.cx, layout.client.cy, style);
    POINT corner = dialog_corner(t, owner, outer);
    HWND dialog = CreateWindow(DIALOG_CLASS, t.caption.c_str(), style, corner.x, corner.y, outer.cx,
                               outer.cy, nullptr, nullptr, nullptr, nullptr);
    if (dialog == nullptr) {
        return nullptr;
    }
    DialogRecord &record = dialog_state().dialogs[dialog];
    record.procedure = procedure;
    record.layout = t;
    record.owner = owner;
    record.item_windows.assign(t.items.size(), nullptr);
    // Frames and group boxes go in first, so that they lie under the controls they hold; the
    // others keep their order, which is the Tab order.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < t.items.size(); ++i) {
        if (is_frame_item(t.items[i])) {
            order.push_back(i);
        }
    }
    for (std::size_t i = 0; i < t.items.size(); ++i) {
        if (!is_frame_item(t.items[i])) {
            order.push_back(i);
        }
    }
    for (std::size_t index : order) {
        const DialogItemTemplate &item = t.items[index];
        RECT r = layout.items[index];
        HWND control = CreateWindow(
            item.class_name.c_str(), item.text.c_str(), WS_CHILD | WS_VISIBLE | item.style, r.left,
            r.top, r.right - r.left, r.bottom - r.top, dialog,
            reinterpret_cast<HMENU>(static_cast<std::intptr_t>(item.id)), nullptr, nullptr);
        if (control == nullptr) {
            DestroyWindow(dialog);
            return nullptr;
        }
        if (DialogRecord *again = dialog_of(dialog)) {
            again->item_windows[index] = control;
            if (lower_equal(item.class_name, "button") &&
                (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                again->default_id = item.id;
            }
        }
    }
    return dialog;
}

}  // namespace

// Forgets the templates and all records but destroys no window. A modal loop still running finds
// its record gone and ends with IDCANCEL.
void dialogs_reset() {
    dialog_state() = DialogState{};
    controls_reset();
}

void dialogs_register_classes() {
    struct Builtin {
        const char *name;
        WNDPROC procedure;
        UINT style;
    };
    // Edit fields and list boxes act on double-clicks (a word, an item chosen).
    const Builtin builtins[] = {
        {"STATIC", static_procedure, 0},      {"BUTTON", button_procedure, 0},
        {"EDIT", edit_procedure, CS_DBLCLKS}, {"LISTBOX", list_box_procedure, CS_DBLCLKS},
        {"COMBOBOX", combo_box_procedure, 0}, {DIALOG_CLASS, dialog_procedure, 0}};
    for (const Builtin &b : builtins) {
        WNDCLASS existing;
        if (GetClassInfo(nullptr, b.name, &existing)) {
            continue;
        }
        WNDCLASS wc{};
        wc.lpfnWndProc = b.procedure;
        wc.lpszClassName = b.name;
        wc.style = b.style;
        wc.hCursor = LoadCursor(nullptr, std::strcmp(b.name, "EDIT") == 0 ? IDC_IBEAM : IDC_ARROW);
        RegisterClass(&wc);
    }
}

// A template registered earlier under the same name is replaced.
void register_dialog_template(const std::string &name, const DialogTemplate &dialog_template) {
    dialog_state().templates[name] = dialog_template;
}

int DialogBox(HINSTANCE instance, const char *template_name, HWND owner, DLGPROC procedure) {
    return DialogBoxParam(instance, template_name, owner, procedure, 0);
}

int DialogBoxParam(HINSTANCE instance, const char *template_name, HWND owner, DLGPROC procedure,
                   LPARAM init_param) {
    auto &templates = dialog_state().templates;
    auto it = templates.find(template_name != nullptr ? template_name : "");
    if (it == templates.end()) {
        return -1;
    }
    DialogTemplate copy = it->second;
    return DialogBoxIndirectParam(instance, copy, owner, procedure, init_param);
}

int DialogBoxIndirectParam(HINSTANCE, const DialogTemplate &dialog_template, HWND owner,
                           DLGPROC procedure, LPARAM init_param) {
    HWND previous_focus = GetFocus();
    HWND owner_top = owner;
    while (owner_top != nullptr && GetParent(owner_top) != nullptr) {
        owner_top = GetParent(owner_top);
    }
    if (owner_top != nullptr && !IsWindow(owner_top)) {
        owner_top = nullptr;
    }
    HWND dialog = make_dialog(dialog_template, owner_top, procedure);
    if (dialog == nullptr) {
        return -1;
    }
    std::vector<HWND> stops = tab_stops(dialog);
    HWND first = stops.empty() ? nullptr : stops.front();
    LRESULT wants_focus =
        SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), init_param);
    if (IsWindow(dialog) && (wants_focus || !within(dialog, GetFocus()))) {
        focus_control(dialog, first != nullptr ? first : dialog);
    }
    bool owner_was_enabled = owner_top != nullptr && IsWindowEnabled(owner_top);
    if (owner_was_enabled) {
        EnableWindow(owner_top, FALSE);
    }
    if (IsWindow(dialog)) {
        ShowWindow(dialog, SW_SHOW);
    }
    int result = IDCANCEL;
    MSG message;
    while (IsWindow(dialog)) {
        DialogRecord *record = dialog_of(dialog);
        if (record == nullptr) {
            break;
        }
        if (record->ended) {
            result = record->result;
            break;
        }
        if (!GetMessage(&message, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (!IsDialogMessage(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }
    if (owner_was_enabled && IsWindow(owner_top)) {
        EnableWindow(owner_top, TRUE);
    }
    if (IsWindow(dialog)) {
        DestroyWindow(dialog);
    }
    if (IsWindow(previous_focus)) {
        SetFocus(previous_focus);
    } else if (owner != nullptr && IsWindow(owner)) {
        SetFocus(owner);
    }
    return result;
}

BOOL EndDialog(HWND dialog, int result) {
    DialogRecord *record = dialog_of(dialog);
    if (record == nullptr) {
        return FALSE;
    }
    record->ended = true;
    record->result = result;
    return TRUE;
}

// Width and height are in dialog units. DS_CENTER makes make_dialog pass over the position, and
// the caller adds the items.
DialogTemplate modal_dialog_template(const char *caption, int width, int height) {
    DialogTemplate t{};
    t.caption = caption;
    t.width = width;
    t.height = height;
    t.style = DS_MODALFRAME | DS_CENTER;
    t.font_face = "MS Sans Serif";
    t.font_points = 8;
    return t;
}

namespace {

// Enter or Escape while a combo box's list is open: Escape only closes the list, Enter takes the
// item it shows and goes on to the default button. False when no list is open.
bool close_dropped_list(HWND dialog, WPARAM key) {
    if (key != VK_RETURN && key != VK_ESCAPE) {
        return false;
    }
    HWND combo = dropped_combo(dialog);
    if (combo == nullptr) {
        return false;
    }
    SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
    if (key == VK_RETURN) {
        press(dialog, enter_target(dialog));
    }
    return true;
}

// The dialog's keys, where the control (its dialog code) does not want them: Tab and Shift+Tab
// between the controls, the arrows in a group, Enter and Escape; the rest goes to the control.
BOOL dialog_key_down(HWND dialog, MSG *message, LRESULT code) {
    if (close_dropped_list(dialog, message->wParam)) {
        return TRUE;
    }
    if (code & DLGC_WANTALLKEYS) {
        return FALSE;
    }
    switch (message->wParam) {
    case VK_TAB:
        if (code & DLGC_WANTTAB) {
            return FALSE;
        }
        move_focus(dialog, GetKeyState(VK_SHIFT) < 0);
        return TRUE;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        if (code & DLGC_WANTARROWS) {
            return FALSE;
        }
        move_in_group(dialog, message->wParam == VK_LEFT || message->wParam == VK_UP);
        return TRUE;
    case VK_RETURN:
        press(dialog, enter_target(dialog));
        return TRUE;
    case VK_ESCAPE:
        press(dialog, IDCANCEL);
        return TRUE;
    default:
        TranslateMessage(message);
        DispatchMessage(message);
        return TRUE;
    }
}

// A typed character the control does not want: Space clicks a button, a letter presses the
// control whose mnemonic it is.
BOOL dialog_char(HWND dialog, MSG *message, LRESULT code) {
    if (message->wParam == 13 || message->wParam == 27 || message->wParam == 9) {
        return TRUE;
    }
    if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) {
        return FALSE;
    }
    if (message->wParam == ' ' && (code & DLGC_BUTTON)) {
        // Space clicks the focused button: a check box or radio button changes its mark.
        SendMessage(message->hwnd, BM_CLICK, 0, 0);
        return TRUE;
    }
    if (!press_mnemonic(dialog, static_cast<unsigned char>(message->wParam))) {
        DispatchMessage(message);
    }
    return TRUE;
}

// Alt+Down and Alt+Up open and close a combo box's list.
BOOL dialog_sys_key_down(HWND dialog, const MSG *message) {
    if ((message->wParam == VK_DOWN || message->wParam == VK_UP) &&
        GetWindowProc(focused_child(dialog)) == combo_box_procedure) {
        SendMessage(focused_child(dialog), WM_KEYDOWN, message->wParam, 0);
        return TRUE;
    }
    return FALSE;
}

BOOL dialog_sys_char(HWND dialog, const MSG *message) {
    if (!press_mnemonic(dialog, static_cast<unsigned char>(message->wParam))) {
        MessageBeep(0);
    }
    return TRUE;
}

}  // namespace

BOOL IsDialogMessage(HWND dialog, MSG *message) {
    if (message == nullptr || dialog_of(dialog) == nullptr || !within(dialog, message->hwnd)) {
        return FALSE;
    }
    LRESULT code = SendMessage(message->hwnd, WM_GETDLGCODE, message->wParam,
                               reinterpret_cast<LPARAM>(message));
    switch (message->message) {
    case WM_KEYDOWN:
        return dialog_key_down(dialog, message, code);
    case WM_CHAR:
        return dialog_char(dialog, message, code);
    case WM_SYSKEYDOWN:
        return dialog_sys_key_down(dialog, message);
    case WM_SYSCHAR:
        return dialog_sys_char(dialog, message);
    default:
        return FALSE;
    }
}

HWND GetDlgItem(HWND dialog, int id) {
    for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(c) == id) {
            return c;
        }
    }
    return nullptr;
}

BOOL SetDlgItemText(HWND dialog, int id, const char *text) {
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr ? SetWindowText(control, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, char *buffer, int room) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) {
        if (buffer != nullptr && room > 0) {
            buffer[0] = '\0';
        }
        return 0;
    }
    return static_cast<UINT>(GetWindowText(control, buffer, room));
}

// A result of 0 may mean that there is no such control or be the control's own answer.
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr ? SendMessage(control, message, wParam, lParam) : 0;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> stops = tab_stops(dialog);
    if (stops.empty()) {
        return nullptr;
    }
    auto it = std::find(stops.begin(), stops.end(), control);
    if (it == stops.end()) {
        return stops.front();
    }
    std::size_t at = static_cast<std::size_t>(it - stops.begin());
    return stops[previous ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size()];
}

BOOL MapDialogRect(HWND, RECT *rect) {
    if (rect == nullptr) {
        return FALSE;
    }
    *rect = map_units(*rect);
    return TRUE;
}

LONG GetDialogBaseUnits() {
    int across = 1;
    int down = 1;
    base_units(&across, &down);
    // The width is in the low word and the height in the high word.
    return MAKELONG(across, down);
}

// --- the message box ------------------------------------------------------------------------

namespace {

// The id serves both as the control's id and as the answer MessageBox returns.
struct BoxButton {
    int id;
    const char *label;
};

// The order is the one shown from left to right, and the one by which the type's default button is
// counted. A type not listed gets a single OK.
std::vector<BoxButton> box_buttons(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    default:
        return {{IDOK, "OK"}};
    }
}

// The answer Escape (and a closed box) gives.
int escape_answer(UINT type) {
    bool cancel = false;
    bool no = false;
    for (const BoxButton &b : box_buttons(type)) {
        cancel = cancel || b.id == IDCANCEL;
        no = no || b.id == IDNO;
    }
    // Cancel goes before No: Yes/No/Cancel gives IDCANCEL, Yes/No gives IDNO and a lone OK gives
    // IDOK.
    return cancel ? IDCANCEL : no ? IDNO : IDOK;
}

// Splits text at newlines and wraps lines longer than width cells at blanks (or hard).
std::vector<std::string> wrap_text(const std::string &text, int width) {
    return wrap_text_lines(text, width,
                           [](const std::string &line) { return text_cell_count(line); });
}

BOOL message_box_procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    UINT type = static_cast<UINT>(GetWindowLong(dialog, DWL_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLong(dialog, DWL_USER, static_cast<LONG>(lParam));
        type = static_cast<UINT>(lParam);
        std::vector<BoxButton> buttons = box_buttons(type);
        std::size_t chosen = ((type & MB_DEFMASK) >> 8);
        if (chosen >= buttons.size()) {
            chosen = 0;
        }
        focus_control(dialog, GetDlgItem(dialog, buttons[chosen].id));
        return FALSE;
    }
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        for (const BoxButton &b : box_buttons(type)) {
            if (b.id == id) {
                EndDialog(dialog, id);
                return TRUE;
            }
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, escape_answer(type));
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// A message box on a pixel desktop: its icon, the text in the system font, buttons of the usual
// size.
int pixel_message_box(HWND owner, const std::string &body, const std::string &title, UINT type) {
    std::vector<MessageBoxButton> buttons;
    for (const BoxButton &b : box_buttons(type)) {
        buttons.push_back(MessageBoxButton{b.id, b.label});
    }
    DialogTemplate t = pixel_message_box_template(body, title, type, buttons);
    int result = DialogBoxIndirectParam(nullptr, t, IsWindow(owner) ? owner : nullptr,
                                        message_box_procedure, static_cast<LPARAM>(type));
    return result < 0 || result == IDCANCEL ? escape_answer(type) : result;
}

}  // namespace

int MessageBox(HWND owner, const char *text, const char *caption, UINT type) {
    std::string body = text != nullptr ? text : "";
    std::string title = caption != nullptr ? caption : "Error";
    if (!desktop_has_character_cells()) {
        return pixel_message_box(owner, body, title, type);
    }
    int desk_width = GetSystemMetrics(SM_CXSCREEN);
    int across = 1;
    int down = 1;
    base_units(&across, &down);
    int columns = std::max(desk_width / across, 12);
    // In cells: one blank column each side inside the frame, the frame's own two columns.
    int widest_text = std::max(columns - 4, 8);
    std::vector<std::string> lines = wrap_text(body, widest_text);
    std::vector<BoxButton> buttons = box_buttons(type);
    int buttons_width = 0;
    std::vector<int> widths;
    for (const BoxButton &b : buttons) {
        int w = std::max(static_cast<int>(shown_label(b.label, nullptr).size()) + 4, 8);
        widths.push_back(w);
        buttons_width += w;
    }
    buttons_width += 2 * (static_cast<int>(buttons.size()) - 1);
    int inner = buttons_width;
    for (const std::string &line : lines) {
        inner = std::max(inner, static_cast<int>(line.size()));
    }
    inner = std::max(inner, static_cast<int>(title.size()) + 2);
    inner = std::min(inner, widest_text);
    int text_rows = static_cast<int>(lines.size());
    int desk_rows = GetSystemMetrics(SM_CYSCREEN) / down;
    text_rows = std::clamp(text_rows, 1, std::max(desk_rows - 5, 1));
    std::string shown_text;
    for (int i = 0; i < text_rows; ++i) {
        shown_text += (i > 0 ? "\n" : "") + lines[static_cast<std::size_t>(i)];
    }

    DialogTemplate t;
    t.caption = title;
    t.style = DS_MODALFRAME | DS_CENTER;
    t.width = (inner + 2) * 4;
    t.height = (text_rows + 3) * 8;
    t.items.push_back(DialogItemTemplate{"STATIC", shown_text, -1, 4, 8, inner * 4, text_rows * 8,
                                         SS_LEFT | SS_NOPREFIX});
    int x = 1 + (inner - buttons_width) / 2;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        t.items.push_back(DialogItemTemplate{"BUTTON", buttons[i].label, buttons[i].id, x * 4,
                                             (text_rows + 2) * 8, widths[i] * 4, 8,
                                             WS_TABSTOP | BS_PUSHBUTTON});
        x += widths[i] + 2;
    }
    int result = DialogBoxIndirectParam(nullptr, t, IsWindow(owner) ? owner : nullptr,
                                        message_box_procedure, static_cast<LPARAM>(type));
    if (result < 0) {
        return escape_answer(type);
    }
    // A quit message or a closed desktop ended the box: answer as Escape does.
    if (result == IDCANCEL) {
        return escape_answer(type);
    }
    return result;
}

}  // namespace quill
