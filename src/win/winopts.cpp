#include "win/winopts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ex/optvar.h"
#include "ex/sysdos.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/profile.h"
#include "term/tio.h"
#include "win/winqueue.h"
#include "win/wintop.h"
#include "win/wmenus.h"

namespace quill {

bool win_getenv_cut = false;

namespace {
constexpr int CTRL_L = 12;                   // the key that redraws the screen
constexpr const char *NOT_SET = "**NONE**";  // an ENV value that makes the variable unset
}  // namespace

// The settings file's ENV section first, then the process environment.
char *win_getenv(const char *name) {
    static char value[WIN_GETENV_SIZE];
    win_getenv_cut = false;
    if (std::strcmp(name, "LINES") == 0 || std::strcmp(name, "COLUMNS") == 0) {
        return nullptr;
    }
    const char *key = std::strcmp(name, "TMP") == 0 ? "TEMP" : name;
    // TMP is stored as TEMP; the environment's own TMP still serves before its TEMP.
    const char *fallback = std::getenv(name);
    if (fallback == nullptr) {
        fallback = std::getenv(key);
    }
    // One byte more than the value's room tells a value that fits from one that was cut.
    char whole[WIN_GETENV_SIZE + 1];
    int length = GetPrivateProfileString("ENV", key, fallback != nullptr ? fallback : NOT_SET,
                                         whole, sizeof whole, SETTINGS_FILE);
    win_getenv_cut = length >= static_cast<int>(sizeof value);
    std::size_t kept = std::min(std::strlen(whole), sizeof value - 1);
    std::memcpy(value, whole, kept);
    value[kept] = '\0';
    return std::strcmp(value, NOT_SET) == 0 ? nullptr : value;
}

namespace {

constexpr const char *SETOPTS = "setopts";  // the section of the saved option values

// A check-box option: the key the VI Settings dialog writes and the other name of the option.
struct SavedFlag {
    const char *key;        // written by Save, read first at start-up
    const char *other_key;  // read when only it is present (the option's other name), or null
    unsigned char *value;   // the option's byte
    int control;            // its check box in the VI Settings dialog
};

unsigned char *byte(char *option) {
    return reinterpret_cast<unsigned char *>(option);
}

// In the dialog's order. showmode and timeout were once read under their other names only, so
// a saved value never came back: both names are read now, the saved one first.
const SavedFlag saved_flags[] = {
    {"autoindent", nullptr, byte(o_autoindent), 101},
    {"autowrite", nullptr, byte(o_autowrite), 102},
    {"beautify", nullptr, byte(o_beautify), 103},
    {"ignorecase", nullptr, byte(o_ignorecase), 106},
    {"list", nullptr, byte(o_list), 107},
    {"magic", nullptr, byte(o_magic), 108},
    {"mesg", nullptr, byte(o_mesg), 109},
    {"number", nullptr, byte(o_number), 110},
    {"readonly", nullptr, byte(o_readonly), 112},
    {"remap", nullptr, byte(o_remap), 114},
    {"showmatch", nullptr, byte(o_showmatch), 118},
    {"showmode", "smd", byte(o_smd), 119},
    {"terse", nullptr, byte(o_terse), 122},
    {"timeout", "keytime", o_keytime, 123},
    {"warn", nullptr, byte(o_warn), 124},
    {"wrapscan", nullptr, byte(o_wrapscan), 125},
    {"writeany", nullptr, byte(o_writeany), 126},
};

struct SavedNumber {
    const char *key;      // also the option's name
    const char *message;  // reported when the stored value is out of the option's range
    unsigned char *option;
    int control;             // its field in the VI Settings dialog
    const char *not_number;  // the dialog's message when the field is not a number
};

const SavedNumber saved_numbers[] = {
    {"tabstop", "tabstop error in QUILL.INI", o_tabstop, 121, "Invalid tabstop value"},
    {"report", "report error in QUILL.INI", o_report, 115, "Invalid report value"},
    {"scroll", "scroll error in QUILL.INI", o_scroll, 116, "Invalid scroll value"},
    {"shiftwidth", "shiftwidth error in QUILL.INI", o_shiftwidth, 117, "Invalid shiftwidth value"},
    {"wrapmargin", "wrapmargin error in QUILL.INI", o_wrapmargin, 128, "Invalid wrapmargin value"},
};

}  // namespace

bool opt_validate(HWND owner, int value, const unsigned char *option, const char *message) {
    int minimum = static_cast<signed char>(option[1]);
    int maximum = option[2];
    if (minimum <= value && value <= maximum) {
        return true;
    }
    char text[256];
    std::snprintf(text, sizeof text, "%s\nMust be between %d and %d.", message, minimum, maximum);
    if (owner != nullptr || top_hWnd != nullptr) {
        MessageBox(owner != nullptr ? owner : top_hWnd, text, "Invalid",
                   MB_OK | MB_ICONEXCLAMATION);
    } else {
        msg("%s", text);  // no window: the editor's own message line
    }
    return false;
}

bool dialog_validate(HWND dialog, int control, const char *message, const unsigned char *option) {
    BOOL translated = FALSE;
    UINT number = GetDlgItemInt(dialog, control, &translated, FALSE);
    if (!translated) {
        MessageBox(dialog, message, "Invalid", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return opt_validate(dialog, static_cast<int>(std::min<UINT>(number, 100000)), option, message);
}

// --- The VI Settings and Environment dialogs.

namespace {

constexpr int ID_SAVE = 104;
constexpr int ID_RESET = 105;
constexpr int ID_EXINIT = 129;
constexpr int ID_HOME = 130;
constexpr int ID_TEMP = 131;

void fill_vi_settings(HWND dialog) {
    for (const SavedFlag &flag : saved_flags) {
        CheckDlgButton(dialog, flag.control, *flag.value != 0 ? BST_CHECKED : BST_UNCHECKED);
    }
    for (const SavedNumber &number : saved_numbers) {
        SetDlgItemInt(dialog, number.control, number.option[0], FALSE);
    }
}

// Validates the five numbers in order, then stores every control into its option.
bool store_vi_settings(HWND dialog) {
    for (const SavedNumber &number : saved_numbers) {
        if (!dialog_validate(dialog, number.control, number.not_number, number.option)) {
            return false;
        }
    }
    for (const SavedFlag &flag : saved_flags) {
        *flag.value = IsDlgButtonChecked(dialog, flag.control) != 0 ? 1 : 0;
    }
    for (const SavedNumber &number : saved_numbers) {
        number.option[0] =
            static_cast<unsigned char>(GetDlgItemInt(dialog, number.control, nullptr, FALSE));
    }
    return true;
}

void save_vi_settings() {
    for (const SavedFlag &flag : saved_flags) {
        WritePrivateProfileString(SETOPTS, flag.key, *flag.value != 0 ? "1" : "0", SETTINGS_FILE);
    }
    for (const SavedNumber &number : saved_numbers) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", number.option[0]);
        WritePrivateProfileString(SETOPTS, number.key, text, SETTINGS_FILE);
    }
}

// The screen is redrawn with the options as they are now.
void send_redraw() {
    begin_queue();
    win_queue_add_char(CTRL_L);
    end_queue();
}

DialogTemplate vi_settings_template() {
    DialogTemplate t = modal_dialog_template("VI Settings", 218, 141);
    int row = 0;
    for (const SavedFlag &flag : saved_flags) {
        DWORD style = (row == 0 ? WS_TABSTOP | WS_GROUP : WS_TABSTOP) | BS_AUTOCHECKBOX;
        t.items.push_back({"BUTTON", flag.key, flag.control, 8 + 68 * (row / 9), 8 + 8 * (row % 9),
                           64, 8, style});
        row++;
    }
    const char *labels[] = {"tabstop:", "report:", "scroll:", "shiftwidth:", "wrapmargin:"};
    for (int i = 0; i < 5; i++) {
        t.items.push_back({"STATIC", labels[i], -1, 144, 8 + 16 * i, 44, 8, SS_LEFT});
        t.items.push_back({"EDIT", "", saved_numbers[i].control, 192, 8 + 16 * i, 20, 8,
                           WS_TABSTOP | WS_GROUP | ES_LEFT});
    }
    t.items.push_back(
        {"BUTTON", "OK", IDOK, 8, 120, 44, 12, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON});
    t.items.push_back({"BUTTON", "&Save", ID_SAVE, 60, 120, 44, 12, WS_TABSTOP | BS_PUSHBUTTON});
    t.items.push_back({"BUTTON", "&Reset", ID_RESET, 112, 120, 44, 12, WS_TABSTOP | BS_PUSHBUTTON});
    t.items.push_back({"BUTTON", "Cancel", IDCANCEL, 164, 120, 44, 12, WS_TABSTOP | BS_PUSHBUTTON});
    return t;
}

DialogTemplate environment_template() {
    DialogTemplate t = modal_dialog_template("Environment Settings", 194, 97);
    const char *labels[] = {"EXINIT:", "HOME:", "TEMP:"};
    for (int i = 0; i < 3; i++) {
        t.items.push_back({"STATIC", labels[i], -1, 8, 8 + 16 * i, 32, 8, SS_LEFT});
        t.items.push_back({"EDIT", "", ID_EXINIT + i, 44, 8 + 16 * i, 140, 8,
                           WS_TABSTOP | WS_GROUP | ES_LEFT | ES_AUTOHSCROLL});
    }
    t.items.push_back(
        {"BUTTON", "OK", IDOK, 44, 76, 44, 12, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON});
    t.items.push_back({"BUTTON", "Cancel", IDCANCEL, 108, 76, 44, 12, WS_TABSTOP | BS_PUSHBUTTON});
    return t;
}

// Room of each Environment field, terminator included.
constexpr int ENV_ROOM[3] = {255, 127, 127};
constexpr const char *ENV_KEYS[3] = {"EXINIT", "HOME", "TEMP"};

}  // namespace

BOOL SETTINGSDIALOGPROC(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        fill_vi_settings(dialog);
        SetFocus(GetDlgItem(dialog, saved_flags[0].control));
        return FALSE;  // the focus is set
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case IDOK:
            if (store_vi_settings(dialog)) {
                send_redraw();
                EndDialog(dialog, IDOK);
            }
            return TRUE;
        case IDCANCEL:
            send_redraw();
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case ID_SAVE:
            if (store_vi_settings(dialog)) {
                save_vi_settings();
            }
            return TRUE;
        case ID_RESET:
            fill_vi_settings(dialog);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

BOOL ENVDIALOGPROC(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        const char *exinit = win_getenv("EXINIT");
        SetDlgItemText(dialog, ID_EXINIT, exinit != nullptr ? exinit : "");
        const char *home = win_getenv("HOME");
        SetDlgItemText(dialog, ID_HOME, home != nullptr ? home : gethome(nullptr));
        const char *temp = win_getenv("TEMP");
        SetDlgItemText(dialog, ID_TEMP, temp != nullptr ? temp : o_directory);
        for (int i = 0; i < 3; i++) {
            SendDlgItemMessage(dialog, ID_EXINIT + i, EM_LIMITTEXT, ENV_ROOM[i] - 1, 0);
        }
        SetFocus(GetDlgItem(dialog, ID_EXINIT));
        return FALSE;  // the focus is set
    }
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK) {
            for (int i = 0; i < 3; i++) {
                char value[256];
                GetDlgItemText(dialog, ID_EXINIT + i, value, ENV_ROOM[i]);
                if (value[0] != '\0') {
                    WritePrivateProfileString("ENV", ENV_KEYS[i], value, SETTINGS_FILE);
                }
            }
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wparam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

void wmenu_setvi_dialog() {
    register_dialog_template("SettingsDialog", vi_settings_template());
    launch_dialog("SettingsDialog", SETTINGSDIALOGPROC, nullptr);
}

void wmenu_environment_dialog() {
    register_dialog_template("EnvironmentDialog", environment_template());
    launch_dialog("EnvironmentDialog", ENVDIALOGPROC, nullptr);
}

void win_load_setopts() {
    for (const SavedFlag &flag : saved_flags) {
        int value = *flag.value;
        if (flag.other_key != nullptr) {
            value = GetPrivateProfileInt(SETOPTS, flag.other_key, value, SETTINGS_FILE);
        }
        *flag.value = static_cast<unsigned char>(
            GetPrivateProfileInt(SETOPTS, flag.key, value, SETTINGS_FILE));
    }
    for (const SavedNumber &number : saved_numbers) {
        int value = GetPrivateProfileInt(SETOPTS, number.key, number.option[0], SETTINGS_FILE);
        if (opt_validate(nullptr, value, number.option, number.message)) {
            number.option[0] = static_cast<unsigned char>(value);
        }
    }
}

int win_get_ignorecase() {
    return o_ignorecase[0];
}
void win_set_ignorecase(int flag) {
    o_ignorecase[0] = static_cast<char>(flag != 0);
}
int win_get_magic() {
    return o_magic[0];
}
void win_set_magic(int flag) {
    o_magic[0] = static_cast<char>(flag != 0);
}

}  // namespace quill
