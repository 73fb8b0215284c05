// The frame's menu: the "MainMenu" resource, the states of its items, the handler behind every
// item, the file history shown in the File menu, the unsaved-changes question, opening a file
// directly, the About box and the common launch of the program's dialogs. Most handlers only
// send the keys a user would type (through the keystroke queue); opening a file (Open, a history
// entry, a dropped file) is the one command that calls the editor directly.
#pragma once

#include "platform/dialogs.h"
#include "platform/menus.h"
#include "win/history.h"

namespace quill {

// Command ids of the menu (the WM_COMMAND values).
constexpr int IDM_FILE_EXIT = 101;  // File, Exit; closing the frame sends it too
constexpr int IDM_ABOUT = 102;
constexpr int IDM_FILE_SAVE = 103;
constexpr int IDM_FILE_SAVE_AS = 104;
constexpr int IDM_FILE_OPEN = 105;
constexpr int IDM_FILE_NEW = 106;
constexpr int IDM_FILE_NEW_WINDOW = 107;
constexpr int IDM_FILE_OPEN_WINDOW = 108;
constexpr int IDM_SET_FONT = 109;
constexpr int IDM_EDIT_CUT = 110;
constexpr int IDM_QUILL_SETTINGS = 111;
constexpr int IDM_FILE_HISTORY_1 = 112;  // the newest entry
constexpr int IDM_FILE_HISTORY_2 = 113;
constexpr int IDM_FILE_HISTORY_3 = 114;
constexpr int IDM_VI_SETTINGS = 115;
constexpr int IDM_ENVIRONMENT = 116;
constexpr int IDM_SEARCH = 117;
constexpr int IDM_SEARCH_AGAIN = 118;  // also F3
constexpr int IDM_REPLACE = 119;
constexpr int IDM_REPLACE_AGAIN = 120;  // also F4
constexpr int IDM_PRINT = 121;
constexpr int IDM_PRINTER_SETUP = 122;
constexpr int IDM_COLORS = 123;
constexpr int IDM_FILE_HISTORY_4 = 124;  // the oldest entry shown
constexpr int IDM_EDIT_UNDO = 24321;
constexpr int IDM_BEGIN_SELECT = 24322;
constexpr int IDM_EDIT_COPY = 24323;
constexpr int IDM_EDIT_PASTE = 24324;
constexpr int IDM_CANCEL_SELECT = 24325;
constexpr int IDM_HELP_CONTENTS = 411;  // also F1

extern HISTORY file_history;  // the recent files: 4 slots, section "FileHistory", prefix "File"

// Registers the menu and dialog resources and returns a new "MainMenu" for the frame.
HMENU win_load_main_menu();
// Loads the file history from the settings file (when the frame is created).
void win_init_file_history();

// Enables Paste when the clipboard holds text, greys it otherwise (when a pull-down opens).
void win_set_menu_status();
// Recomputes every state: the selection items, Undo, the history items, Paste. Called after
// every screen flush.
void win_reset_menus();
// Adds the current file's full path (or "" when it has none) to the history; then the states.
void set_file_history();
// The text of history item n (1..4) for entry (null or "" for none): "&1 name", or "&1 ..."
// and the last 32 characters when the entry has 35 characters or more.
std::string file_history_item_text(int n, const char *entry);

// The unsaved-changes question: IDCANCEL, IDNO, IDYES, or IDYES when no question was needed
// (nothing unsaved, or a read-only text). Yes writes the text at once (the caller may discard
// it right after); a failed write, or Cancel in the Save As dialog, is Cancel.
int free_and_clear();
// Discards the current text and loads name, cursor on line 1; then the screen follows.
void open_named_file(const char *name);
// Run the Open or Save As dialog; non-zero when a file was chosen (its title in the result).
int set_open_file();
int set_save_as();
const char *chosen_file_title();  // the name without its folder of the file last chosen

// Runs a dialog of the program's resources: a failure to make it is shown in a box titled
// "Failure" with failure_text (null: "Failed to open dialog box."). The dialog's result, or -1.
int launch_dialog(const char *template_name, DLGPROC procedure, const char *failure_text);

// Dispatches a WM_COMMAND id of the menu (or of F1, F3, F4) to its handler; unknown ids are
// ignored.
void wmenu_command(int id);

void wmenu_filenew();
void wmenu_filenew_window();
void wmenu_fileopen();
void wmenu_fileopen_window();
void wmenu_filesave();
void wmenu_filesave_as();
void wmenu_fileopen_hist(int id);
void wmenu_drag_file(const char *name);  // a file dropped on the frame
void wmenu_exit();                       // unless the question ends in Cancel, quits
void wmenu_editundo();
void wmenu_beginselect();
void wmenu_cancelselect();
void wmenu_editcut();
void wmenu_editcopy();
void wmenu_editpaste();
void wmenu_setfont();
void wmenu_help_contents();
void wmenu_about();
// The help file for a program path: its extension replaced by (or given) ".HLP", when such a
// file exists; else quill-help.txt beside the program (a build tree), else
// ../share/quill/quill-help.txt from the program's folder (an installed program), else the
// source tree's help text.
std::string help_file_path(const std::string &program);

void wmenus_reset();  // back to a freshly started program (for tests)

}  // namespace quill
