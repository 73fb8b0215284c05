// Windows, window classes, the message queue, painting requests, scroll bars, the mouse capture
// and the keyboard focus, system metrics, the beep and dropped files. One thread: every window
// procedure runs inside GetMessage/DispatchMessage or SendMessage on the caller's stack.
//
// Coordinates are desktop units (cells on a character desktop). A window's rectangle is kept in
// its parent's client coordinates (desktop coordinates for a top-level window). The non-client
// area is the border (WS_BORDER, WS_THICKFRAME, WS_DLGFRAME: SM_CXBORDER each side), the caption
// (WS_CAPTION: SM_CYCAPTION), the menu row (a menu given to CreateWindow: SM_CYMENU) and the
// vertical scroll bar column (WS_VSCROLL: SM_CXVSCROLL, on the right).
#pragma once

#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace quill {

struct WNDCLASS {
    UINT style;                 // CS_*
    WNDPROC lpfnWndProc;        // the class's window procedure
    int cbClsExtra;             // unused (0)
    int cbWndExtra;             // unused (0)
    HINSTANCE hInstance;        //
    HICON hIcon;                // kept, not shown
    HCURSOR hCursor;            // kept, not shown
    HBRUSH hbrBackground;       // DefWindowProc's WM_ERASEBKGND fills with it; null: no erasing
    const char *lpszMenuName;   // kept for the menus (null: none)
    const char *lpszClassName;  // the class's name (compared without case)
};

struct CREATESTRUCT {
    void *lpCreateParams;  // CreateWindow's last argument
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    DWORD style;
    const char *lpszName;
    const char *lpszClass;
};

// The pointer shapes a class may name (WNDCLASS::hCursor, from LoadCursor). A pixel desktop
// shows the one of the window whose client area the pointer is over (an I-beam over text), the
// arrow elsewhere; a desktop of cells has a pointer of its own.
constexpr const char *IDC_ARROW = "#32512";
constexpr const char *IDC_IBEAM = "#32513";
HCURSOR LoadCursor(HINSTANCE instance, const char *name);  // null for a name it does not know

// Registers a class. False when the name is taken, empty, or the procedure is null.
BOOL RegisterClass(const WNDCLASS *window_class);
BOOL UnregisterClass(const char *class_name, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, const char *class_name, WNDCLASS *window_class);

// Creates a window of a registered class: WM_NCCREATE, WM_CREATE (a result of -1 destroys it and
// CreateWindow returns null), then WM_SIZE with its client size; WS_VISIBLE shows it (its first
// WM_PAINT comes from the queue). CW_USEDEFAULT as x places it at the desktop's top-left corner;
// as width it makes a top-level window as big as the desktop (a child: its parent's client
// area). A child's menu is its control id. The controls' classes ("STATIC", "BUTTON") always
// exist. On a desktop whose frames fill it, a top-level WS_THICKFRAME window always covers the
// whole desktop: asked for another size from outside its own WM_SIZE, it keeps its size and a
// WM_SIZE of that size is posted to it, so that what it holds settles to the desktop.
HWND CreateWindow(const char *class_name, const char *window_name, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                  void *create_params);
// Destroys the window and its children (children first get WM_DESTROY after their parent);
// releases the capture and moves the focus away from them. False for an invalid handle.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);  // a live window
HWND GetParent(HWND window);
HWND GetDesktopWindow();  // null: top-level windows have no parent here
HWND FindWindow(const char *class_name, const char *window_name);  // null arguments match all
HWND GetWindow(HWND window, UINT relation);                        // GW_*
constexpr UINT GW_HWNDNEXT = 2;  // the next sibling (below in the z-order)
constexpr UINT GW_CHILD = 5;     // the first child (top of the z-order)
HWND GetTopWindow(HWND parent);  // parent null: the top-most top-level window

BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL GetClientRect(HWND window, RECT *rect);  // (0, 0, client width, client height)
BOOL GetWindowRect(HWND window, RECT *rect);  // desktop coordinates
BOOL ClientToScreen(HWND window, POINT *point);
BOOL ScreenToClient(HWND window, POINT *point);
BOOL ShowWindow(HWND window, int command);  // the previous visibility
BOOL IsWindowVisible(HWND window);          // it and every ancestor visible
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
BOOL BringWindowToTop(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);  // the previous state was disabled
BOOL IsWindowEnabled(HWND window);
BOOL SetWindowText(HWND window, const char *text);       // sends WM_SETTEXT
int GetWindowText(HWND window, char *buffer, int room);  // bounded by room, NUL-terminated
int GetWindowTextLength(HWND window);
LONG GetWindowLong(HWND window, int index);  // GWL_ID, GWL_STYLE, GWL_USERDATA, DWL_*
LONG SetWindowLong(HWND window, int index, LONG value);
WNDPROC GetWindowProc(HWND window);                     // GWL_WNDPROC in a form that fits a pointer
WNDPROC SetWindowProc(HWND window, WNDPROC procedure);  // returns the old one
int GetDlgCtrlID(HWND window);
HINSTANCE GetWindowInstance(HWND window);

// Focus, capture and keys.
HWND SetFocus(HWND window);  // WM_KILLFOCUS to the old, WM_SETFOCUS to the new; returns the old
HWND GetFocus();
HWND GetActiveWindow();        // the top-level window of the focus (or the top-most one)
HWND SetCapture(HWND window);  // every mouse message goes to window; returns the old capture
BOOL ReleaseCapture();
HWND GetCapture();
// Whether the key (VK_*) is down as of the latest input taken from the desktop: the high bit
// (0x8000) when down, else 0. VK_SHIFT, VK_CONTROL and VK_MENU report the modifiers of the
// latest key or mouse event; VK_LBUTTON, VK_RBUTTON, VK_MBUTTON the buttons.
short GetAsyncKeyState(int virtual_key);
short GetKeyState(int virtual_key);
BOOL GetCursorPos(POINT *point);  // desktop coordinates of the latest mouse event

// The message queue. GetMessage returns posted messages first, then WM_PAINT for a window with
// an update region, then waits for the desktop's input (presenting the surface first) and
// turns it into messages. False for WM_QUIT. filter_min and filter_max (both 0: all) and window
// (null: all) select what is taken.
BOOL GetMessage(MSG *message, HWND window, UINT filter_min, UINT filter_max);
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
// As GetMessage but never waits; false when nothing matches.
BOOL PeekMessage(MSG *message, HWND window, UINT filter_min, UINT filter_max, UINT remove);
// Posts WM_CHAR (WM_SYSCHAR with Alt) for a WM_KEYDOWN (WM_SYSKEYDOWN) of a key that makes a
// character: Escape, Enter, Tab, Backspace, letters with Ctrl or Alt. True when it posted one.
BOOL TranslateMessage(const MSG *message);
LRESULT DispatchMessage(const MSG *message);
// Calls the window's procedure at once and returns its result; 0 for an invalid window.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues the message behind those already posted. A null window posts to the thread.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exit_code);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
DWORD GetMessageTime();
// A second left press on the same spot within this many milliseconds (default 500) is a
// double-click: a window whose class has CS_DBLCLKS gets WM_LBUTTONDBLCLK instead of the
// second WM_LBUTTONDOWN. SetDoubleClickTime(0) restores the default.
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT milliseconds);
// Sleep-free wait for input: returns once a message could be taken (for loops that poll).
BOOL WaitMessage();
// As WaitMessage, for at most timeout_ms milliseconds: false when no message came in that time.
BOOL WaitMessageTimeout(int timeout_ms);

// Painting requests. The update region of a window is one rectangle (the union of what was
// invalidated); it produces one WM_PAINT however often it grows.
BOOL InvalidateRect(HWND window, const RECT *rect, BOOL erase);  // rect null: the client area
BOOL ValidateRect(HWND window, const RECT *rect);
BOOL GetUpdateRect(HWND window, RECT *rect, BOOL erase);  // false when there is none
BOOL UpdateWindow(HWND window);  // sends WM_PAINT now when the window has an update region

// The vertical scroll bar of a WS_VSCROLL window, drawn in its non-client column: arrows at both
// ends, the track between, the thumb at the position. A click on an arrow sends WM_VSCROLL
// SB_LINEUP/SB_LINEDOWN, on the track above or below the thumb SB_PAGEUP/SB_PAGEDOWN;
// dragging the thumb sends SB_THUMBTRACK with each new position and SB_THUMBPOSITION on
// release; every release ends with SB_ENDSCROLL. The wheel makes three line steps a notch.
// An empty range (minimum = maximum) shows no thumb and keeps the column.
int SetScrollPos(HWND window, int bar, int position, BOOL redraw);  // returns the old position
int GetScrollPos(HWND window, int bar);
void SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw);
void GetScrollRange(HWND window, int bar, int *minimum, int *maximum);

// Metrics of the desktop (see wintypes.h for the indexes). On a character desktop a cell is one
// unit wide and one high: SM_CXVSCROLL 1, SM_CYMENU 1, SM_CYCAPTION 0, SM_CXBORDER 0.
int GetSystemMetrics(int index);
BOOL SystemParametersInfo(UINT action, UINT parameter, void *value, UINT update);
// Height of the status bar along the bottom of a frame: 25 units on a pixel desktop, one cell
// on a character desktop.
int status_bar_height();
bool desktop_has_character_cells();
// A desktop of cells drawn in pixels draws them in face from now on (its grid then changes
// size as a resize does); false when the desktop keeps its own font (a terminal).
bool desktop_use_cell_font(const char *face, int height = 0);

// The caret: the text cursor of the window with the focus (one for the whole program). It is
// made hidden; ShowCaret and HideCaret count. The desktop's own cursor goes on it while it is
// shown in a window with the focus; without one it stays on the cursor block of a frame that
// has the focus and is hidden while a pop-up (a dialog) has it.
BOOL CreateCaret(HWND window, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL SetCaretPos(int x, int y);  // client coordinates of the caret's window
BOOL GetCaretPos(POINT *point);
BOOL ShowCaret(HWND window);
BOOL HideCaret(HWND window);

// The beep; type is the sound kind (0 the plain beep).
BOOL MessageBeep(UINT type);

// Procedure instances are the procedures themselves.
FARPROC MakeProcInstance(FARPROC procedure, HINSTANCE instance);
void FreeProcInstance(FARPROC procedure);

// Dropped files. A window that accepts them gets WM_DROPFILES with a drop handle; the handle
// lives until DragFinish (or the next reset).
void DragAcceptFiles(HWND window, BOOL accept);
// index 0xFFFFFFFF: the number of files. Otherwise copies file index into buffer (at most
// room - 1 bytes and a NUL; buffer null: copies nothing) and returns its full length; 0 for a
// bad index or handle.
UINT DragQueryFile(HDROP drop, UINT index, char *buffer, UINT room);
BOOL DragQueryPoint(HDROP drop, POINT *point);  // where they were dropped, client coordinates
void DragFinish(HDROP drop);

// The 3-D look of dialogs: nothing to do here; each reports success.
BOOL Ctl3dRegister(HINSTANCE instance);
BOOL Ctl3dAutoSubclass(HINSTANCE instance);
BOOL Ctl3dSubclassDlgEx(HWND dialog, DWORD flags);
HBRUSH Ctl3dCtlColorEx(UINT message, WPARAM wParam, LPARAM lParam);  // always null
BOOL Ctl3dUnregister(HINSTANCE instance);

// The desktop's side. The screen layer leaves for another program and comes back: suspend
// hands the screen over; resume takes it back and repaints every window.
void desktop_suspend();
void desktop_resume();
// The window title the desktop shows (the active top-level window's text).
void desktop_set_title(const std::string &title);

// Destroys every window, forgets the classes, the queue, the focus and the capture and puts
// back the null backend (for tests).
void windows_reset();

}  // namespace quill
