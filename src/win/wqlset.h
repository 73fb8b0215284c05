// The program's own settings (as opposed to the editor's options), kept in the settings file's
// QuillSettings section.
#pragma once

#include "platform/wintypes.h"

namespace quill {

class WSETTINGS {
public:
    WSETTINGS();  // reads the settings file

    void load_settings();  // reads the five keys (missing keys give the defaults)
    void save_settings();  // writes the five keys as decimal text

    void set_drag_select(int value) { drag_select = value; }
    void set_fullpath(int value) { full_path = value; }
    void set_controlz(int value) { *controlz = static_cast<char>(value != 0); }
    void set_start_rows(int value);  // clamped to 2..96
    void set_start_cols(int value);  // clamped to 32..512

    int drag_select = 0;       // dragging with the left button starts a selection
    int full_path = 0;         // the frame title shows the full path
    char *controlz = nullptr;  // the option byte of controlz
    int start_rows = 24;       // rows of the grid at start-up
    int start_columns = 80;    // columns of the grid at start-up
};

extern WSETTINGS win_quill_settings;  // built before the windows exist, so they can be sized

// Settings, Quill Settings: its dialog; the title follows the full-path choice at once.
void wmenu_quill_settings();
BOOL LSETTINGSDIALOGPROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

void wqlset_reset();  // the settings as the settings file gives them now (for tests)

}  // namespace quill
