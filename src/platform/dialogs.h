// Modal dialogs and message boxes. A dialog is a window made from a template: its controls are
// child windows (static texts and push buttons so far), the keyboard moves between those with
// WS_TABSTOP (Tab, Shift+Tab, the arrow keys among buttons), Enter presses the default button
// (the focused push button, else the template's BS_DEFPUSHBUTTON, else IDOK), Escape sends
// IDCANCEL, and the first letter marked with '&' in a button's text presses it.
//
// Template coordinates are dialog units: a quarter of the system font's cell width across and an
// eighth of its height down (on a character desktop 4 units make a column, 8 a row).
#pragma once

#include <string>
#include <vector>

#include "platform/windows.h"

namespace quill {

// Control ids of the standard buttons (and MessageBox's results).
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// MessageBox types: buttons, icon and default button.
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr UINT MB_ICONMASK = 0x00F0;
constexpr UINT MB_DEFBUTTON1 = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_DEFMASK = 0x0F00;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;

// Shows text (lines split at '\n', long lines wrapped at blanks) under caption in a modal box
// with the buttons of type, centred on the desktop, and waits for the answer: IDOK, IDCANCEL,
// IDYES or IDNO. Escape answers IDCANCEL where there is a Cancel button, else IDNO where there
// is a No button, else IDOK. owner (may be null) is disabled while the box is up. When the
// desktop's input has ended the box answers as Escape would. A null text is empty, a null
// caption is "Error".
int MessageBox(HWND owner, const char *text, const char *caption, UINT type);

// Control styles.
constexpr DWORD SS_LEFT = 0x0000;  // static text
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD SS_NOPREFIX = 0x0080;  // the text's '&' is shown, not taken as a mnemonic mark
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD DS_MODALFRAME = 0x0080;  // dialog styles
constexpr DWORD DS_CENTER = 0x0800;      // centred on the desktop (else at x, y of the owner)

// A control tells its dialog of what happened with WM_COMMAND: the low word of wParam is its id,
// the high word the notification, lParam the control. (A menu command has lParam null.)
constexpr WORD BN_CLICKED = 0;
constexpr UINT BM_SETSTYLE = 0x00F4;       // wParam: BS_PUSHBUTTON or BS_DEFPUSHBUTTON
constexpr UINT BM_CLICK = 0x00F5;          // the button acts as if clicked
constexpr UINT DM_GETDEFID = WM_USER + 0;  // LOWORD of the result: the default button's id
constexpr UINT DM_SETDEFID = WM_USER + 1;  // wParam: the new default button's id
constexpr LRESULT DC_HASDEFID = 0x534B;    // HIWORD of DM_GETDEFID's result when there is one

// WM_GETDLGCODE results: which keys a control keeps for itself.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

struct DialogItemTemplate {
    std::string class_name;   // "STATIC", "BUTTON" (later issues add more)
    std::string text;         // '&' marks the mnemonic letter of a button
    int id;                   // control id (-1: none)
    int x, y, width, height;  // dialog units in the dialog's client area
    DWORD style;              // WS_* | SS_* or BS_*; WS_CHILD and WS_VISIBLE are implied
};

struct DialogTemplate {
    std::string caption;
    int x, y, width, height;  // dialog units; x, y ignored with DS_CENTER
    DWORD style;              // DS_* and WS_* bits
    std::string font_face;    // kept for pixel desktops; the cell font on a character desktop
    int font_points = 0;      //
    std::vector<DialogItemTemplate> items;
};

// A centred modal dialog with the given caption and size (dialog units) in the dialogs' 8-point
// face; its controls are added to items.
DialogTemplate modal_dialog_template(const char *caption, int width, int height);

// A dialog procedure: TRUE when it handled the message (its result then is DWL_MSGRESULT).
using DLGPROC = BOOL (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Templates by name, for DialogBox (the programs resources).
void register_dialog_template(const std::string &name, const DialogTemplate &dialog_template);

// Runs a modal dialog: creates it and its controls, sends WM_INITDIALOG (a TRUE result focuses
// the first tab stop), disables owner and runs a message loop until EndDialog. Returns EndDialog's
// result, or -1 when the dialog cannot be made (unknown template, a control class that does not
// exist). A WM_QUIT ends the loop too (the quit is posted again, the result is IDCANCEL).
int DialogBox(HINSTANCE instance, const char *template_name, HWND owner, DLGPROC procedure);
int DialogBoxParam(HINSTANCE instance, const char *template_name, HWND owner, DLGPROC procedure,
                   LPARAM init_param);
int DialogBoxIndirectParam(HINSTANCE instance, const DialogTemplate &dialog_template, HWND owner,
                           DLGPROC procedure, LPARAM init_param);
BOOL EndDialog(HWND dialog, int result);  // the loop ends after the current message

// Handles the dialog keys of a message meant for dialog or one of its controls; true when it
// took the message.
BOOL IsDialogMessage(HWND dialog, MSG *message);

HWND GetDlgItem(HWND dialog, int id);
BOOL SetDlgItemText(HWND dialog, int id, const char *text);
UINT GetDlgItemText(HWND dialog, int id, char *buffer, int room);  // bounded, NUL-terminated
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// Converts rect from dialog units to desktop units.
BOOL MapDialogRect(HWND dialog, RECT *rect);
LONG GetDialogBaseUnits();  // units per 4 dialog units across (low), per 8 down (high)

// The dialog manager's classes ("STATIC", "BUTTON" and the dialog window's own); registered on
// first use and after windows_reset.
void dialogs_register_classes();

}  // namespace quill
