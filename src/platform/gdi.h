// Drawing: device contexts, fonts, text, colours, pens, brushes, rectangles, lines and the XOR
// raster operation. A window's device context draws into the desktop's surface, clipped to the
// parts of the window that are not covered (and, between BeginPaint and EndPaint, to the update
// rectangle). Coordinates are the window's client coordinates in desktop units.
//
// On a character desktop every font is the desktop's one cell font: a character is one unit by
// one, a fixed font's "W" is 1 by 1, and EnumFonts reports the cell font under any face asked for.
#pragma once

#include "platform/wintypes.h"

namespace quill {

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;    // the background still needs erasing (WM_ERASEBKGND did not erase it)
    RECT rcPaint;   // the update rectangle
    BOOL fRestore;  // unused
    BOOL fIncUpdate;
};

constexpr int LF_FACESIZE = 32;

struct LOGFONT {
    int lfHeight;
    int lfWidth;
    int lfEscapement;
    int lfOrientation;
    int lfWeight;  // 400 normal, 700 bold
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;         // bit 0: fixed pitch
    char lfFaceName[LF_FACESIZE];  // NUL-terminated
};

struct TEXTMETRIC {
    int tmHeight;
    int tmAscent;
    int tmDescent;
    int tmInternalLeading;
    int tmExternalLeading;
    int tmAveCharWidth;
    int tmMaxCharWidth;
    int tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;  // bit 0 set: variable pitch (as the system reports it)
    BYTE tmCharSet;
    int tmOverhang;
    int tmDigitizedAspectX;
    int tmDigitizedAspectY;
};

constexpr BYTE FIXED_PITCH = 1;     // lfPitchAndFamily
constexpr BYTE VARIABLE_PITCH = 2;  //
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE TMPF_FIXED_PITCH = 1;  // tmPitchAndFamily: set for a VARIABLE pitch font
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr int RASTER_FONTTYPE = 0x0001;
constexpr int SCREEN_FONTTYPE = 0x2000;

// Stock objects (never deleted: DeleteObject on one does nothing and succeeds).
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int SYSTEM_FIXED_FONT = 16;
HGDIOBJ GetStockObject(int object);

HDC GetDC(HWND window);        // the client area of window; null window: the whole desktop
HDC GetWindowDC(HWND window);  // the whole window, its non-client parts too (window coordinates)
int ReleaseDC(HWND window, HDC dc);
HDC BeginPaint(HWND window, PAINTSTRUCT *paint);  // takes the update region, erasing as asked
BOOL EndPaint(HWND window, const PAINTSTRUCT *paint);

HFONT CreateFontIndirect(const LOGFONT *font);
constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;
HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
// Selects object (a font, pen or brush) into dc; returns the one it replaces, null on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Deletes a font, pen or brush the program made. Refused (false) while it is selected into a
// device context; stock objects are never deleted.
BOOL DeleteObject(HGDIOBJ object);
int GetObject(HGDIOBJ object, int room, void *buffer);  // a font's LOGFONT

// Calls procedure for each font of face (null: one per face) until it returns 0; returns the
// last value it returned. On a character desktop each face asked for names the cell font.
using FONTENUMPROC = int (*)(const LOGFONT *, const TEXTMETRIC *, int font_type, LPARAM data);
int EnumFonts(HDC dc, const char *face, FONTENUMPROC procedure, LPARAM data);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC *metrics);
BOOL GetTextExtentPoint(HDC dc, const char *text, int length, SIZE *size);
DWORD GetTextExtent(HDC dc, const char *text, int length);  // width in the low, height in the high

// Text and its colours. length is the byte count (text need not be NUL-terminated).
BOOL TextOut(HDC dc, int x, int y, const char *text, int length);
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
COLORREF SetTextColor(HDC dc, COLORREF colour);  // returns the previous one
COLORREF SetBkColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);
COLORREF GetTextColor(HDC dc);
COLORREF GetBkColor(HDC dc);

// Shapes: Rectangle outlines with the pen and fills with the brush; FillRect fills with brush.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
int FillRect(HDC dc, const RECT *rect, HBRUSH brush);
constexpr int R2_BLACK = 1;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_COPYPEN = 13;
constexpr int R2_WHITE = 16;
// Sets how shapes combine with what is there; returns the previous mode. R2_XORPEN makes a
// rectangle XOR its colour in (drawn twice, it is gone).
int SetROP2(HDC dc, int mode);
DWORD MoveTo(HDC dc, int x, int y);  // the previous position: x in the low word, y in the high
BOOL MoveToEx(HDC dc, int x, int y, POINT *previous);
BOOL LineTo(HDC dc, int x, int y);  // a line from the current position, which becomes (x, y)

COLORREF GetSysColor(int index);
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_BTNTEXT = 18;

// Fonts, pens and brushes still alive that the program made (for tests of the pairing).
int gdi_live_objects();

}  // namespace quill
