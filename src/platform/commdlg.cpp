/*
 * Builds the Open, Save As and font dialogs as in-memory templates, runs them modally and writes
 * the choice back through the caller's request. run_file_dialog keeps a FileDialog on its stack
 * and points active at it, which is how the dialog procedure reaches its state; the font chooser
 * does the same with FontChoice and choosing. fill_lists reads the disk afresh from the current
 * folder and patterns, so both must be set before it runs. accept decides what OK means: filter,
 * enter a folder, or check the name and close. The starting folder comes from the process's
 * current folder, and a successful choice tries to move it.
 */
#include "platform/commdlg.h"
#include "platform/cell_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fnmatch.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/backend.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/pixel_metrics.h"

namespace quill {

namespace {

// Control ids of the file dialogs.
constexpr int ID_FILE_NAME = 1152;
constexpr int ID_FILE_LIST = 1120;
constexpr int ID_FOLDER_LIST = 1121;
constexpr int ID_FOLDER = 1088;
constexpr int ID_TYPES = 1136;
constexpr int ID_FONT_LIST = 1137;
constexpr int ID_SIZE_LIST = 1138;

// State of one run of Open or Save As. It lives on run_file_dialog's stack and borrows the
// caller's request, which must stay valid until the dialog ends.
struct FileDialog {
    OPENFILENAME *request;
    bool saving;
    // The root is the one exception, kept as "/", so code that appends or cuts at a slash treats
    // it apart.
    std::string folder;                                        // absolute, no trailing "/"
    std::string patterns;                                      // of the chosen filter or typed
    std::vector<std::pair<std::string, std::string>> filters;  // label, patterns
};

FileDialog *active = nullptr;  // the dialog now running (dialogs are modal, one at a time)

DialogTemplate file_dialog_template(const char *caption) {
    DialogTemplate t;
    t.caption = caption;
    t.style = DS_MODALFRAME | DS_CENTER;
    t.width = 280;
    t.height = 136;
    // Labels have id -1 because they are not addressed later. Each label with a mnemonic stands
    // just before the control it names, since the mnemonic moves the focus to the next control
    // that can take it. The folder text has SS_NOPREFIX so that an '&' in a folder name is shown
    // as it is.
    t.items = {
        {"STATIC", "File &Name:", -1, 8, 8, 96, 8, SS_LEFT},
        {"EDIT", "", ID_FILE_NAME, 8, 16, 96, 8, WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL},
        {"LISTBOX", "", ID_FILE_LIST, 8, 24, 96, 80, WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY},
        {"STATIC", "&Directories:", -1, 112, 8, 112, 8, SS_LEFT},
        {"STATIC", "", ID_FOLDER, 112, 16, 112, 8, SS_LEFT | SS_NOPREFIX},
        {"LISTBOX", "", ID_FOLDER_LIST, 112, 24, 112, 80, WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY},
        {"STATIC", "List Files of &Type:", -1, 8, 112, 96, 8, SS_LEFT},
        {"COMBOBOX", "", ID_TYPES, 8, 120, 96, 40, WS_TABSTOP | CBS_DROPDOWNLIST},
        {"BUTTON", "OK", IDOK, 232, 16, 40, 8, WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"BUTTON", "Cancel", IDCANCEL, 232, 32, 40, 8, WS_TABSTOP | BS_PUSHBUTTON},
    };
    return t;
}

// These are the characters that begin a wildcard in fnmatch; accept uses the test to tell a
// pattern from a name.
bool has_wildcard(const std::string &text) {
    return text.find_first_of("*?[") != std::string::npos;
}

// stat follows symbolic links, so a link to a folder counts as a folder. A path that cannot be
// examined counts as none.
bool is_folder(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// An absolute name ignores folder, which lets the user type a full path. The root is handled apart
// to avoid "//name".
std::string joined(const std::string &folder, const std::string &name) {
    if (!name.empty() && name[0] == '/') {
        return name;
    }
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The absolute form of path without "." and ".." parts.
std::string normalised(const std::string &path) {
    // Works on the text alone and does not ask the file system, so symbolic links are not
    // resolved. "/a/b/../c/" gives the parts a and c, hence "/a/c". A ".." at the root is dropped,
    // and a path with no parts left becomes "/".
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The <= lets the last part be handled; after it start is size + 1 and the loop ends.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string &part : parts) {
        out += "/" + part;
    }
    return out.empty() ? "/" : out;
}

// Walks the double-NUL-ended list of pairs: "C files\0*.c;*.h\0\0" gives one pair, "C files" with
// "*.c;*.h". A null filter gives an empty list, which run_file_dialog replaces with a default.
std::vector<std::pair<std::string, std::string>> parse_filters(const char *filter) {
    std::vector<std::pair<std::string, std::string>> filters;
    if (filter == nullptr) {
        return filters;
    }
    const char *p = filter;
    while (*p != '\0') {
        std::string label = p;
        p += label.size() + 1;
        std::string patterns = p;
        p += patterns.size() + 1;
        filters.emplace_back(label, patterns.empty() ? "*" : patterns);
        // An empty pattern text means that the list's final NUL has just been consumed, so p is
        // already past the end and must not be read again.
        if (patterns.empty()) {
            break;
        }
    }
    return filters;
}

// Shows the folder (cut from the left to fit).
void show_folder(HWND dialog, const FileDialog &d) {
    std::string shown = d.folder;
    const int room = 28;
    // Measured in cells, not bytes, since names may hold multibyte characters. A longer path keeps
    // a tail asked for at 25 cells, which with the three dots makes 28.
    if (text_cell_count(shown) > room) {
        shown = "..." + shown.substr(cells_suffix(shown, room - 3));
    }
    SetDlgItemText(dialog, ID_FOLDER, shown.c_str());
}

// Rebuilds both lists and the folder text from d. If the folder cannot be read the lists stay
// empty apart from "[..]", which still offers a way out.
void fill_lists(HWND dialog, FileDialog &d) {
    SendDlgItemMessage(dialog, ID_FILE_LIST, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessage(dialog, ID_FOLDER_LIST, LB_RESETCONTENT, 0, 0);
    show_folder(dialog, d);
    std::vector<std::string> files;
    std::vector<std::string> folders;
    // For folders only the first character of the whole pattern list counts, while files are
    // tested against each pattern by file_dialog_matches.
    bool show_dot = !d.patterns.empty() && d.patterns[0] == '.';
    if (DIR *dir = opendir(d.folder.c_str())) {
        while (dirent *entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            // The full path is needed because the folder shown need not be the process's current
            // folder. Folders skip the pattern test, so they stay reachable under a filter such as
            // "*.c".
            if (is_folder(joined(d.folder, name))) {
                if (name[0] != '.' || show_dot) {
                    folders.push_back(name);
                }
            } else if (file_dialog_matches(name.c_str(), d.patterns.c_str())) {
                files.push_back(name);
            }
        }
        closedir(dir);
    }
    // readdir gives no useful order. The sort compares bytes, so "Zoo" comes before "abc".
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const std::string &name : files) {
        SendDlgItemMessage(dialog, ID_FILE_LIST, LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(name.c_str()));
    }
    // Added before the sorted folders so that it heads the list; the root has no parent and gets
    // none.
    if (d.folder != "/") {
        SendDlgItemMessage(dialog, ID_FOLDER_LIST, LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>("[..]"));
    }
    for (const std::string &name : folders) {
        std::string shown = "[" + name + "]";
        SendDlgItemMessage(dialog, ID_FOLDER_LIST, LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(shown.c_str()));
    }
}

// Normalising here keeps d.folder free of "." and "..", even when "[..]" was chosen. The folder is
// not checked: accept does that before calling.
void enter_folder(HWND dialog, FileDialog &d, const std::string &folder) {
    d.folder = normalised(folder);
    fill_lists(dialog, d);
}

// Blanks around the text are dropped, so a field of blanks alone reads as empty and OK does
// nothing.
std::string dialog_text(HWND dialog, int id) {
    char text[1024] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    std::string s = text;
    while (!s.empty() && s.back() == ' ') {
        s.pop_back();
    }
    while (!s.empty() && s.front() == ' ') {
        s.erase(0, 1);
    }
    return s;
}

std::string list_text(HWND dialog, int id, int index) {
    LRESULT length = SendDlgItemMessage(dialog, id, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    // A negative length is the list box's error answer, as for an index out of range; it must be
    // caught before the cast to an unsigned size.
    if (length < 0) {
        return "";
    }
    // One byte more than the length, because LB_GETTEXT also writes the NUL; the resize below
    // takes it off again.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendDlgItemMessage(dialog, id, LB_GETTEXT, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

void enter_chosen_folder(HWND dialog, FileDialog &d) {
    LRESULT index = SendDlgItemMessage(dialog, ID_FOLDER_LIST, LB_GETCURSEL, 0, 0);
    if (index < 0) {
        return;
    }
    std::string shown = list_text(dialog, ID_FOLDER_LIST, static_cast<int>(index));
    // Guards the subtraction below: list_text returns "" on failure, and size() - 2 would wrap.
    if (shown.size() < 2) {
        return;
    }
    // Strips the brackets that fill_lists added: "[src]" becomes "src". "[..]" in "/a/b" becomes
    // "/a/b/..", which enter_folder reduces to "/a".
    enter_folder(dialog, d, joined(d.folder, shown.substr(1, shown.size() - 2)));
}

// The field shows the pattern again, selected, so that what is typed next replaces it.
void show_pattern(HWND dialog, const FileDialog &d) {
    SetDlgItemText(dialog, ID_FILE_NAME, d.patterns.c_str());
    SendDlgItemMessage(dialog, ID_FILE_NAME, EM_SETSEL, 0, -1);
}

// A null buffer means that the caller does not want this text and counts as success. Text that
// does not fit with its NUL is refused whole, leaving the buffer untouched, rather than cut to a
// different name.
bool copy_out(char *buffer, DWORD room, const std::string &text) {
    if (buffer == nullptr) {
        return true;
    }
    if (text.size() + 1 > room) {
        return false;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// OK with the typed text: a pattern filters, a folder is entered, a file name ends the dialog.
void accept(HWND dialog, FileDialog &d) {
    std::string typed = dialog_text(dialog, ID_FILE_NAME);
    if (typed.empty()) {
        return;
    }
    const char *caption = d.saving ? "Save As" : "Open";
    std::string path = joined(d.folder, typed);
    // Tests what was typed, not the joined path, so that a bracket in the current folder's name
    // does not turn a plain name into a pattern.
    if (has_wildcard(typed)) {
        std::size_t slash = path.rfind('/');
        std::string folder = path.substr(0, slash == 0 ? 1 : slash);
        d.patterns = path.substr(slash + 1);
        if (!is_folder(folder)) {
            MessageBox(dialog, (folder + "\nPath not found.").c_str(), caption,
                       MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        enter_folder(dialog, d, folder);
        show_pattern(dialog, d);
        return;
    }
    // Comes before the default extension is added, so that typing "src" enters an existing folder
    // src instead of naming the file "src.txt".
    if (is_folder(path)) {
        enter_folder(dialog, d, path);
        show_pattern(dialog, d);
        return;
    }
    OPENFILENAME &r = *d.request;
    // Only the part after the last slash is searched for a dot: with the extension "txt",
    // "v1.2/notes" becomes "v1.2/notes.txt", while "notes.c" is left alone.
    if (r.lpstrDefExt != nullptr && r.lpstrDefExt[0] != '\0' &&
        path.find('.', path.rfind('/') + 1) == std::string::npos) {
        path += std::string(".") + r.lpstrDefExt;
    }
    // The typed text may hold ".." parts; the caller gets an absolute path without them, and
    // folder and title are cut from that form.
    path = normalised(path);
    std::size_t slash = path.rfind('/');
    std::string folder = path.substr(0, slash == 0 ? 1 : slash);
    std::string title = path.substr(slash + 1);
    // The folder must exist for Open and Save As alike, whatever the flags say.
    if (!is_folder(folder)) {
        MessageBox(dialog,
                   (folder + "\nPath not found.\nCheck that the right path was given.").c_str(),
                   caption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!d.saving && (r.Flags & OFN_FILEMUSTEXIST) && !exists(path)) {
        MessageBox(dialog, (path + "\nFile not found.").c_str(), caption,
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Any answer but Yes goes back to the dialog with the typed name still in the field.
    if (d.saving && (r.Flags & OFN_OVERWRITEPROMPT) && exists(path)) {
        std::string question = path + " already exists.\nDo you want to replace it?";
        if (MessageBox(dialog, question.c_str(), caption, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
            return;
        }
    }
    if (!copy_out(r.lpstrFile, r.nMaxFile, path) ||
        !copy_out(r.lpstrFileTitle, r.nMaxFileTitle, title)) {
        MessageBox(dialog, "The file name is too long.", caption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Moves the whole process, so relative paths used later start here, and so does the next file
    // dialog that is given no initial folder.
    if (chdir(folder.c_str()) != 0) {
        // The name is still whole: a folder that cannot be entered only keeps the old one.
    }
    EndDialog(dialog, IDOK);
}

// Takes its state from active, not from a message parameter, and declines messages that arrive
// while no file dialog is set.
BOOL file_dialog_procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    FileDialog *d = active;
    if (d == nullptr) {
        return FALSE;
    }
    switch (message) {
    case WM_INITDIALOG: {
        SendDlgItemMessage(dialog, ID_FILE_NAME, EM_LIMITTEXT, 255, 0);
        for (const auto &filter : d->filters) {
            SendDlgItemMessage(dialog, ID_TYPES, CB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(filter.first.c_str()));
        }
        // nFilterIndex counts from 1 and 0 is taken as the first filter. With three filters, 2
        // chooses entry 1, and 5 is out of range and falls back to entry 0.
        std::size_t chosen = d->request->nFilterIndex >= 1 ? d->request->nFilterIndex - 1 : 0;
        if (chosen >= d->filters.size()) {
            chosen = 0;
        }
        d->patterns = d->filters.empty() ? "*" : d->filters[chosen].second;
        SendDlgItemMessage(dialog, ID_TYPES, CB_SETCURSEL, chosen, 0);
        std::string proposed =
            d->request->lpstrFile != nullptr ? std::string(d->request->lpstrFile) : "";
        // A proposed name with a folder opens the dialog there: "/home/src/a.c" shows /home/src
        // with "a.c" in the field. If that folder does not exist, the starting folder and the
        // whole text are kept.
        if (!proposed.empty() && proposed.find('/') != std::string::npos) {
            std::string path = normalised(joined(d->folder, proposed));
            std::size_t slash = path.rfind('/');
            std::string folder = path.substr(0, slash == 0 ? 1 : slash);
            if (is_folder(folder)) {
                d->folder = folder;
                proposed = path.substr(slash + 1);
            }
        }
        SetDlgItemText(dialog, ID_FILE_NAME,
                       proposed.empty() ? d->patterns.c_str() : proposed.c_str());
        // Last, because it needs the folder and patterns settled above.
        fill_lists(dialog, *d);
        return TRUE;
    }
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        WORD code = HIWORD(wParam);
        if (id == IDOK) {
            HWND focus = GetFocus();
            // Enter arrives as IDOK wherever the focus is; in the folder list it must enter the
            // selected folder instead of accepting the name field.
            if (focus == GetDlgItem(dialog, ID_FOLDER_LIST)) {
                enter_chosen_folder(dialog, *d);
            } else {
                accept(dialog, *d);
            }
        } else if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        } else if (id == ID_FILE_LIST && code == LBN_SELCHANGE) {
            LRESULT index = SendDlgItemMessage(dialog, ID_FILE_LIST, LB_GETCURSEL, 0, 0);
            if (index >= 0) {
                SetDlgItemText(dialog, ID_FILE_NAME,
                               list_text(dialog, ID_FILE_LIST, static_cast<int>(index)).c_str());
            }
        } else if (id == ID_FILE_LIST && code == LBN_DBLCLK) {
            // accept reads the name field, so this relies on LBN_SELCHANGE having put the selected
            // name there first.
            accept(dialog, *d);
        } else if (id == ID_FOLDER_LIST && code == LBN_DBLCLK) {
            enter_chosen_folder(dialog, *d);
        } else if (id == ID_TYPES && code == CBN_SELCHANGE) {
            LRESULT index = SendDlgItemMessage(dialog, ID_TYPES, CB_GETCURSEL, 0, 0);
            if (index >= 0 && static_cast<std::size_t>(index) < d->filters.size()) {
                d->patterns = d->filters[static_cast<std::size_t>(index)].second;
                // Written to the caller's request at once, counting from 1 again, so the new index
                // remains even if the dialog is then cancelled.
                d->request->nFilterIndex = static_cast<DWORD>(index + 1);
                // Only a pattern in the field is replaced; a plain file name that the user typed
                // survives a change of type.
                if (has_wildcard(dialog_text(dialog, ID_FILE_NAME))) {
                    SetDlgItemText(dialog, ID_FILE_NAME, d->patterns.c_str());
                }
                fill_lists(dialog, *d);
            }
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Refuses to start without a buffer for the result, since there would be nowhere to put the chosen
// path.
BOOL run_file_dialog(OPENFILENAME *request, bool saving) {
    if (request == nullptr || request->lpstrFile == nullptr || request->nMaxFile == 0) {
        return FALSE;
    }
    FileDialog d{request, saving, "", "*", parse_filters(request->lpstrFilter)};
    // Keeps the type list from being empty when the caller gives no filter.
    if (d.filters.empty()) {
        d.filters.emplace_back("All files (*.*)", "*");
    }
    char here[4096];
    std::string start = request->lpstrInitialDir != nullptr ? request->lpstrInitialDir : "";
    std::string current = getcwd(here, sizeof here) != nullptr ? here : "/";
    // A relative initial folder is taken from the current one and an absolute one stands alone. If
    // it is empty or not a folder, the current folder is used, or "/" when getcwd failed.
    d.folder = normalised(
        start.empty() || !is_folder(joined(current, start)) ? current : joined(current, start));
    // Saved and put back so that a dialog run from inside another one does not leave the outer one
    // without its state. d outlives every use through active, because the call below returns only
    // when the dialog has ended.
    FileDialog *outer = active;
    active = &d;
    const char *caption = request->lpstrTitle != nullptr ? request->lpstrTitle
                          : saving                       ? "Save As"
                                                         : "Open";
    int result = DialogBoxIndirectParam(nullptr, file_dialog_template(caption), request->hwndOwner,
                                        file_dialog_procedure, 0);
    active = outer;
    // Anything but IDOK, a dialog that could not be made included, counts as no choice.
    return result == IDOK ? TRUE : FALSE;
}

// --- the font chooser -----------------------------------------------------------------------

struct FontChoice {
    std::vector<LOGFONT> fonts;
    std::vector<int> sizes;  // points; none on a desktop whose fonts are its cells
    // The caller's own LOGFONT: read to preselect a face and size, written only when a choice is
    // taken.
    LOGFONT *result = nullptr;
    // Whether to show the note that the terminal chooses the real font.
    bool cells = true;
};

// A font's height (pixels; its em when negative) in points on this desktop, and back.
int points_of_height(int height) {
    // At 96 pixels and 72 points to the inch, a height of -16 at scale 1 is 12 points, and -32 at
    // scale 2 is also 12. The lower bound of 0.5 keeps a zero scale from dividing; height 0, which
    // asks for a default, counts as 10 points.
    double scale = std::max(desktop_backend().metrics().scale, 0.5);
    return height == 0 ? 10 : static_cast<int>(std::lround(std::abs(height) * 72.0 / 96.0 / scale));
}

int height_of_points(int points) {
    // Negative so that the height means the font's em, matching what points_of_height reads back.
    return -pixels_for_points(points, desktop_backend().metrics().scale);
}

// The entry of list whose text is text; 0 when none is.
LRESULT entry_named(HWND dialog, int list, const char *text) {
    LRESULT found = SendDlgItemMessage(dialog, list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(text));
    // Falling back to the first entry leaves something selected when the proposed face or size is
    // not offered.
    return found >= 0 ? found : 0;
}

void fill_font_lists(HWND dialog, const FontChoice &c) {
    for (const LOGFONT &font : c.fonts) {
        SendDlgItemMessage(dialog, ID_FONT_LIST, LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(font.lfFaceName));
    }
    SendDlgItemMessage(dialog, ID_FONT_LIST, LB_SETCURSEL,
                       static_cast<WPARAM>(entry_named(dialog, ID_FONT_LIST, c.result->lfFaceName)),
                       0);
    for (int points : c.sizes) {
        // The temporary string lives until the end of the full call, long enough for the message
        // to read it.
        SendDlgItemMessage(dialog, ID_SIZE_LIST, LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(std::to_string(points).c_str()));
    }
    // The size list box is in the template only when there are sizes.
    if (!c.sizes.empty()) {
        std::string current = std::to_string(points_of_height(c.result->lfHeight));
        SendDlgItemMessage(dialog, ID_SIZE_LIST, LB_SETCURSEL,
                           static_cast<WPARAM>(entry_named(dialog, ID_SIZE_LIST, current.c_str())),
                           0);
    }
}

// The face and size chosen into the result; false when no face is chosen.
bool take_font_choice(HWND dialog, FontChoice &c) {
    LRESULT index = SendDlgItemMessage(dialog, ID_FONT_LIST, LB_GETCURSEL, 0, 0);
    if (index < 0 || static_cast<std::size_t>(index) >= c.fonts.size()) {
        return false;
    }
    // Large enough because the list's entries were filled from lfFaceName fields of this same
    // size.
    char face[LF_FACESIZE] = {};
    SendDlgItemMessage(dialog, ID_FONT_LIST, LB_GETTEXT, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(face));
    // Copies the whole enumerated record, so weight, style and the rest of the caller's font are
    // replaced too. Among fonts of the same face name the last one wins.
    for (const LOGFONT &font : c.fonts) {
        if (std::strcmp(font.lfFaceName, face) == 0) {
            *c.result = font;
        }
    }
    LRESULT size = SendDlgItemMessage(dialog, ID_SIZE_LIST, LB_GETCURSEL, 0, 0);
    if (size >= 0 && static_cast<std::size_t>(size) < c.sizes.size()) {
        // Must follow the copy above, which would overwrite the height. Width 0 leaves the width
        // to be derived from the height. With no size list, the enumerated font's own height
        // stays.
        c.result->lfHeight = height_of_points(c.sizes[static_cast<std::size_t>(size)]);
        c.result->lfWidth = 0;
    }
    return true;
}

// The font chooser's counterpart of active, set by ChooseFont for as long as its dialog runs.
FontChoice *choosing = nullptr;

// EnumFonts callback: data is the FontChoice given to EnumFonts, and the record is copied for use
// after the enumeration. A nonzero return asks for the next font.
int collect_font(const LOGFONT *font, const TEXTMETRIC *, int, LPARAM data) {
    auto *choice = reinterpret_cast<FontChoice *>(data);
    choice->fonts.push_back(*font);
    return 1;
}

BOOL font_dialog_procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    FontChoice *c = choosing;
    if (c == nullptr) {
        return FALSE;
    }
    switch (message) {
    case WM_INITDIALOG:
        fill_font_lists(dialog, *c);
        return TRUE;
    case WM_COMMAND:
        // The lists also send WM_COMMAND when the selection moves, so the notification code must
        // be checked before one of them counts as OK.
        if (LOWORD(wParam) == IDOK ||
            ((LOWORD(wParam) == ID_FONT_LIST || LOWORD(wParam) == ID_SIZE_LIST) &&
             HIWORD(wParam) == LBN_DBLCLK)) {
            // With no face chosen the dialog stays open and the caller's font is unchanged.
            if (!take_font_choice(dialog, *c)) {
                return TRUE;
            }
            EndDialog(dialog, IDOK);
        } else if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

bool file_dialog_matches(const char *name, const char *patterns) {
    if (name == nullptr || patterns == nullptr) {
        return false;
    }
    std::string list = patterns;
    bool dot_name = name[0] == '.';
    std::size_t start = 0;
    // Tries the patterns one by one and stops at the first match: "*.c; *.h" is split at ';' and
    // the leading blank dropped, so "gdi.h" matches the second.
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        std::string pattern = list.substr(start, end - start);
        while (!pattern.empty() && pattern.front() == ' ') {
            pattern.erase(0, 1);
        }
        // "*.*" is every file, as the filter "All files (*.*)" means, also those without a dot.
        if (pattern == "*.*") {
            pattern = "*";
        }
        bool dot_pattern = !pattern.empty() && pattern[0] == '.';
        // Empty patterns, as in "*.c;;", match nothing. A dot file needs a pattern that itself
        // starts with ".": ".*" lists ".profile", while "*" does not. FNM_PERIOD holds fnmatch to
        // the same rule.
        if (!pattern.empty() && (!dot_name || dot_pattern) &&
            fnmatch(pattern.c_str(), name, FNM_PERIOD) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

BOOL GetOpenFileName(OPENFILENAME *request) {
    return run_file_dialog(request, false);
}

BOOL GetSaveFileName(OPENFILENAME *request) {
    return run_file_dialog(request, true);
}

BOOL ChooseFont(CHOOSEFONT *request) {
    // lpLogFont carries both the proposal and the result, so the dialog cannot do without it.
    if (request == nullptr || request->lpLogFont == nullptr) {
        return FALSE;
    }
    FontChoice choice;
    choice.result = request->lpLogFont;
    // A desktop of cells with faces of its own draws them in the face chosen: no note then.
    choice.cells = desktop_has_character_cells() && desktop_backend().font_faces().empty();
    HDC dc = GetDC(nullptr);
    EnumFonts(dc, nullptr, collect_font, reinterpret_cast<LPARAM>(&choice));
    ReleaseDC(nullptr, dc);
    // Filtered before the sizes are asked for, so that they come from a face that is really
    // offered.
    if (request->Flags & CF_FIXEDPITCHONLY) {
        choice.fonts.erase(
            std::remove_if(choice.fonts.begin(), choice.fonts.end(),
                           [](const LOGFONT &f) { return !(f.lfPitchAndFamily & FIXED_PITCH); }),
            choice.fonts.end());
    }
    // The sizes come from the first face left and serve whichever face is chosen. On a character
    // desktop the list stays empty, which selects the layout without a size list below.
    if (!desktop_has_character_cells() && !choice.fonts.empty()) {
        choice.sizes = desktop_backend().font_sizes(choice.fonts.front().lfFaceName);
    }
    DialogTemplate t;
    t.caption = "Font";
    t.style = DS_MODALFRAME | DS_CENTER;
    t.width = 200;
    // The note added below ends at 56 + 24 = 80 units, so the dialog needs the greater height to
    // hold it.
    t.height = choice.cells ? 88 : 72;
    if (choice.sizes.empty()) {
        t.items = {
            {"STATIC", "&Font:", -1, 8, 8, 120, 8, SS_LEFT},
            {"LISTBOX", "", ID_FONT_LIST, 8, 16, 120, 32, WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY},
            {"BUTTON", "OK", IDOK, 144, 16, 40, 8, WS_TABSTOP | BS_DEFPUSHBUTTON},
            {"BUTTON", "Cancel", IDCANCEL, 144, 32, 40, 8, WS_TABSTOP | BS_PUSHBUTTON},
        };
    } else {
        t.items = {
            {"STATIC", "&Font:", -1, 8, 8, 96, 8, SS_LEFT},
            {"LISTBOX", "", ID_FONT_LIST, 8, 16, 96, 40, WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY},
            {"STATIC", "&Size:", -1, 110, 8, 32, 8, SS_LEFT},
            {"LISTBOX", "", ID_SIZE_LIST, 110, 16, 32, 40, WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY},
            {"BUTTON", "OK", IDOK, 152, 16, 40, 14, WS_TABSTOP | BS_DEFPUSHBUTTON},
            {"BUTTON", "Cancel", IDCANCEL, 152, 34, 40, 14, WS_TABSTOP | BS_PUSHBUTTON},
        };
    }
    // cells is true only on a character desktop, where sizes is empty, so this works on the layout
    // without sizes. Position 2 is after the font label and its list, before the buttons.
    if (choice.cells) {
        t.items.insert(t.items.begin() + 2,
                       DialogItemTemplate{"STATIC",
                                          "A terminal has one cell font: the\n"
                                          "terminal's own settings choose the\n"
                                          "real face and size.",
                                          -1, 8, 56, 184, 24, SS_LEFT});
    }
    // Saved and restored like active in run_file_dialog; choice stays alive on this stack until
    // the dialog has ended.
    FontChoice *outer = choosing;
    choosing = &choice;
    int result = DialogBoxIndirectParam(nullptr, t, request->hwndOwner, font_dialog_procedure, 0);
    choosing = outer;
    return result == IDOK ? TRUE : FALSE;
}

}  // namespace quill
