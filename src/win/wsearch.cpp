/*
 * Turns what the user enters in the Search and Replace dialogs into keystrokes for the editor. On
 * OK a dialog copies its fields and buttons into globals and test-compiles the pattern; if
 * something is refused it stays open, otherwise it adds the typed text to the histories, queues
 * the keys and closes. Fields and histories hold UTF-8, while the remembered buffers and the queue
 * hold the text's own encoding. The globals outlive the dialogs, so the next opening starts from
 * the last entries, and a replace travels through them to the function behind Replace again.
 */
#include "win/wsearch.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "buffer/chars.h"
#include "buffer/desktop_text.h"
#include "ex/optvar.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/profile.h"
#include "regex/lregexp.h"
#include "win/winqueue.h"
#include "win/wintop.h"
#include "win/wmenus.h"

namespace quill {

HISTORY search_history;
HISTORY replace_history;
char last_search[DIALOG_TEXT_ROOM];
char last_pattern[DIALOG_TEXT_ROOM];
char last_replacement[DIALOG_TEXT_ROOM];
bool search_backward = false;
bool replace_line_only = true;
bool replace_first_only = true;
// Set by the Replace dialog's OK and cleared by wmenu_replace_again, which the same OK calls at
// once, so a later call repeats instead of sending the full command again.
bool replace_pending = false;
const char *message_caption = "Search String";

namespace {

// GetDlgItemText counts the terminator in its limit, so 127 gives at most 126 characters;
// CB_LIMITTEXT does not count it and therefore gets one less.
constexpr int TEXT_LIMIT = DIALOG_TEXT_ROOM - 1;  // GetDlgItemText room: 126 characters
// The ids 102 and 103 appear in both dialogs with different meanings; an id has to be unique only
// within its own dialog.
constexpr int ID_BACKWARD = 102;
constexpr int ID_FORWARD = 103;
constexpr int ID_ENTIRE_FILE = 102;
constexpr int ID_LINE_ONLY = 103;
constexpr int ID_ALL_ON_LINE = 104;
constexpr int ID_FIRST_ONLY = 105;
constexpr int ID_IGNORE_CASE = 106;
constexpr int ID_PATTERN = 107;
constexpr int ID_MAGIC = 108;
constexpr int ID_REPLACEMENT = 109;
constexpr int ID_SEARCH_PATTERN = 101;
constexpr const char *SLASH_WARNING = "Expression contains un-escaped /'s\nPrecede with a \\";

std::vector<std::string> shown;  // texts shown by win_message

DialogTemplate search_template() {
    DialogTemplate t = modal_dialog_template("Search", 205, 83);
    t.items = {
        {"STATIC", "Search &Pattern:", -1, 8, 4, 100, 8, SS_LEFT},
        {"COMBOBOX", "", ID_SEARCH_PATTERN, 8, 12, 188, 48,
         WS_TABSTOP | WS_GROUP | CBS_DROPDOWN | CBS_AUTOHSCROLL},
        {"STATIC", "", -1, 0, 28, 88, 32, SS_ETCHEDFRAME},
        {"BUTTON", "Search &Backward", ID_BACKWARD, 4, 36, 80, 8,
         WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
        {"BUTTON", "Search &Forward", ID_FORWARD, 4, 44, 80, 8, BS_AUTORADIOBUTTON},
        {"STATIC", "", -1, 88, 28, 116, 32, SS_ETCHEDFRAME},
        {"BUTTON", "&Ignore Case", ID_IGNORE_CASE, 92, 36, 108, 8,
         WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX},
        {"BUTTON", "Use &Regular Expression", ID_MAGIC, 92, 44, 108, 8,
         WS_TABSTOP | BS_AUTOCHECKBOX},
        {"BUTTON", "OK", IDOK, 48, 64, 40, 8, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
        {"BUTTON", "Cancel", IDCANCEL, 116, 64, 40, 8, WS_TABSTOP | BS_PUSHBUTTON},
    };
    return t;
}

DialogTemplate replace_template() {
    DialogTemplate t = modal_dialog_template("Replace", 216, 126);
    // Two radio groups: Entire File with Current Line Only, and All on Line with First on Line
    // Only. WS_GROUP on the first button of each pair keeps the two choices independent.
    t.items = {
        {"STATIC", "&Replace:", -1, 8, 4, 100, 8, SS_LEFT},
        {"COMBOBOX", "", ID_PATTERN, 8, 12, 200, 40,
         WS_TABSTOP | WS_GROUP | CBS_DROPDOWN | CBS_AUTOHSCROLL},
        {"STATIC", "&With:", -1, 8, 28, 100, 8, SS_LEFT},
        {"COMBOBOX", "", ID_REPLACEMENT, 8, 36, 200, 40,
         WS_TABSTOP | WS_GROUP | CBS_DROPDOWN | CBS_AUTOHSCROLL},
        {"BUTTON", "&Ignore Case", ID_IGNORE_CASE, 8, 52, 100, 8,
         WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX},
        {"BUTTON", "Use Regular E&xpression", ID_MAGIC, 8, 60, 108, 8,
         WS_TABSTOP | BS_AUTOCHECKBOX},
        {"STATIC", "", -1, 4, 72, 100, 32, SS_ETCHEDFRAME},
        {"BUTTON", "Replace &Entire File", ID_ENTIRE_FILE, 8, 80, 92, 8,
         WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
        {"BUTTON", "&Current Line Only", ID_LINE_ONLY, 8, 88, 92, 8, BS_AUTORADIOBUTTON},
        {"STATIC", "", -1, 108, 72, 104, 32, SS_ETCHEDFRAME},
        {"BUTTON", "Replace &All on Line", ID_ALL_ON_LINE, 112, 80, 96, 8,
         WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
        {"BUTTON", "Replace First on Line &Only", ID_FIRST_ONLY, 112, 88, 96, 8,
         BS_AUTORADIOBUTTON},
        {"BUTTON", "OK", IDOK, 52, 108, 40, 8, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
        {"BUTTON", "Cancel", IDCANCEL, 124, 108, 40, 8, WS_TABSTOP | BS_PUSHBUTTON},
    };
    return t;
}

void fill_from_history(HWND dialog, int id, HISTORY &history) {
    // Passing 1 starts the walk and 0 continues it until null. The combo boxes lack CBS_SORT, so
    // the entries stay in the order they are added.
    for (const char *entry = history.GetNextBack(1); entry != nullptr;
         entry = history.GetNextBack(0)) {
        SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    }
}

// Writes the editor's option bytes themselves, not dialog copies. Cancel calls this too, so it
// does not undo a changed check box.
void read_options(HWND dialog) {
    o_ignorecase[0] = IsDlgButtonChecked(dialog, ID_IGNORE_CASE) == BST_CHECKED;
    o_magic[0] = IsDlgButtonChecked(dialog, ID_MAGIC) == BST_CHECKED;
}

// The dialog's fields and histories are UTF-8; the remembered texts are in the text's encoding,
// as the editor reads them.
void show_field(HWND dialog, int id, const char *text) {
    SetDlgItemText(dialog, id, text_to_desktop(text).c_str());
}

// Reads a field into the remembered text (into, DIALOG_TEXT_ROOM bytes) and its UTF-8 into
// typed; false, with a box, when the text cannot hold one of its characters.
bool read_field(HWND dialog, int id, char *into, std::string &typed) {
    char field[DIALOG_TEXT_ROOM] = {};
    GetDlgItemText(dialog, id, field, TEXT_LIMIT);
    // typed is filled even when the conversion below fails; into keeps its previous text in that
    // case.
    typed = field;
    std::string text;
    if (!desktop_to_text(typed, text)) {
        win_message(TEXT_CANNOT_HOLD);
        return false;
    }
    std::snprintf(into, DIALOG_TEXT_ROOM, "%s", text.c_str());
    return true;
}

// Test-compiles pattern, its errors shown in a box; true when it compiled.
bool pattern_compiles(const char *pattern) {
    // Only the success of the compile matters here; the result is freed at once because the editor
    // receives the pattern as keystrokes.
    LREGEXP *compiled = win_regcomp(1, pattern);
    if (compiled == nullptr) {
        return false;
    }
    free_win_regcomp(compiled);
    return true;
}

BOOL SEARCHDIALOGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        search_history.Initialize(10, "SearchHistory", "Search", SETTINGS_FILE);
        Ctl3dSubclassDlgEx(dialog, 0);
        SendDlgItemMessage(dialog, ID_SEARCH_PATTERN, CB_LIMITTEXT, TEXT_LIMIT - 1, 0);
        show_field(dialog, ID_SEARCH_PATTERN, last_search);
        CheckDlgButton(dialog, search_backward ? ID_BACKWARD : ID_FORWARD, BST_CHECKED);
        CheckDlgButton(dialog, ID_IGNORE_CASE, o_ignorecase[0] ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, ID_MAGIC, o_magic[0] ? BST_CHECKED : BST_UNCHECKED);
        fill_from_history(dialog, ID_SEARCH_PATTERN, search_history);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            std::string typed;
            // The caption has to be right before read_field, which can already open a box; it may
            // still be the Replace dialog's.
            message_caption = "Search String";
            if (!read_field(dialog, ID_SEARCH_PATTERN, last_search, typed)) {
                return TRUE;
            }
            read_options(dialog);
            search_backward = IsDlgButtonChecked(dialog, ID_BACKWARD) == BST_CHECKED;
            if (!pattern_compiles(last_search)) {
                return TRUE;  // the box said why; the dialog stays open
            }
            // Reached only with a pattern that compiled. The history takes the UTF-8 text, the
            // queue the converted one.
            search_history.AddToHistory(typed.c_str());
            win_queue_send(search_backward ? QueueSequence::search_backward
                                           : QueueSequence::search_forward,
                           last_search);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            // Cancel leaves last_search as it is but still takes over the check boxes and the
            // direction.
            read_options(dialog);
            search_backward = IsDlgButtonChecked(dialog, ID_BACKWARD) == BST_CHECKED;
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

BOOL REPLACEDIALOGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        // The pattern box offers the same history as the Search dialog, so a pattern accepted in
        // either one is offered in both.
        search_history.Initialize(10, "SearchHistory", "Search", SETTINGS_FILE);
        replace_history.Initialize(10, "ReplaceHistory", "Replace", SETTINGS_FILE);
        Ctl3dSubclassDlgEx(dialog, 0);
        CheckDlgButton(dialog, ID_IGNORE_CASE, o_ignorecase[0] ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, ID_MAGIC, o_magic[0] ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, replace_line_only ? ID_LINE_ONLY : ID_ENTIRE_FILE, BST_CHECKED);
        CheckDlgButton(dialog, replace_first_only ? ID_FIRST_ONLY : ID_ALL_ON_LINE, BST_CHECKED);
        SendDlgItemMessage(dialog, ID_PATTERN, CB_LIMITTEXT, TEXT_LIMIT - 1, 0);
        SendDlgItemMessage(dialog, ID_REPLACEMENT, CB_LIMITTEXT, TEXT_LIMIT - 1, 0);
        show_field(dialog, ID_PATTERN, last_pattern);
        show_field(dialog, ID_REPLACEMENT, last_replacement);
        fill_from_history(dialog, ID_PATTERN, search_history);
        fill_from_history(dialog, ID_REPLACEMENT, replace_history);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            read_options(dialog);
            replace_line_only = IsDlgButtonChecked(dialog, ID_LINE_ONLY) == BST_CHECKED;
            replace_first_only = IsDlgButtonChecked(dialog, ID_FIRST_ONLY) == BST_CHECKED;
            std::string typed_pattern, typed_replacement;
            message_caption = "Replace Expression";
            if (!read_field(dialog, ID_PATTERN, last_pattern, typed_pattern) ||
                !read_field(dialog, ID_REPLACEMENT, last_replacement, typed_replacement)) {
                return TRUE;
            }
            LREGEXP *compiled = win_regcomp(1, last_pattern);
            // Faults are collected instead of returning at the first one, so a single OK can
            // report a bad pattern and a stray slash in each field.
            bool refused = compiled == nullptr;
            HWND frame = GetParent(ghWnd) != nullptr ? GetParent(ghWnd) : ghWnd;
            // A substitute command has / between its parts, so a bare one inside a part would end
            // that part early. These boxes go straight to MessageBox and do not enter
            // win_message_history.
            if (has_unescaped_slash(last_pattern)) {
                MessageBox(frame, SLASH_WARNING, "Replace Expression", MB_OK | MB_ICONEXCLAMATION);
                refused = true;
            }
            if (has_unescaped_slash(last_replacement)) {
                MessageBox(frame, SLASH_WARNING, "With Expression", MB_OK | MB_ICONEXCLAMATION);
                refused = true;
            }
            free_win_regcomp(compiled);
            if (refused) {
                return TRUE;
            }
            search_history.AddToHistory(typed_pattern.c_str());
            replace_history.AddToHistory(typed_replacement.c_str());
            // wmenu_replace_again tests this flag, so it must be set before the call; otherwise
            // only the repeat would be sent.
            replace_pending = true;
            wmenu_replace_again();
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            // Unlike in the Search dialog, the radio buttons are not read on Cancel: the scope
            // choices change only on OK.
            read_options(dialog);
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

}  // namespace

void win_message(const char *text) {
    shown.emplace_back(text != nullptr ? text : "");
    HWND frame = ghWnd;
    // Climbs to the outermost window so that the box belongs to the frame; without a window the
    // owner is null.
    while (frame != nullptr && GetParent(frame) != nullptr) {
        frame = GetParent(frame);
    }
    MessageBox(frame, text_to_desktop(text != nullptr ? text : "").c_str(), message_caption,
               MB_OK | MB_ICONEXCLAMATION);
}

std::vector<std::string> &win_message_history() {
    return shown;
}

bool has_unescaped_slash(const char *text) {
    // A backslash covers just the character after it. In a\/b the slash is covered and the result
    // is false; in a\\/b the second backslash is the covered one, so the slash counts and the
    // result is true. Null or empty text gives false.
    bool escaped = false;
    for (const char *p = text; p != nullptr && *p != '\0'; ++p) {
        if (escaped) {
            escaped = false;
        } else if (*p == '/') {
            return true;
        } else if (*p == '\\') {
            escaped = true;
        }
    }
    return false;
}

void wmenu_search() {
    launch_dialog("SearchDialog", SEARCHDIALOGPROC, nullptr);
}

void wmenu_replace() {
    launch_dialog("ReplaceDialog", REPLACEDIALOGPROC, nullptr);
}

void wmenu_search_again() {
    win_queue_send(QueueSequence::search_again);
}

void wmenu_replace_again() {
    if (!replace_pending) {
        win_queue_send(QueueSequence::replace_again);
        return;
    }
    // Cleared so that the next call repeats the command. For the entire file and all matches on a
    // line, with pattern a and replacement b, the pieces sent are "1,$ ", "a", "b" and "g"; for
    // the current line and its first match, the range and the flag are empty.
    replace_pending = false;
    win_queue_send(QueueSequence::replace, replace_line_only ? "" : "1,$ ", last_pattern,
                   last_replacement, replace_first_only ? "" : "g");
}

// Has to run before wmenu_search or wmenu_replace, which refer to these templates by name.
void wsearch_register_templates() {
    register_dialog_template("SearchDialog", search_template());
    register_dialog_template("ReplaceDialog", replace_template());
}

void wsearch_reset() {
    shown.clear();
    search_history.reset();
    replace_history.reset();
    last_search[0] = last_pattern[0] = last_replacement[0] = '\0';
    search_backward = false;
    replace_line_only = true;
    replace_first_only = true;
    replace_pending = false;
    message_caption = "Search String";
}

}  // namespace quill
