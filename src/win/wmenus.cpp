/*
 * Holds the main menu and carries out its commands. A chosen item's number reaches wmenu_command,
 * which looks up its handler in menu_commands. Handlers either send keystrokes through
 * win_queue_send, for the editor to carry out when it reads them, or act at once, as opening a
 * file does. Whatever would discard the text first asks free_and_clear and stops on IDCANCEL. The
 * file dialogs leave their result in chosen_title and chosen_path, which later steps read, and
 * win_reset_menus brings the greyed items and the file history up to date.
 */
#include "win/wmenus.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "buffer/blk.h"
#include "buffer/tmp.h"
#include "ex/lquill.h"
#include "ex/optvar.h"
#include "platform/clipboard.h"
#include "platform/commdlg.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/help.h"
#include "platform/profile.h"
#include "platform/programs.h"
#include "term/curses.h"
#include "term/pcwin.h"
#include "term/redraw.h"
#include "term/tio.h"
#include "visual/vi.h"
#include "win/wcolor.h"
#include "win/winopts.h"
#include "win/winpaint.h"
#include "win/winprint.h"
#include "win/winqueue.h"
#include "win/wintop.h"
#include "win/wqlset.h"
#include "win/wsearch.h"

namespace quill {

HISTORY file_history;

namespace {

constexpr int FILE_NAME_ROOM = 256;  // the dialogs' file and title buffers
// A name of 34 bytes is shown whole; one of 35 or more becomes "..." and its last 32 bytes, again
// 35 in all.
constexpr int HISTORY_SHORT = 35;    // an entry this long or longer is shown by its end
constexpr int HISTORY_TAIL = 32;     // how much of its end

// A flat list in the manner of a menu resource: MF_POPUP opens a menu, the items after it belong
// to it, and MF_END marks the last one. Moving or adding a last item means moving its MF_END too.
// The four history entries are placeholders whose text win_reset_menus replaces. An item also
// needs its line in menu_commands, or choosing it does nothing.
const std::vector<MenuResourceItem> MAIN_MENU = {
    {"&File", 0, MF_POPUP},
    {"&New", IDM_FILE_NEW, 0},
    {"New Window", IDM_FILE_NEW_WINDOW, 0},
    {"&Open...", IDM_FILE_OPEN, 0},
    {"Open Window...", IDM_FILE_OPEN_WINDOW, 0},
    {"&Save", IDM_FILE_SAVE, 0},
    {"Save As...", IDM_FILE_SAVE_AS, 0},
    {nullptr, 0, MF_SEPARATOR},
    {"Print", IDM_PRINT, 0},
    {"Printer Setup...", IDM_PRINTER_SETUP, 0},
    {nullptr, 0, MF_SEPARATOR},
    {"&1", IDM_FILE_HISTORY_1, 0},
    {"&2", IDM_FILE_HISTORY_2, 0},
    {"&3", IDM_FILE_HISTORY_3, 0},
    {"&4", IDM_FILE_HISTORY_4, 0},
    {nullptr, 0, MF_SEPARATOR},
    {"E&xit", IDM_FILE_EXIT, MF_END},
    {"&Edit", 0, MF_POPUP},
    {"&Undo", IDM_EDIT_UNDO, 0},
    {nullptr, 0, MF_SEPARATOR},
    {"&Begin Select", IDM_BEGIN_SELECT, 0},
    {"Cancel Select", IDM_CANCEL_SELECT, MF_GRAYED},
    {"Cu&t", IDM_EDIT_CUT, MF_GRAYED},
    {"&Copy", IDM_EDIT_COPY, MF_GRAYED},
    {"&Paste", IDM_EDIT_PASTE, MF_END},
    {"&Search", 0, MF_POPUP},
    {"&Find...", IDM_SEARCH, 0},
    {"&Search again\tF3", IDM_SEARCH_AGAIN, 0},
    {nullptr, 0, MF_SEPARATOR},
    {"&Replace...", IDM_REPLACE, 0},
    {"Replace again\tF4", IDM_REPLACE_AGAIN, MF_END},
    {"Se&ttings", 0, MF_POPUP},
    {"&Font...", IDM_SET_FONT, 0},
    {"Colors...", IDM_COLORS, 0},
    {"&VI Settings...", IDM_VI_SETTINGS, 0},
    {"&Quill Settings...", IDM_QUILL_SETTINGS, 0},
    {"&Environment...", IDM_ENVIRONMENT, MF_END},
    {"&Help", 0, MF_POPUP | MF_END},
    {"Contents\tF1", IDM_HELP_CONTENTS, 0},
    {nullptr, 0, MF_SEPARATOR},
    {"&About QUILL...", IDM_ABOUT, MF_END},
};

// The About box's controls.
constexpr int ABOUT_ICON = 2001;
constexpr int ABOUT_NAME = 1010;
constexpr int ABOUT_LINE_1 = 1011;
constexpr int ABOUT_LINE_2 = 1012;
constexpr int ABOUT_VERSION = 1020;
constexpr int ABOUT_AUTHOR = 1021;
constexpr int ABOUT_MAIL = 1022;
constexpr int ABOUT_WEB = 1013;
constexpr int ABOUT_NOTICE = 1030;
constexpr int ABOUT_BUILD = 1031;

DialogTemplate about_template() {
    // Wider than 123 units: the build line needs 31 columns of a character desktop.
    DialogTemplate t = modal_dialog_template("About", 144, 116);
    t.font_points = 10;  // the About box's face is larger than the other dialogs'
    // The frames cover the rows 24 to 56, 48 to 80 and 72 to 104, so neighbours overlap by one
    // line of 8 units. The button starts below them at 106.
    t.items = {
        {"STATIC", "", ABOUT_ICON, 4, 0, 12, 8, SS_ICON},
        {"STATIC", "QUILL", ABOUT_NAME, 0, 0, 144, 8, SS_CENTER},
        {"STATIC", "A modal text editor", ABOUT_LINE_1, 0, 8, 144, 8, SS_CENTER},
        {"STATIC", "for Linux", ABOUT_LINE_2, 0, 16, 144, 8, SS_CENTER},
        // Three frames of two lines each; on a character desktop neighbours share an edge.
        {"STATIC", "", -1, 0, 24, 144, 32, SS_ETCHEDFRAME},
        {"STATIC", "", ABOUT_VERSION, 4, 32, 136, 8, SS_CENTER},
        {"STATIC", "", ABOUT_BUILD, 4, 40, 136, 8, SS_CENTER},
        {"STATIC", "", -1, 0, 48, 144, 32, SS_ETCHEDFRAME},
        {"STATIC", "", ABOUT_AUTHOR, 4, 56, 136, 8, SS_CENTER},
        {"STATIC", "", ABOUT_MAIL, 4, 64, 136, 8, SS_CENTER},
        {"STATIC", "", -1, 0, 72, 144, 32, SS_ETCHEDFRAME},
        {"STATIC", "", ABOUT_WEB, 4, 80, 136, 8, SS_CENTER},
        {"STATIC", "Free software, with its source", ABOUT_NOTICE, 4, 88, 136, 8, SS_CENTER},
        {"BUTTON", "OK", IDOK, 52, 106, 40, 8, WS_TABSTOP | BS_DEFPUSHBUTTON},
    };
    return t;
}

BOOL ABOUTDIALOGPROC(HWND dialog, UINT message, WPARAM, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        Ctl3dSubclassDlgEx(dialog, 0);
        // The build line is the longer one: 9 characters before the date, 11 for it, 3 between and
        // 8 for the time make 31.
        char line[64];
        std::snprintf(line, sizeof line, "Built on %s - %s", __DATE__, __TIME__);
        SetDlgItemText(dialog, ABOUT_BUILD, line);
        std::snprintf(line, sizeof line, "Version %s", QUILL_VERSION);
        SetDlgItemText(dialog, ABOUT_VERSION, line);
        SetDlgItemText(dialog, ABOUT_AUTHOR, "the Quill authors");
        SetDlgItemText(dialog, ABOUT_MAIL, "Written in C++ for Linux");
        SetDlgItemText(dialog, ABOUT_WEB, "Press F1 for help");
        return TRUE;
    }
    // The button is the box's one control for input, so a command closes it without a look at its
    // number.
    case WM_COMMAND:
        EndDialog(dialog, IDOK);
        return TRUE;
    default:
        return FALSE;
    }
}

// One OPENFILENAME's buffers for Open and one for Save As.
char open_file[FILE_NAME_ROOM];
char open_title[FILE_NAME_ROOM];
char save_file[FILE_NAME_ROOM];
char save_title[FILE_NAME_ROOM];
// This and chosen_path point into the static buffers above, so the next dialog of the same kind
// overwrites the text behind them. Code that runs another dialog before using them copies them
// first, as open_chosen does.
const char *chosen_title = "";  // the title of the last file chosen in either dialog
const char *chosen_path = "";   // its full path

// Climbs from the character window to the outermost parent, which owns the menu. Gives null while
// there is no character window.
HWND frame_window() {
    HWND window = ghWnd;
    while (window != nullptr && GetParent(window) != nullptr) {
        window = GetParent(window);
    }
    return window;
}

// Runs the Open or Save As dialog and returns 1 with chosen_title and chosen_path set. On cancel
// it returns 0 and leaves both pointers where they were.
int run_file_dialog(bool saving) {
    OPENFILENAME request;
    request.hwndOwner = ghWnd;
    // Pairs of a label and a pattern; the literal's own terminator supplies the second null that
    // ends the list.
    request.lpstrFilter = "All files (*.*)\0*.*\0";
    request.nFilterIndex = 1;
    request.lpstrFile = saving ? save_file : open_file;
    request.nMaxFile = FILE_NAME_ROOM - 1;
    request.lpstrFileTitle = saving ? save_title : open_title;
    request.nMaxFileTitle = FILE_NAME_ROOM - 1;
    request.lpstrInitialDir = origname.dir;
    request.Flags = OFN_OVERWRITEPROMPT | OFN_SHOWHELP;
    // Save As starts with the current file name as its proposal, Open with an empty one, so that
    // the last choice does not come back.
    if (saving) {
        std::snprintf(save_file, sizeof save_file, "%s", origname.file ? origname.file : "");
    } else {
        open_file[0] = '\0';
    }
    BOOL chosen = saving ? GetSaveFileName(&request) : GetOpenFileName(&request);
    if (!chosen) {
        return 0;
    }
    chosen_title = request.lpstrFileTitle;
    chosen_path = request.lpstrFile;
    return 1;
}

// The ex command line reads names as words and expands them: a name it would read otherwise
// than it stands is refused with a box instead of being typed into ":f".
bool typable_name(const char *name) {
    for (const char *p = name; *p != '\0'; ++p) {
        // The cast keeps bytes of 128 and above out of the control range, so names with UTF-8
        // letters pass. "a-b.txt" is accepted, "a b.txt" is refused for its blank, and "a#b"
        // because ex puts another file's name in place of '#'.
        if (static_cast<unsigned char>(*p) < 32 || std::strchr(" \t|\"'`$*?[]{}~\\<>;&()!#%", *p)) {
            return false;
        }
    }
    return true;
}

// Sends ":f name" and ":w!" for the file chosen in the Save As dialog.
bool send_save_as() {
    if (!typable_name(chosen_title)) {
        MessageBox(ghWnd,
                   "That name cannot be given to the editor: it has blanks or\n"
                   "characters the command line reads specially.",
                   "Save As", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The keys are queued, so the file is not yet written when this returns.
    win_queue_send(QueueSequence::file_save_as, chosen_title);
    return true;
}

// Starts this same program again as a separate process, with file as its single argument, or with
// none when file is null.
void start_window(const char *subject, const char *file) {
    std::vector<std::string> arguments{program_path()};
    if (file != nullptr) {
        arguments.push_back(file);
    }
    // WinExec reports failure with values up to 31.
    if (WinExec(arguments, SW_SHOW) <= 31) {
        MessageBox(ghWnd, "Can't start another window here", subject, MB_OK | MB_ICONEXCLAMATION);
    }
}

// Opens the file chosen in the Open dialog (after the question, whose Save As may have moved
// the current folder elsewhere: the chosen file's folder is made current again).
void open_chosen() {
    // Copied now, because the Save As dialog that free_and_clear may run sets chosen_path and
    // chosen_title to its own buffers.
    std::string path = chosen_path;
    std::string title = chosen_title;
    if (free_and_clear() == IDCANCEL) {
        return;
    }
    std::size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        // "/a/b.txt" gives "/a"; for "/b.txt" the slash is at 0 and one character is kept, so the
        // folder is "/" and not empty.
        std::string folder = path.substr(0, slash == 0 ? 1 : slash);
        if (chdir(folder.c_str()) != 0) {
            // Without the folder made current the bare title would name some other place, so the
            // full path is used.
            title = path;
        }
    }
    open_named_file(title.c_str());
    set_file_history();
}

}  // namespace

// Registers the menu and the dialog templates under their names. It runs while the frame is being
// created, ahead of the first launch_dialog, which finds the About box by that name.
HMENU win_load_main_menu() {
    register_menu_resource("MainMenu", MAIN_MENU);
    register_dialog_template("AboutDialog", about_template());
    wsearch_register_templates();
    return LoadMenu(nullptr, "MainMenu");
}

void win_init_file_history() {
    // Four entries, to match the four history items in the menu.
    file_history.Initialize(4, "FileHistory", "File", SETTINGS_FILE);
}

// Builds the text of history item n, with n as its mnemonic: for 1 and "a&b" the result is "&1
// a&&b". A null or empty entry shows "(no file)". Shortening comes before the '&' is doubled, so
// the limit counts the name's own bytes and a doubled pair is never cut in half.
std::string file_history_item_text(int n, const char *entry) {
    std::string text = entry != nullptr && entry[0] != '\0' ? entry : "(no file)";
    std::string shown;
    if (static_cast<int>(text.size()) < HISTORY_SHORT) {
        shown = text;
    } else {
        shown = std::string("...").append(text, text.size() - HISTORY_TAIL, std::string::npos);
    }
    std::string escaped;
    for (char c : shown) {
        escaped += c;
        if (c == '&') {
            escaped += '&';  // a name's own '&' is shown, not taken for a mnemonic
        }
    }
    return std::string(1, '&').append(std::to_string(n)).append(1, ' ').append(escaped);
}

// Kept apart from win_reset_menus because the clipboard can change without the editor doing
// anything; the frame calls it when a popup is selected.
void win_set_menu_status() {
    HMENU menu = GetMenu(frame_window());
    if (menu == nullptr) {
        return;
    }
    EnableMenuItem(menu, IDM_EDIT_PASTE,
                   IsClipboardFormatAvailable(CF_TEXT) ? MF_ENABLED : MF_GRAYED);
}

void win_reset_menus() {
    HMENU menu = GetMenu(frame_window());
    if (menu == nullptr) {
        return;
    }
    // A nonzero V_from means a selection is active. Begin Select gets the opposite state of Cut,
    // Copy and Cancel Select.
    UINT selection = V_from != 0 ? MF_ENABLED : MF_GRAYED;
    EnableMenuItem(menu, IDM_EDIT_COPY, selection);
    EnableMenuItem(menu, IDM_EDIT_CUT, selection);
    EnableMenuItem(menu, IDM_CANCEL_SELECT, selection);
    EnableMenuItem(menu, IDM_BEGIN_SELECT, V_from != 0 ? MF_GRAYED : MF_ENABLED);
    EnableMenuItem(menu, IDM_EDIT_UNDO, (viflags & FILE_UNDOABLE) ? MF_ENABLED : MF_GRAYED);
    const int ids[4] = {IDM_FILE_HISTORY_1, IDM_FILE_HISTORY_2, IDM_FILE_HISTORY_3,
                        IDM_FILE_HISTORY_4};
    bool more = true;
    for (int n = 1; n <= 4; ++n) {
        // The argument is true for the first item alone and starts the walk through the history.
        // After the first null the walk is not continued, and the remaining items show "(no
        // file)".
        const char *entry = more ? file_history.GetNextBack(n == 1) : nullptr;
        more = entry != nullptr;
        std::string text = file_history_item_text(n, entry);
        ModifyMenu(menu, static_cast<UINT>(ids[n - 1]), MF_BYCOMMAND | MF_STRING,
                   static_cast<UINT>(ids[n - 1]), text.c_str());
    }
    win_set_menu_status();
}

void set_file_history() {
    // A text without a name has nothing to reopen: it is not added.
    if (origname.fullpath != nullptr && origname.fullpath[0] != '\0') {
        file_history.AddToHistory(origname.fullpath);
    }
    // Done even when no name was added, since loading a text also changes what can be undone or
    // selected.
    win_reset_menus();
}

// Asks about unsaved text and saves it if wanted. IDYES and IDNO both let the caller go on;
// IDCANCEL means the text must be kept, either because the user said so or because saving failed.
// Text that is unmodified or read-only is given up without a question.
int free_and_clear() {
    if (!(viflags & FILE_MODIFIED) || (viflags & FILE_READONLY)) {
        return IDYES;
    }
    int answer = MessageBox(ghWnd, "The current file has changed.  Save changes?", "Save File",
                            MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer != IDYES) {
        return answer;
    }
    // Written now rather than through the keystroke queue: the caller discards the text (or
    // loads another) before queued keys would be read.
    if (viflags & FILE_NOTEDITED) {
        // With this flag set the save goes ahead without a dialog and with no name passed;
        // otherwise a name is asked for first.
        return tmpsave(nullptr, true) ? IDYES : IDCANCEL;
    }
    if (!set_save_as()) {
        return IDCANCEL;
    }
    // Uses the full path directly, so a name with blanks works here although send_save_as would
    // refuse it.
    return tmpsave(chosen_path, true) ? IDYES : IDCANCEL;
}

// Replaces the text with the named file and repaints. It asks nothing: callers go through
// free_and_clear first, since the text is dropped here.
void open_named_file(const char *name) {
    if (mode == MODE_EX) {
        faddch('\n');  // the load's message goes under the prompt, not after it
    }
    // If the old text cannot be dropped, nothing is loaded and the cursor stays; the screen is
    // still redrawn below.
    if (tmpabort(true)) {
        tmpstart(name);
        if (nlines >= 1) {
            cursor = make_pos(1, 0);
        }
    }
    exrefresh();
    redraw(cursor, false);
    win_flush();
    flushmsg();
    // Drawn again because flushmsg may have put the load's message on the screen and moved the
    // cursor.
    redraw(cursor, false);
    if (mode == MODE_EX && o_prompt[0]) {
        qaddstr(":");  // the line being read goes on after a fresh prompt
        win_flush();
    }
    InvalidateRect(ghWnd, nullptr, FALSE);
}

int set_open_file() {
    return run_file_dialog(false);
}

int set_save_as() {
    return run_file_dialog(true);
}

const char *chosen_file_title() {
    return chosen_title;
}

// Runs a registered dialog over the character window and returns its result. A negative value
// means it did not run, and the user has already been told in a box. failure_text may be null for
// a general message.
int launch_dialog(const char *template_name, DLGPROC procedure, const char *failure_text) {
    FARPROC instance = MakeProcInstance(reinterpret_cast<FARPROC>(procedure), nullptr);
    if (instance == nullptr) {
        MessageBox(ghWnd, "MakeProcInstance failed.", "Failure", MB_OK);
        return -1;
    }
    int result = DialogBox(nullptr, template_name, ghWnd, reinterpret_cast<DLGPROC>(instance));
    if (result < 0) {
        MessageBox(ghWnd, failure_text != nullptr ? failure_text : "Failed to open dialog box.",
                   "Failure", MB_OK);
    }
    // The dialog calls the procedure through this instance, so it is released only after DialogBox
    // has returned.
    FreeProcInstance(instance);
    if (HWND frame = frame_window()) {
        BringWindowToTop(frame);
    }
    return result;
}

void wmenu_filenew() {
    // Answering No goes on as well; IDCANCEL alone stops the command.
    if (free_and_clear() != IDCANCEL) {
        win_queue_send(QueueSequence::file_new);
    }
}

void wmenu_filenew_window() {
    // No question about unsaved text: the new window is another process and leaves this text
    // alone.
    start_window("New Window", nullptr);
}

void wmenu_fileopen() {
    if (set_open_file()) {
        open_chosen();
    }
}

void wmenu_fileopen_window() {
    // The full path: the new window may start in another folder.
    if (set_open_file()) {
        start_window("Open Window", chosen_path);
    }
}

void wmenu_filesave() {
    // With the option on and the flag clear, Save behaves like Save As, and cancelling the dialog
    // saves nothing. In the other cases the save keys are queued.
    if (o_newfile[0] && !(viflags & FILE_NOTEDITED)) {
        if (set_save_as()) {
            send_save_as();
        }
        return;
    }
    win_queue_send(QueueSequence::file_save);
}

void wmenu_filesave_as() {
    if (set_save_as()) {
        send_save_as();
    }
}

// Opens the file behind a history item. The numbers map to the indexes 0 to 3, with 3 for whatever
// is not one of the first three. An empty entry ends the command before the user is asked about
// the current text.
void wmenu_fileopen_hist(int id) {
    int index = id == IDM_FILE_HISTORY_1   ? 0
                : id == IDM_FILE_HISTORY_2 ? 1
                : id == IDM_FILE_HISTORY_3 ? 2
                                           : 3;
    std::string entry = file_history.GetDirect(index);
    if (entry.empty() || free_and_clear() == IDCANCEL) {
        return;
    }
    open_named_file(entry.c_str());
    set_file_history();
}

void wmenu_drag_file(const char *name) {
    // A folder (or a device) dropped is refused before the text is given up.
    struct stat info;
    // A name that stat cannot find passes this test and goes on to open_named_file.
    if (stat(name, &info) == 0 && !S_ISREG(info.st_mode)) {
        msg("\"%s\" is not a regular file", name);
        // Shown at once, since the drop did not come from a key whose handling would refresh the
        // screen.
        flushmsg();
        redraw(cursor, false);
        win_flush();
        return;
    }
    if (free_and_clear() == IDCANCEL) {
        return;
    }
    open_named_file(name);
    set_file_history();
}

// Reached from the Exit item and also from the frame's WM_CLOSE.
void wmenu_exit() {
    if (free_and_clear() != IDCANCEL) {
        win_queue_send(QueueSequence::file_exit);
    }
}

void wmenu_editundo() {
    win_queue_send(QueueSequence::edit_undo);
}

void wmenu_beginselect() {
    win_queue_send(QueueSequence::begin_select);
}

void wmenu_cancelselect() {
    // Checked here too, because the greyed state of the item dates from the last win_reset_menus.
    // The same holds for Cut and Copy below.
    if (V_from == 0) {
        return;
    }
    win_queue_send(QueueSequence::cancel_select);
}

void wmenu_editcut() {
    if (V_from == 0) {
        return;
    }
    win_queue_send(QueueSequence::edit_cut);
}

void wmenu_editcopy() {
    if (V_from == 0) {
        return;
    }
    win_queue_send(QueueSequence::edit_copy);
}

void wmenu_editpaste() {
    win_queue_send(QueueSequence::edit_paste);
}

void wmenu_setfont() {
    LOGFONT font{};
    char face[LF_FACESIZE] = {};
    // Only the saved face name is offered as the starting choice, marked as fixed pitch; the other
    // fields begin at zero.
    GetPrivateProfileString("DefaultFont", "FaceName", "NONE", face, sizeof face, SETTINGS_FILE);
    std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", face);
    font.lfPitchAndFamily = FIXED_PITCH;
    CHOOSEFONT request;
    request.hwndOwner = frame_window();
    request.lpLogFont = &font;
    request.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_FIXEDPITCHONLY |
                    CF_FORCEFONTEXIST;
    if (!ChooseFont(&request)) {
        return;
    }
    if (!(font.lfPitchAndFamily & FIXED_PITCH)) {
        MessageBox(frame_window(), "Only fixed pitch fonts can\nbe used with QUILL.", "Error",
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The three steps depend on each other: the settings are written, read back into
    // display_logfont, and only then applied and measured.
    save_logfont(font);
    load_logfont();
    win_display_font_changed();
}

// Looks for the help text in three steps: a ".HLP" file named after the program, a file at one of
// two places relative to the program's folder, and finally the path built in as QUILL_HELP_SOURCE,
// which is returned without checking that it exists.
std::string help_file_path(const std::string &program) {
    // Only a "." in the last part names an extension (a folder may have one too).
    std::size_t slash = program.rfind('/');
    // "/opt/quill.exe" gives "/opt/quill.HLP". In "/opt/q.d/quill" the last dot stands before the
    // last slash, so the name is kept whole and becomes "/opt/q.d/quill.HLP".
    std::size_t dot = program.rfind('.');
    std::string own = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                          ? program.substr(0, dot) + ".HLP"
                          : program + ".HLP";
    struct stat info;
    if (stat(own.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        return own;
    }
    std::string folder = slash == std::string::npos ? "." : program.substr(0, slash);
    // Beside the program in a build tree; in share/quill/ beside bin/ once installed.
    for (const char *place : {"/quill-help.txt", "/../share/quill/quill-help.txt"}) {
        // For "/usr/bin/quill" the second place is "/usr/bin/../share/quill/quill-help.txt", which
        // is in /usr/share/quill.
        std::string path = folder + place;
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            return path;
        }
    }
    return QUILL_HELP_SOURCE;
}

void wmenu_help_contents() {
    std::string path = help_file_path(program_path());
    WinHelp(frame_window(), path.c_str(), HELP_FORCEFILE, 0);
}

void wmenu_about() {
    launch_dialog("AboutDialog", ABOUTDIALOGPROC, "Failed to open about box.");
}

namespace {

// The command of each menu item, in the order of the menu.
struct MenuCommand {
    int id;             // the item's identity
    void (*handler)();  // what choosing it does
};

// The search goes by number, so the order here does not matter to it. The history items share one
// handler, and since a handler takes no argument, a small function for each passes its number on.
const MenuCommand menu_commands[] = {
    {IDM_FILE_NEW, wmenu_filenew},
    {IDM_FILE_NEW_WINDOW, wmenu_filenew_window},
    {IDM_FILE_OPEN, wmenu_fileopen},
    {IDM_FILE_OPEN_WINDOW, wmenu_fileopen_window},
    {IDM_FILE_SAVE, wmenu_filesave},
    {IDM_FILE_SAVE_AS, wmenu_filesave_as},
    {IDM_PRINT, win_print_file},
    {IDM_PRINTER_SETUP, win_print_setup},
    {IDM_FILE_HISTORY_1, [] { wmenu_fileopen_hist(IDM_FILE_HISTORY_1); }},
    {IDM_FILE_HISTORY_2, [] { wmenu_fileopen_hist(IDM_FILE_HISTORY_2); }},
    {IDM_FILE_HISTORY_3, [] { wmenu_fileopen_hist(IDM_FILE_HISTORY_3); }},
    {IDM_FILE_HISTORY_4, [] { wmenu_fileopen_hist(IDM_FILE_HISTORY_4); }},
    {IDM_FILE_EXIT, wmenu_exit},
    {IDM_EDIT_UNDO, wmenu_editundo},
    {IDM_BEGIN_SELECT, wmenu_beginselect},
    {IDM_CANCEL_SELECT, wmenu_cancelselect},
    {IDM_EDIT_CUT, wmenu_editcut},
    {IDM_EDIT_COPY, wmenu_editcopy},
    {IDM_EDIT_PASTE, wmenu_editpaste},
    {IDM_SEARCH, wmenu_search},
    {IDM_SEARCH_AGAIN, wmenu_search_again},
    {IDM_REPLACE, wmenu_replace},
    {IDM_REPLACE_AGAIN, wmenu_replace_again},
    {IDM_SET_FONT, wmenu_setfont},
    {IDM_COLORS, wmenu_colors},
    {IDM_VI_SETTINGS, wmenu_setvi_dialog},
    {IDM_QUILL_SETTINGS, wmenu_quill_settings},
    {IDM_ENVIRONMENT, wmenu_environment_dialog},
    {IDM_HELP_CONTENTS, wmenu_help_contents},
    {IDM_ABOUT, wmenu_about},
};

}  // namespace

// Runs the handler for a menu item's number. A number without an entry is ignored.
void wmenu_command(int id) {
    for (const MenuCommand &command : menu_commands) {
        if (command.id == id) {
            command.handler();
            return;
        }
    }
}

void wmenus_reset() {
    file_history.reset();
    // Both pointers go back to constant empty strings, so they no longer refer to the buffers
    // cleared below.
    chosen_title = "";
    chosen_path = "";
    open_file[0] = open_title[0] = save_file[0] = save_title[0] = '\0';
}

}  // namespace quill
