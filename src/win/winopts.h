// The editor's view of its environment: the settings file's ENV section over the process's.
#pragma once

#include "ex/shell.h"
#include "platform/clipboard.h"

namespace quill {

// The value of an environment variable in a static buffer of WIN_GETENV_SIZE bytes (valid until
// the next call), or null. LINES and COLUMNS always give null: the screen size never comes from
// the environment. A longer value is cut short and win_getenv_cut tells so.
char *win_getenv(const char *name);

extern bool win_getenv_cut;  // the last value win_getenv gave did not fit and was cut short

// Applies the option values stored in the settings file's setopts section (once, at start-up,
// after EXINIT and the start-up file, so they win over both). A number outside its option's
// range is reported and ignored.
void win_load_setopts();

// True when value lies within the range of the numeric option (value, minimum, maximum bytes);
// otherwise reports message with the range under it and returns false.
bool opt_validate(HWND owner, int value, const unsigned char *option, const char *message);

// Reads a dialog's field as an unsigned number and checks it against the option's range: a field
// that is not a number shows message alone, one out of range message with the range.
bool dialog_validate(HWND dialog, int control, const char *message, const unsigned char *option);

// Settings, VI Settings and Settings, Environment: their dialogs.
void wmenu_setvi_dialog();
void wmenu_environment_dialog();
BOOL SETTINGSDIALOGPROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
BOOL ENVDIALOGPROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The options the Search and Replace dialogs set.
int win_get_ignorecase();
void win_set_ignorecase(int flag);
int win_get_magic();
void win_set_magic(int flag);

}  // namespace quill
