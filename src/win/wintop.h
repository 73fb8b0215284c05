// The program's window skeleton: WinMain, the frame window with its procedure, the display font
// and the frame's size, which always fits the character grid exactly.
#pragma once

#include "platform/gdi.h"
#include "platform/windows.h"

namespace quill {

extern HINSTANCE ghInstance;      // WinMain's instance, kept for the run
extern HINSTANCE ghPrevInstance;  // the previous instance (null: this one registers the classes)
extern int gnCmdShow;             // WinMain's show command
extern HWND top_hWnd;             // the frame window; null while there is none
extern HWND ghWnd;                // the character window, owner of the clipboard; null while none
extern int char_space;            // width of a character cell (the extent of "W")
extern int line_space;            // height of a character cell
extern LOGFONT display_logfont;   // the display font when it is not the stock font
extern bool use_stock_font;       // the display font is the stock fixed font
extern bool in_sizemove;          // the user drags the frame's border or title
extern bool in_resize;            // the program resizes the frame: its WM_SIZE is ignored
extern int frame_border;          // width of the sizing border; 0 until the first user resize
extern SIZE last_client_size;     // the last non-zero client size a frame WM_SIZE carried
extern RECT sizemove_rect;        // the client rectangle when a size/move drag began
extern int bar_margin;            // height of the status bar under the character window

// Program entry: registers the classes, creates the frame (which creates the character window
// and the status bar), runs the editor on argv, then destroys the frame and drains the messages.
// Returns the final quit code, or 0 when the character window's class cannot be registered.
int WinMain(HINSTANCE instance, HINSTANCE previous, int argc, char **argv, int show);

HWND create_top_window(HINSTANCE previous, HINSTANCE instance, int show);
LRESULT TOPWNDPROC(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

void load_logfont();
// Writes font to the settings' DefaultFont section: the next start uses it.
void save_logfont(const LOGFONT &font);
// After a font was chosen: the display font applied, the cell measured again, and the grid and
// frame fitted to the unchanged client size.
void win_display_font_changed();
// Hands the display font to a desktop that draws cells in pixels (its grid follows).
void apply_display_font();  // the display font from the settings (the stock font while there are
                            // none)
HFONT get_display_font();
void delete_display_font(HFONT font);

// Sizes the frame so that its client area holds the grid, the scroll bar and the status bar.
void fit_frame_to_grid();
// After the grid changed size: the frame and its children follow it.
void win_char_resize();

// Sets the frame's title from origname.
void set_win_title();

// Shows the messages of one command (one a line) together in a box captioned "vi" over the
// character window, and waits until it is answered.
void win_show_messages(const char *text);

// Back to a freshly started program (for tests).
void wintop_reset();

}  // namespace quill
