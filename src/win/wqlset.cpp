/*
 * Keeps the start-up and display settings in one global object and lets a dialog edit them. Values
 * from the settings file and from the dialog pass through the same setters, so the row and column
 * limits hold on both paths. OK changes only the running program, while Save also writes the file
 * and leaves the dialog open. The controlz setting is no copy: it lives in the editor's own option
 * byte, reached through a pointer.
 */
#include "win/wqlset.h"

#include <algorithm>
#include <cstdio>

#include "ex/optvar.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/profile.h"
#include "win/wintop.h"
#include "win/wmenus.h"

namespace quill {

namespace {
constexpr const char *SECTION = "QuillSettings";

void write_number(const char *key, int value) {
    // Sixteen bytes hold any 32-bit int: "-2147483648" takes 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    WritePrivateProfileString(SECTION, key, text, SETTINGS_FILE);
}
}  // namespace

WSETTINGS win_quill_settings;

// The pointer to the option byte must be set before load_settings runs, since set_controlz writes
// through it.
WSETTINGS::WSETTINGS() : controlz(o_controlz) {
    load_settings();
}

// A number out of range is moved to the nearest limit, not refused: 0 gives 2 and 200 gives 96.
void WSETTINGS::set_start_rows(int value) {
    start_rows = std::clamp(value, 2, 96);
}

void WSETTINGS::set_start_cols(int value) {
    start_columns = std::clamp(value, 32, 512);
}

void WSETTINGS::load_settings() {
    set_drag_select(GetPrivateProfileInt(SECTION, "MouseDragSelect", 0, SETTINGS_FILE));
    set_fullpath(GetPrivateProfileInt(SECTION, "ShowFullpath", 0, SETTINGS_FILE));
    set_start_cols(GetPrivateProfileInt(SECTION, "StartupColumns", 80, SETTINGS_FILE));
    set_start_rows(GetPrivateProfileInt(SECTION, "StartupRows", 24, SETTINGS_FILE));
    set_controlz(GetPrivateProfileInt(SECTION, "ControlZ", 0, SETTINGS_FILE));
}

void WSETTINGS::save_settings() {
    write_number("MouseDragSelect", drag_select);
    write_number("ShowFullpath", full_path);
    write_number("StartupColumns", start_columns);
    write_number("StartupRows", start_rows);
    // Takes the option's present value, so a change made outside the dialog is saved as well.
    write_number("ControlZ", *controlz);
}

namespace {

enum QuillSettingsControl {
    ID_DRAG_SELECT = 101,
    ID_START_ROWS = 102,
    ID_START_COLUMNS = 103,
    ID_SAVE = 104,
    ID_FULL_PATH = 105,
    ID_CONTROLZ = 106,
};

void store_settings(HWND dialog) {
    WSETTINGS &s = win_quill_settings;
    s.set_drag_select(IsDlgButtonChecked(dialog, ID_DRAG_SELECT) != 0);
    s.set_fullpath(IsDlgButtonChecked(dialog, ID_FULL_PATH) != 0);
    s.set_controlz(IsDlgButtonChecked(dialog, ID_CONTROLZ) != 0);
    // An empty or non-numeric field reads as 0, and the null pointer means no error is reported,
    // so the clamps turn it into 2 rows or 32 columns.
    s.set_start_rows(static_cast<int>(GetDlgItemInt(dialog, ID_START_ROWS, nullptr, FALSE)));
    s.set_start_cols(static_cast<int>(GetDlgItemInt(dialog, ID_START_COLUMNS, nullptr, FALSE)));
}

DialogTemplate quill_settings_template() {
    DialogTemplate t = modal_dialog_template("Quill Settings", 230, 81);
    t.items = {
        {"BUTTON", "&Mouse drag selects", ID_DRAG_SELECT, 8, 8, 100, 8,
         WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX},
        {"BUTTON", "Display &full path filename", ID_FULL_PATH, 8, 20, 116, 8,
         WS_TABSTOP | BS_AUTOCHECKBOX},
        {"BUTTON", "^&Z at EOF", ID_CONTROLZ, 8, 32, 100, 8, WS_TABSTOP | BS_AUTOCHECKBOX},
        {"STATIC", "Startup rows:", -1, 128, 8, 64, 8, SS_LEFT},
        {"EDIT", "", ID_START_ROWS, 196, 8, 24, 8, WS_TABSTOP | WS_GROUP | ES_LEFT},
        {"STATIC", "Startup columns:", -1, 128, 20, 64, 8, SS_LEFT},
        {"EDIT", "", ID_START_COLUMNS, 196, 20, 24, 8, WS_TABSTOP | WS_GROUP | ES_LEFT},
        {"BUTTON", "OK", IDOK, 32, 60, 44, 12, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
        {"BUTTON", "&Save", ID_SAVE, 92, 60, 44, 12, WS_TABSTOP | BS_PUSHBUTTON},
        {"BUTTON", "Cancel", IDCANCEL, 152, 60, 44, 12, WS_TABSTOP | BS_PUSHBUTTON},
    };
    return t;
}

}  // namespace

BOOL LSETTINGSDIALOGPROC(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    WSETTINGS &s = win_quill_settings;
    switch (message) {
    case WM_INITDIALOG:
        CheckDlgButton(dialog, ID_DRAG_SELECT, s.drag_select ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, ID_FULL_PATH, s.full_path ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, ID_CONTROLZ, *s.controlz ? BST_CHECKED : BST_UNCHECKED);
        // Shows the values after clamping: if 500 rows were entered and accepted, the reopened
        // dialog shows 96.
        SetDlgItemInt(dialog, ID_START_ROWS, static_cast<UINT>(s.start_rows), FALSE);
        SetDlgItemInt(dialog, ID_START_COLUMNS, static_cast<UINT>(s.start_columns), FALSE);
        SetFocus(GetDlgItem(dialog, ID_DRAG_SELECT));
        return FALSE;  // the focus is set
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case IDOK:
            store_settings(dialog);
            EndDialog(dialog, IDOK);
            return TRUE;
        case ID_SAVE:
            store_settings(dialog);
            // The dialog stays open, so a later Cancel closes it without undoing what was stored
            // and written here.
            s.save_settings();
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

void wmenu_quill_settings() {
    register_dialog_template("LSettingsDialog", quill_settings_template());
    launch_dialog("LSettingsDialog", LSETTINGSDIALOGPROC, nullptr);
    // Runs whatever the dialog returned, because Save followed by Cancel may also have changed the
    // full-path choice.
    set_win_title();
}

void wqlset_reset() {
    win_quill_settings.load_settings();
}

}  // namespace quill
