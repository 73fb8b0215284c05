// The status bar under the character window: the editor's input mode as a seven-character
// label, the cursor's line with the number of lines, and the cursor's display column. It also
// keeps the key context of the latest key request, which the keystroke queue and the mouse read.
#pragma once

#include <cstdint>

#include "platform/windows.h"

namespace quill {

extern HWND bar_hWnd;                  // the status bar; null while there is none
extern HWND status_hWnd;               // a dialog the key reader offers messages to; stays null
extern std::uint16_t vi_mode;          // key context (KC_* bits) of the latest win_set_mode
extern std::int32_t bar_nlines;        // the number of lines last shown
extern std::int32_t bar_current_line;  // the cursor's line last shown
extern std::int32_t bar_current_col;   // the cursor's display column last shown (from 1)

constexpr int BAR_LABEL_PROMPT = 0x0010;  // key context: the message prompt
constexpr int BAR_LABEL_MOVE = 0x1000;    // key context: a visual movement

// The seven-character label of a key context (a selection shows "Select!" whatever the context).
const char *win_mode_label(int flags);

// Called by the key reader before every key request with the key context: stores it in vi_mode,
// chooses the label and shows the fields.
void win_set_mode(int flags);

// Sets the three fields' texts from the label and the bar_* values.
void paint_status_window(int unused = 0);

// The texts the fields show now (for tests and the screen dump).
const char *bar_label_text();
const char *bar_line_text();
const char *bar_column_text();

// Registers the bar's class (when there is no previous instance) and creates the bar as a child
// of the frame; false when the class cannot be registered.
bool create_bar_window(HINSTANCE previous, HINSTANCE instance, int show);
LRESULT STATUSWNDPROC(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
HFONT get_bar_font();
void free_label_font();

// Back to a freshly started editor (for tests).
void winbar_reset();

}  // namespace quill
