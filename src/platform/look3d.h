// The grey 3-D look of the window system on a pixel desktop: raised and sunken edges, push
// buttons, check boxes, radio buttons, group boxes, sunken fields, scroll bar arrows and thumbs,
// labels with their mnemonic underlined, the focus rectangle and the message box icons. Every
// routine draws through the GDI calls into a device context, in its client coordinates, with
// the sizes of a 96-dpi screen scaled by the display's scale factor. The character desktop
// never calls these: it draws its controls in cells.
#pragma once

#include <string>

#include "platform/gdi.h"

namespace quill {

constexpr COLORREF LOOK_FACE = RGB(192, 192, 192);    // button faces, dialogs, menus
constexpr COLORREF LOOK_SHADOW = RGB(128, 128, 128);  // the dark-grey edges, greyed text
constexpr COLORREF LOOK_LIGHT = RGB(255, 255, 255);   // the white edges
constexpr COLORREF LOOK_DARK = RGB(0, 0, 0);          // outlines, text
constexpr COLORREF LOOK_WINDOW = RGB(255, 255, 255);  // inside fields and lists
constexpr COLORREF LOOK_HILITE = RGB(0, 0, 128);      // a chosen item's face
constexpr COLORREF LOOK_HILITE_TEXT = RGB(255, 255, 255);

// Pixels of a 96-dpi screen at the desktop's scale (at least 1 for a positive size).
int look_pixels(int pixels);

void look_fill(HDC dc, const RECT &rect, COLORREF colour);
// One-pixel lines as thin rectangles: x1 and y1 are exclusive.
void look_hline(HDC dc, int x0, int x1, int y, COLORREF colour);
void look_vline(HDC dc, int x, int y0, int y1, COLORREF colour);
// A frame of one line: top and left in top_left, bottom and right in bottom_right.
void look_bevel(HDC dc, const RECT &rect, COLORREF top_left, COLORREF bottom_right);
// White and dark-grey edges of a raised face, and the face filled inside; the rectangle inside
// the edges is returned.
RECT look_raised(HDC dc, const RECT &rect, bool fill = true);
// The two-line sunken edge of a field (dark grey and white outside, black and light grey
// inside); the rectangle inside is returned (not filled).
RECT look_sunken(HDC dc, const RECT &rect);
// The etched line of a group box and a separator: dark grey with white under it.
void look_etched_hline(HDC dc, int x0, int x1, int y);

// A label with '&' before its mnemonic ("&&" is one '&'): drawn in the selected font with the
// mnemonic letter underlined, top-left corner at (x, y). Returns its width.
int look_label(HDC dc, int x, int y, const std::string &text, COLORREF ink, bool underline = true);
// The size of a label as look_label draws it.
SIZE look_label_size(HDC dc, const std::string &text);
// A greyed label: white, then dark grey one pixel up and left (etched), as disabled items show.
void look_grey_label(HDC dc, int x, int y, const std::string &text);
// The dotted rectangle of the keyboard focus.
void look_focus(HDC dc, const RECT &rect);

struct ButtonLook {
    bool pressed = false;     // held down by the mouse or the space bar
    bool is_default = false;  // the dialog's default button: a thicker black frame
    bool focused = false;     // the focus rectangle round the label
    bool enabled = true;      // greyed label when false
};
void look_push_button(HDC dc, const RECT &rect, const std::string &label, const ButtonLook &look);

// check: 0 clear, 1 checked, 2 indeterminate.
void look_check_box(HDC dc, int x, int y, int check, bool enabled);
void look_radio_button(HDC dc, int x, int y, bool checked, bool enabled);
int look_check_size();  // the square of a check box or radio button
void look_group_box(HDC dc, const RECT &rect, const std::string &label, bool enabled);
// The system font at em_pixels (0: its own size), bold or not; the caller deletes it.
HFONT look_system_font(int em_pixels, bool bold);
// A check mark (for menus): about look_pixels(8) square with its top-left corner at (x, y).
void look_check_mark(HDC dc, int x, int y, COLORREF colour);

enum class LookArrow { up, down, left, right };
// A solid triangle pointing that way, centred in rect.
void look_arrow(HDC dc, const RECT &rect, LookArrow arrow, COLORREF colour);
// A scroll bar's arrow button or a combo box's drop button.
void look_arrow_button(HDC dc, const RECT &rect, LookArrow arrow, bool pressed, bool enabled);
// The thumb of a scroll bar: a raised face.
void look_thumb(HDC dc, const RECT &rect);
// The track of a scroll bar.
void look_track(HDC dc, const RECT &rect, bool pressed);

// The icon of a message box (MB_ICONSTOP, MB_ICONQUESTION, MB_ICONEXCLAMATION,
// MB_ICONINFORMATION), look_icon_size() square at (x, y).
void look_icon(HDC dc, int x, int y, UINT kind);
int look_icon_size();

}  // namespace quill
