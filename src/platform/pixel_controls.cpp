/*
 * Paints dialog controls in a raised and sunken style: buttons, static text, edit fields, lists
 * and combo boxes. Each paint function builds a PixelPainter, which opens the paint cycle and
 * selects the control's font, and then draws from back to front with the look_ helpers. Text,
 * selection and focus come from the arguments or from the window itself; nothing is kept here
 * between calls. The edit field's scroll offset is the one value handed back, and mouse positions
 * are turned into text offsets with that same offset, margin and font.
 */
#include "platform/pixel_controls.h"

#include <algorithm>

#include "platform/cell_text.h"
#include "platform/control_state.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/look3d.h"
#include "platform/pixel_dialogs.h"
#include "platform/windows.h"

namespace quill {

namespace {

using controls::static_line_x;
using controls::style_of;
using controls::text_lines;
using controls::text_of;

constexpr int EDIT_MARGIN = 2;  // between a field's edge and its text
constexpr int CHECK_GAP = 4;    // between a check box's square and its label
constexpr int COMBO_EDGE = 2;   // the sunken edge round a combo box
constexpr int LIST_MARGIN = 2;  // before the text of a list's row

// BeginPaint and EndPaint round the drawing of one control, with its font selected.
class PixelPainter {
public:
    // A control that answers WM_GETFONT with null keeps the font the DC came with.
    explicit PixelPainter(HWND window) : window_(window) {
        dc_ = BeginPaint(window, &paint_);
        if (HFONT font = reinterpret_cast<HFONT>(SendMessage(window, WM_GETFONT, 0, 0))) {
            SelectObject(dc_, font);
        }
        GetClientRect(window, &client_);
    }
    ~PixelPainter() {
        // The control's font is taken out of the DC before EndPaint gives the DC back, so the DC
        // no longer holds a font that others may delete.
        SelectObject(dc_, GetStockObject(SYSTEM_FONT));
        EndPaint(window_, &paint_);
    }
    PixelPainter(const PixelPainter &) = delete;
    PixelPainter &operator=(const PixelPainter &) = delete;

    HDC dc() const { return dc_; }
    const RECT &client() const { return client_; }
    // Asks the DC each time, so it follows whatever font is selected at that moment.
    int text_height() const {
        TEXTMETRIC tm{};
        GetTextMetrics(dc_, &tm);
        return tm.tmHeight;
    }

private:
    HWND window_;
    HDC dc_;
    PAINTSTRUCT paint_;
    RECT client_;
};

// Measures the bytes from up to, but not including, to. from must not lie beyond the end of text,
// or substr throws.
int width_of(HDC dc, const std::string &text, std::size_t from, std::size_t to) {
    SIZE size{0, 0};
    std::string part = text.substr(from, to - from);
    GetTextExtentPoint(dc, part.c_str(), static_cast<int>(part.size()), &size);
    return size.cx;
}

// The next character's start after byte at (a whole UTF-8 character).
int next_character(const std::string &text, int at) {
    // Bytes of the form 10xxxxxx continue a character and are stepped over: for the two bytes C3
    // A9 at 0 the result is 2. Called at the end of the text it would return one past it, so
    // callers check first.
    int next = at + 1;
    while (next < static_cast<int>(text.size()) &&
           (static_cast<unsigned char>(text[static_cast<std::size_t>(next)]) & 0xC0) == 0x80) {
        ++next;
    }
    return next;
}

// A field's text cut to room pixels, for lists and combo boxes.
std::string fitted(HDC dc, const std::string &text, int room) {
    std::size_t end = text.size();
    // Drops one whole character at a time and measures again. For the bytes 61 C3 A9, end goes
    // from 3 to 2, finds A9 to be a continuation byte and goes on to 1, so the character is never
    // split.
    while (end > 0 && width_of(dc, text, 0, end) > room) {
        --end;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            --end;
        }
    }
    return text.substr(0, end);
}

// Draws an ampersand as it is, without treating it as a shortcut mark, and puts back the DC's text
// colour and background mode.
void draw_plain(HDC dc, int x, int y, const std::string &text, COLORREF ink) {
    int mode = SetBkMode(dc, TRANSPARENT);
    COLORREF old = SetTextColor(dc, ink);
    TextOut(dc, x, y, text.c_str(), static_cast<int>(text.size()));
    SetTextColor(dc, old);
    SetBkMode(dc, mode);
}

// The program's icon: a page of text with a quill across it.
void draw_program_icon(HDC dc, int x, int y) {
    // The parts are fractions of the icon size, so they scale with it. At size 32 with one at 1,
    // the page runs from x + 4 to x + 24 and from y + 1 to y + 31.
    int size = look_icon_size();
    int one = look_pixels(1);
    RECT page{x + size / 8, y + one, x + size * 6 / 8, y + size - one};
    look_fill(dc, page, LOOK_DARK);
    look_fill(dc, RECT{page.left + one, page.top + one, page.right - one, page.bottom - one},
              LOOK_WINDOW);
    for (int line = page.top + 4 * one; line < page.bottom - 3 * one; line += 3 * one) {
        look_hline(dc, page.left + 3 * one, page.right - 3 * one, line, LOOK_SHADOW);
    }
    // A diagonal stroke down to the left, drawn last so that it lies over the page. At size 32 it
    // goes from (30, 1) to (7, 24).
    for (int i = 0; i < size * 3 / 4; ++i) {
        int px = x + size - 2 * one - i;
        int py = y + one + i;
        look_fill(dc, RECT{px, py, px + 2 * one, py + one}, LOOK_HILITE);
    }
}

}  // namespace

void pixel_paint_push_button(HWND button, bool pressed, bool is_default) {
    PixelPainter p(button);
    ButtonLook look;
    look.pressed = pressed;
    // A button with the focus takes the default look even if it is not the dialog's default.
    look.is_default = is_default || GetFocus() == button;
    look.focused = GetFocus() == button;
    look.enabled = IsWindowEnabled(button) != FALSE;
    look_push_button(p.dc(), p.client(), text_of(button), look);
}

void pixel_paint_check_button(HWND button, WPARAM check) {
    PixelPainter p(button);
    HDC dc = p.dc();
    const RECT &client = p.client();
    look_fill(dc, client, LOOK_FACE);
    DWORD type = style_of(button) & BS_TYPEMASK;
    bool enabled = IsWindowEnabled(button) != FALSE;
    std::string label = text_of(button);
    // A group box shares the button class but has neither a state nor a focus mark, so it is
    // finished here.
    if (type == BS_GROUPBOX) {
        look_group_box(dc, client, label, enabled);
        return;
    }
    int box = look_check_size();
    int box_y = (client.bottom - box) / 2;
    if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
        look_radio_button(dc, 0, box_y, check == BST_CHECKED, enabled);
    } else {
        // Types other than the group box and the two radio types end up here. The check value is
        // passed on whole, since a check box also has an undecided state; a radio button is only
        // on or off.
        look_check_box(dc, 0, box_y, static_cast<int>(check), enabled);
    }
    SIZE size = look_label_size(dc, label);
    int x = box + look_pixels(CHECK_GAP);
    int y = (client.bottom - size.cy) / 2;
    if (enabled) {
        look_label(dc, x, y, label, LOOK_DARK);
    } else {
        look_grey_label(dc, x, y, label);
    }
    // The frame goes one step round the label and is held inside the client area on the right and
    // at the bottom, where a long label would push it out.
    if (GetFocus() == button && !label.empty()) {
        int one = look_pixels(1);
        look_focus(dc, RECT{x - one, y - one, std::min<int>(x + size.cx + one, client.right),
                            std::min<int>(y + size.cy + one, client.bottom)});
    }
}

void pixel_paint_static(HWND label) {
    PixelPainter p(label);
    HDC dc = p.dc();
    const RECT &client = p.client();
    look_fill(dc, client, LOOK_FACE);
    DWORD style = style_of(label);
    // The low five bits of a static control's style hold its type; the rest are flags such as
    // SS_NOPREFIX.
    DWORD type = style & 0x1F;
    if (type == SS_ICON) {
        // The control's text names the icon; 0 means it is not a message box icon, and the
        // program's own is drawn.
        if (UINT icon = message_box_icon_of(text_of(label)); icon != 0) {
            look_icon(dc, 0, 0, icon);
        } else {
            draw_program_icon(dc, 0, 0);
        }
        return;
    }
    if (type == SS_ETCHEDFRAME || type == SS_BLACKFRAME) {
        int one = look_pixels(1);
        if (type == SS_BLACKFRAME) {
            look_bevel(dc, client, LOOK_DARK, LOOK_DARK);
            return;
        }
        // Two frames one step apart, dark first and light over it down to the right, read together
        // as an engraved line.
        look_bevel(dc, RECT{client.left, client.top, client.right - one, client.bottom - one},
                   LOOK_SHADOW, LOOK_SHADOW);
        look_bevel(dc, RECT{client.left + one, client.top + one, client.right, client.bottom},
                   LOOK_LIGHT, LOOK_LIGHT);
        return;
    }
    std::string text = text_of(label);
    bool prefix = !(style & SS_NOPREFIX);
    bool enabled = IsWindowEnabled(label) != FALSE;
    int line_height = p.text_height();
    int y = 0;
    for (const std::string &line : text_lines(text)) {
        SIZE size{0, 0};
        // The width has to be measured by the same rule that draws the line, with or without
        // shortcut marks, or centred and right-aligned text would be off.
        if (prefix) {
            size = look_label_size(dc, line);
        } else {
            GetTextExtentPoint(dc, line.c_str(), static_cast<int>(line.size()), &size);
        }
        int x = static_line_x(style, client.right, size.cx);
        if (!prefix) {
            draw_plain(dc, x, y, line, enabled ? LOOK_DARK : LOOK_SHADOW);
        } else if (enabled) {
            look_label(dc, x, y, line, LOOK_DARK);
        } else {
            look_grey_label(dc, x, y, line);
        }
        // An empty line moves y down as well, so blank lines keep their room.
        y += line_height;
    }
}

int pixel_edit_margin() {
    return look_pixels(EDIT_MARGIN);
}

// The offsets count bytes, and caret and anchor should lie on character starts. Both caret and
// *scroll are forced into range before use. *scroll is written back so that the caller can pass it
// to pixel_edit_offset_at.
void pixel_paint_edit(HWND edit, const std::string &text, int caret, int anchor, int *scroll) {
    PixelPainter p(edit);
    HDC dc = p.dc();
    const RECT &client = p.client();
    bool focused = GetFocus() == edit;
    bool enabled = IsWindowEnabled(edit) != FALSE;
    look_fill(dc, client, enabled ? LOOK_WINDOW : LOOK_FACE);
    int margin = pixel_edit_margin();
    int room = std::max(static_cast<int>(client.right) - 2 * margin, 1);
    int length = static_cast<int>(text.size());
    caret = std::clamp(caret, 0, length);
    *scroll = std::clamp(*scroll, 0, caret);
    // Scrolls by whole characters until the caret fits. With room 50 and 8-pixel characters, a
    // caret after 10 of them needs *scroll at 4, which leaves 48 pixels. The >= keeps a pixel for
    // the caret line itself.
    while (*scroll < caret && width_of(dc, text, static_cast<std::size_t>(*scroll),
                                       static_cast<std::size_t>(caret)) >= room) {
        *scroll = next_character(text, *scroll);
    }
    int y = (client.bottom - p.text_height()) / 2;
    std::size_t from = static_cast<std::size_t>(*scroll);
    std::string shown = text.substr(from);
    for (char &c : shown) {
        if (static_cast<unsigned char>(c) < 32) {
            c = '?';
        }
    }
    draw_plain(dc, margin, y, shown, enabled ? LOOK_DARK : LOOK_SHADOW);
    // The selection may run either way, so it is put in order, and its start is moved up to the
    // first byte shown. If caret and anchor are equal, nothing is lit.
    int start = std::max(std::min(caret, anchor), *scroll);
    int end = std::max(caret, anchor);
    if (focused && end > start) {
        int left = margin + width_of(dc, text, from, static_cast<std::size_t>(start));
        int right = margin + width_of(dc, text, from, static_cast<std::size_t>(end));
        look_fill(dc, RECT{left, y, right, y + p.text_height()}, LOOK_HILITE);
        std::string lit =
            text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
        // The selected part is drawn a second time over its highlight, starting at the x measured
        // for it.
        draw_plain(dc, left, y, lit, LOOK_HILITE_TEXT);
    }
    if (focused) {
        int x = margin + width_of(dc, text, from, static_cast<std::size_t>(caret));
        look_vline(dc, x, y, y + p.text_height(), LOOK_DARK);
        // Tells the system where the drawn caret is, so that both stay at the same place.
        SetCaretPos(x, y);
    }
}

// Walks from the first byte shown and stops at the character whose middle lies right of x. With
// margin 2 and 8-pixel characters the first one spans 2 to 10: x 5 gives its start and x 6 the
// place after it. Left of the text the result is scroll, beyond it the text's end.
int pixel_edit_offset_at(HWND edit, const std::string &text, int scroll, int x) {
    HDC dc = GetDC(edit);
    if (HFONT font = reinterpret_cast<HFONT>(SendMessage(edit, WM_GETFONT, 0, 0))) {
        SelectObject(dc, font);
    }
    int at = std::clamp(scroll, 0, static_cast<int>(text.size()));
    int margin = pixel_edit_margin();
    while (at < static_cast<int>(text.size())) {
        int next = next_character(text, at);
        int left = margin + width_of(dc, text, static_cast<std::size_t>(scroll),
                                     static_cast<std::size_t>(at));
        int right = margin + width_of(dc, text, static_cast<std::size_t>(scroll),
                                      static_cast<std::size_t>(next));
        if (x < (left + right) / 2) {
            break;
        }
        at = next;
    }
    // Undoes the font selection before the DC is released.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    ReleaseDC(edit, dc);
    return at;
}

void pixel_paint_list(HWND list, const std::vector<std::string> &items, int top, int selected,
                      bool focused) {
    PixelPainter p(list);
    HDC dc = p.dc();
    const RECT &client = p.client();
    look_fill(dc, client, LOOK_WINDOW);
    // Rows are a line of the system font, as the list measures them for the mouse and keys.
    HDC measure = GetDC(list);
    // A fresh DC has the system font, unlike dc, which holds the list's own. Rows therefore may be
    // taller than the text, and text_y centres it.
    TEXTMETRIC tm{};
    GetTextMetrics(measure, &tm);
    ReleaseDC(list, measure);
    int row = std::max(tm.tmHeight, 1);
    int margin = look_pixels(LIST_MARGIN);
    int text_y = (row - p.text_height()) / 2;
    // A negative top starts at the first item. A row that only begins inside the client area is
    // still drawn: with rows of 16 in a height of 40, the third starts at 32 and is cut off.
    for (int index = std::max(top, 0), y = 0;
         index < static_cast<int>(items.size()) && y < client.bottom; ++index, y += row) {
        const std::string &item = items[static_cast<std::size_t>(index)];
        bool lit = index == selected;
        RECT band{0, y, client.right, y + row};
        // The chosen row is lit while the list has the focus, grey without it.
        if (lit) {
            look_fill(dc, band, focused ? LOOK_HILITE : LOOK_FACE);
        }
        std::string shown = fitted(dc, item, static_cast<int>(client.right) - 2 * margin);
        draw_plain(dc, margin, y + text_y, shown, lit && focused ? LOOK_HILITE_TEXT : LOOK_DARK);
        if (lit && focused) {
            look_focus(dc, band);
        }
    }
}

// Adds the sunken edge and the one-step margin of the highlighted band, above and below. With
// unscaled sizes a row of 16 gives 16 + 4 + 2 = 22, and the band in pixel_paint_combo is then 16
// high again.
int pixel_combo_height(int row_height) {
    return row_height + 2 * look_pixels(COMBO_EDGE) + 2 * look_pixels(1);
}

// What is left of the client area beside the arrow button. The lower limits keep the field at
// least one pixel wide and high: a client 10 wide with edge 2 and button 16 would give -8, and
// gets 3 instead.
RECT pixel_combo_field(HWND combo) {
    RECT client;
    GetClientRect(combo, &client);
    int edge = look_pixels(COMBO_EDGE);
    int button = GetSystemMetrics(SM_CXVSCROLL);
    return RECT{edge, edge, std::max<int>(client.right - edge - button, edge + 1),
                std::max<int>(client.bottom - edge, edge + 1)};
}

void pixel_paint_combo(HWND combo, const std::string &shown, bool drop_list, bool focused,
                       bool dropped) {
    PixelPainter p(combo);
    HDC dc = p.dc();
    const RECT &client = p.client();
    look_fill(dc, client, LOOK_FACE);
    RECT inside = look_sunken(dc, client);
    RECT field = pixel_combo_field(combo);
    // The white reaches the sunken edge, while the right side stops where the arrow button begins.
    look_fill(dc, RECT{inside.left, inside.top, field.right, inside.bottom}, LOOK_WINDOW);
    // Only a drop-down list shows its text from here; for the other kinds shown is not drawn.
    if (drop_list) {
        int margin = look_pixels(1);
        RECT band{field.left + margin, field.top + margin, field.right - margin,
                  field.bottom - margin};
        if (focused) {
            look_fill(dc, band, LOOK_HILITE);
        }
        int y = (field.top + field.bottom - p.text_height()) / 2;
        std::string text = fitted(dc, shown, band.right - band.left - 2 * margin);
        draw_plain(dc, band.left + margin, y, text, focused ? LOOK_HILITE_TEXT : LOOK_DARK);
        if (focused) {
            look_focus(dc, band);
        }
    }
    // Shares its left side with the field's right side, so the two meet without a gap. While the
    // list is dropped the button is drawn pressed.
    RECT button{field.right, inside.top, inside.right, inside.bottom};
    look_arrow_button(dc, button, LookArrow::down, dropped, IsWindowEnabled(combo) != FALSE);
}

}  // namespace quill
