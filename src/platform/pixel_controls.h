// The controls drawn on a pixel desktop, each in its WM_PAINT (the routines call BeginPaint and
// EndPaint): push buttons, check boxes, radio buttons, group boxes, static text, edit fields,
// list boxes and combo boxes in the grey 3-D look, their text in the control's font (the system
// font unless WM_SETFONT gave another) measured in pixels. The control procedures pass what
// only they hold; everything else is asked of the window.
#pragma once

#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace quill {

void pixel_paint_push_button(HWND button, bool pressed, bool is_default);
// check: BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE; the kind comes from the style.
void pixel_paint_check_button(HWND button, WPARAM check);
void pixel_paint_static(HWND label);

// An edit field of one line: text, the caret and the other end of the selection (byte
// offsets); scroll is the first byte shown, moved so that the caret stays in view.
void pixel_paint_edit(HWND edit, const std::string &text, int caret, int anchor, int *scroll);
// The byte offset a click at client x falls on (the nearer edge of the character there).
int pixel_edit_offset_at(HWND edit, const std::string &text, int scroll, int x);
// Where the text of an edit field starts inside its client area.
int pixel_edit_margin();

void pixel_paint_list(HWND list, const std::vector<std::string> &items, int top, int selected,
                      bool focused);
// A combo box: its field (the chosen text of a drop-down list, or the room of its edit field)
// and the button that drops its list.
void pixel_paint_combo(HWND combo, const std::string &shown, bool drop_list, bool focused,
                       bool dropped);
// The rectangle of a combo box's edit field in its client area, and its height in all.
RECT pixel_combo_field(HWND combo);
int pixel_combo_height(int row_height);

}  // namespace quill
