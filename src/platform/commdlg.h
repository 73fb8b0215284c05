// The common dialogs: Open and Save As over the file system, and the font chooser.
//
// Open and Save As show a "File Name:" field with the files of the current folder below it, the
// current folder with its folder list, and "List Files of Type:" with the filters given. There
// are no drives. A typed pattern such as *.c filters the list; a typed folder name enters it;
// dot files are listed only when the pattern starts with ".". A double click (or Enter) on a
// folder enters it, on a file chooses it. The chosen file's folder becomes the current folder.
#pragma once

#include "platform/gdi.h"
#include "platform/windows.h"

namespace quill {

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;  // Save As asks before replacing a file
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_SHOWHELP = 0x00000010;  // kept; the dialogs have no Help button
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;  // Open refuses a name that does not exist

struct OPENFILENAME {
    HWND hwndOwner = nullptr;           // disabled while the dialog runs; may be null
    const char *lpstrFilter = nullptr;  // pairs of NUL-terminated texts (label, patterns), ended
                                        // by an empty one; patterns separated by ';'
    DWORD nFilterIndex = 1;             // the filter shown first, from 1; the one chosen after
    char *lpstrFile = nullptr;          // in: the proposed name; out: the chosen full path
    DWORD nMaxFile = 0;                 // room of lpstrFile, NUL included
    char *lpstrFileTitle = nullptr;     // out: the chosen name without its folder (may be null)
    DWORD nMaxFileTitle = 0;            // room of lpstrFileTitle
    const char *lpstrInitialDir = nullptr;  // the folder shown first; null or "": the current one
    const char *lpstrTitle = nullptr;       // the caption; null: "Open" or "Save As"
    DWORD Flags = 0;                        // OFN_*
    const char *lpstrDefExt = nullptr;      // added to a name without a "." (null: nothing)
};

// Runs the dialog; TRUE when a file was chosen (then lpstrFile and lpstrFileTitle hold it).
BOOL GetOpenFileName(OPENFILENAME *request);
BOOL GetSaveFileName(OPENFILENAME *request);

constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr DWORD CF_EFFECTS = 0x00000100;
constexpr DWORD CF_FIXEDPITCHONLY = 0x00004000;
constexpr DWORD CF_FORCEFONTEXIST = 0x00010000;

struct CHOOSEFONT {
    HWND hwndOwner = nullptr;
    LOGFONT *lpLogFont = nullptr;  // in: the font proposed (CF_INITTOLOGFONTSTRUCT); out: chosen
    DWORD Flags = 0;               // CF_*
    int nFontType = SCREEN_FONTTYPE;
};

// Lists the desktop's fonts (EnumFonts) to choose from. A character desktop has one cell font:
// the dialog shows it and says that the terminal's own settings choose the real face and size.
BOOL ChooseFont(CHOOSEFONT *request);

// Which names of a folder's entries the file list shows for a pattern list such as "*.c;*.h":
// dot files only when a pattern starts with ".".
bool file_dialog_matches(const char *name, const char *patterns);

}  // namespace quill
