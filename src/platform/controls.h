// The dialog controls: static text, frames and the icon (class "STATIC"), push buttons, check
// boxes and radio buttons (automatic and not) and group boxes ("BUTTON"), single-line edit fields
// ("EDIT"), list boxes ("LISTBOX") and combo boxes ("COMBOBOX", drop-down and drop-down list), with
// their messages and notifications, and the dialog calls that set and read them.
//
// A control tells its parent of what happened with WM_COMMAND (low word of wParam its id, high
// word the notification, lParam the control). On a character desktop a check box shows as
// "[X] Label", a radio button as "(*) Label", a group box as a frame with its label on the top
// line, an edit field as a white row, a list box as rows with the selected one marked and a
// scroll bar when the items do not fit, a combo box as its edit field (or its chosen text) with
// a "v" button that drops its list below.
#pragma once

#include "platform/dialogs.h"

namespace quill {

// Button styles (the low four bits) and messages.
constexpr DWORD BS_CHECKBOX = 0x0002;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_RADIOBUTTON = 0x0004;
constexpr DWORD BS_3STATE = 0x0005;
constexpr DWORD BS_AUTO3STATE = 0x0006;
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
constexpr DWORD BS_TYPEMASK = 0x000F;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;  // wParam: BST_*
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;
constexpr WPARAM BST_INDETERMINATE = 2;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;  // an edit field: the dialog selects all on Tab

// Static frames and icons.
constexpr DWORD SS_TYPEMASK = 0x001F;
constexpr DWORD SS_ICON = 0x0003;
constexpr DWORD SS_BLACKFRAME = 0x0007;
constexpr DWORD SS_ETCHEDFRAME = 0x0012;

// Edit fields.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr UINT EM_GETSEL = 0x00B0;      // result: start in the low word, end in the high word
constexpr UINT EM_SETSEL = 0x00B1;      // wParam start, lParam end (-1: the end of the text)
constexpr UINT EM_REPLACESEL = 0x00C2;  // lParam: the text (cut at the limit)
constexpr UINT EM_LIMITTEXT = 0x00C5;   // wParam: most bytes the field takes (0: 32767)
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;

// List boxes.
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_STANDARD = 0x00A00003;
constexpr UINT LB_ADDSTRING = 0x0180;     // lParam: text; the index it went to
constexpr UINT LB_INSERTSTRING = 0x0181;  // wParam: index (-1: the end)
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETCURSEL = 0x0186;  // wParam: index (-1: none)
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;     // wParam: index; lParam: a buffer big enough
constexpr UINT LB_GETTEXTLEN = 0x018A;  //
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_SELECTSTRING = 0x018C;  // wParam: start (-1: the top); lParam: a prefix
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_FINDSTRING = 0x018F;  // by prefix, without case, after wParam
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
constexpr LRESULT LB_ERR = -1;
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;

// Combo boxes.
constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_SORT = 0x0100;
constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_SETEDITSEL = 0x0142;  // lParam: start low, end high
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;  // wParam: TRUE drops the list, FALSE closes it
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr LRESULT CB_ERR = -1;
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_DBLCLK = 2;
constexpr WORD CBN_EDITCHANGE = 5;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;

BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks id and unchecks every other radio button from first to last.
BOOL CheckRadioButton(HWND dialog, int first, int last, int id);
UINT GetDlgItemInt(HWND dialog, int id, BOOL *translated, BOOL is_signed);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);

// The window procedures of the classes (registered by dialogs_register_classes).
LRESULT static_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT button_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT edit_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT list_box_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT combo_box_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Whether a BUTTON of this style is a check box, radio button or group box.
bool is_check_style(DWORD style);

// Whether a static of this style is a frame drawn under the other controls.
constexpr bool is_frame_style(DWORD style) {
    return (style & SS_TYPEMASK) == SS_BLACKFRAME || (style & SS_TYPEMASK) == SS_ETCHEDFRAME;
}

void controls_reset();  // every control record forgotten (for tests)

}  // namespace quill
