#include "win/winchr.h"
#include "win/windefer.h"
#include "win/wmenus.h"

#include <string>

#include "buffer/blk.h"
#include "buffer/chars.h"
#include "ex/lquill.h"
#include "platform/gdi.h"
#include "term/pcwin.h"
#include "term/tio.h"
#include "visual/vi.h"
#include "win/winchque.h"
#include "win/wincursor.h"
#include "win/winpaint.h"
#include "win/winqueue.h"
#include "win/wintop.h"
#include "win/wpaste.h"
#include "win/wqlset.h"

namespace quill {

int charkey = 0;

namespace {

constexpr char CHAR_CLASS[] = "WinChrClass";
constexpr char WINDOW_TITLE[] = "Character Window";

// The cursor and editing keys, queued as 0 and a code.
constexpr ExtendedKey EXTENDED_KEYS[] = {
    {VK_PRIOR, 0x49, 0x84},  {VK_NEXT, 0x51, 0x76},   {VK_END, 0x4F, 0x75},   {VK_HOME, 0x47, 0x77},
    {VK_LEFT, 0x4B, 0x73},   {VK_UP, 0x48, 0x8D},     {VK_RIGHT, 0x4D, 0x74}, {VK_DOWN, 0x50, 0x91},
    {VK_INSERT, 0x52, 0x92}, {VK_DELETE, 0x53, 0x93},
};

// These two match the VK_PRIOR and VK_NEXT rows of the table, so paging with the scroll bar queues
// the same bytes as the keys pressed without Ctrl.
constexpr int PAGE_UP_CODE = 0x49;
constexpr int PAGE_DOWN_CODE = 0x51;

WPARAM last_scroll_code = SB_ENDSCROLL;  // the last scroll-bar action before its end
int thumb_position = 0;                  // where the scroll box was released

// Asks for the key's state at the moment of the call, not as of the message being handled. The
// drag loop needs this, because it leaves the button-up message waiting in the queue.
bool key_down(int virtual_key) {
    return GetAsyncKeyState(virtual_key) != 0;
}

// The 0 must go in first, as it marks the next byte as a key code rather than a character.
void queue_extended(int code) {
    winch_addch(0);
    winch_addch(code);
    charkey += 2;
}

// A typed character goes into the queue as the text holds it: its UTF-8 bytes in UTF-8 text,
// its code page byte in cp1252 text; one the code page lacks is refused, never changed.
void queue_typed_character(char32_t code) {
    char bytes[4];
    int length = code < 0x80 ? 1 : text_store(code, bytes);
    if (code < 0x80) {
        bytes[0] = static_cast<char>(code);
    }
    if (length == 0) {
        MessageBeep(0);
        msg(TEXT_CANNOT_HOLD);
        return;
    }
    for (int i = 0; i < length; i++) {
        winch_addch(static_cast<unsigned char>(bytes[i]));
    }
    charkey += length;
}

void on_keydown(WPARAM virtual_key) {
    int key = static_cast<int>(virtual_key);
    if (const ExtendedKey *entry = find_extended_key(key)) {
        queue_extended(key_down(VK_CONTROL) ? entry->ctrl_code : entry->code);
        return;
    }
    if (key < VK_F1 || key > VK_F12) {
        return;  // printable keys come as WM_CHAR
    }
    // F1, F3 and F4 run menu commands whether or not Ctrl or Shift is down; SendMessage returns
    // only after the frame has handled the command.
    switch (key) {
    case VK_F1:
        SendMessage(top_hWnd, WM_COMMAND, IDM_HELP_CONTENTS, 0);
        break;
    case VK_F3:
        SendMessage(top_hWnd, WM_COMMAND, IDM_SEARCH_AGAIN, 0);
        break;
    case VK_F4:
        SendMessage(top_hWnd, WM_COMMAND, IDM_REPLACE_AGAIN, 0);
        break;
    default:
        queue_extended(function_key_code(key - VK_F1, key_down(VK_CONTROL), key_down(VK_SHIFT)));
        break;
    }
}

void on_end_scroll() {
    switch (last_scroll_code) {
    case SB_PAGEUP:
        queue_extended(PAGE_UP_CODE);
        break;
    case SB_PAGEDOWN:
        queue_extended(PAGE_DOWN_CODE);
        break;
    case SB_THUMBPOSITION:
        win_queue_send(QueueSequence::scroll_thumb, scroll_bar_line(thumb_position));
        break;
    case SB_TOP:
        win_queue_send(QueueSequence::scroll_top);
        break;
    case SB_BOTTOM:
        win_queue_send(QueueSequence::scroll_bottom);
        break;
    default:
        break;
    }
}

// Line steps move the cursor at once, so holding an arrow keeps scrolling. The other actions are
// only remembered, and SB_ENDSCROLL turns the last one into keys, so holding the page area queues
// one page rather than one per repeat.
void on_vscroll(WPARAM code, LPARAM position) {
    // Ex mode reads lines: scroll-bar keys would only land in the line being typed.
    if (mode == MODE_EX) {
        return;
    }
    switch (code) {
    case SB_LINEUP:
        win_scroll_cursor(-1);
        last_scroll_code = code;
        break;
    case SB_LINEDOWN:
        win_scroll_cursor(1);
        last_scroll_code = code;
        break;
    case SB_PAGEUP:
    case SB_PAGEDOWN:
    case SB_TOP:
    case SB_BOTTOM:
        last_scroll_code = code;
        break;
    case SB_THUMBPOSITION:
        last_scroll_code = code;
        thumb_position = LOWORD(static_cast<std::uintptr_t>(position));
        break;
    case SB_ENDSCROLL:
        on_end_scroll();
        break;
    default:
        break;  // SB_THUMBTRACK
    }
}

// The right and bottom edges are exclusive: in a client area 640 wide, x = 639 is inside and x =
// 640 is outside.
bool outside_client(HWND window, POINT point) {
    RECT client;
    GetClientRect(window, &client);
    return point.x < client.left || point.x >= client.right || point.y < client.top ||
           point.y >= client.bottom;
}

// Holding the button with the pointer above or below the window keeps moving the cursor, which
// scrolls the text; the loop ends when the button is released, the pointer comes back, or a step
// moves nothing while no newer pointer position waits.
bool drag_selecting = false;  // a drag asked for a selection: it starts where the button went down

void on_drag(HWND window, WPARAM keys, POINT point) {
    if (!(keys & MK_LBUTTON)) {
        return;
    }
    if (win_quill_settings.drag_select && V_from == 0) {
        // The selection begins at the cursor when the editor reads its key: the cursor stays
        // where the button went down until then, and follows the pointer after.
        if (!drag_selecting) {
            // Sent once per drag; further moves return below without effect until V_from becomes
            // nonzero.
            win_queue_send(QueueSequence::begin_select);
            drag_selecting = true;
        }
        return;
    }
    // The message's key flags may be out of date by now, so a move handled after the release must
    // not shift the cursor.
    if (!key_down(VK_LBUTTON)) {
        return;
    }
    win_jump_cursor(point);
    while (key_down(VK_LBUTTON) && outside_client(window, point)) {
        MSG message;
        // Takes only this window's mouse moves; other posted messages wait until the loop ends.
        bool moved = PeekMessage(&message, window, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE) != 0;
        if (moved) {
            point = MAKEPOINT(message.lParam);
        }
        LINEPOS before = cursor;
        win_jump_cursor(point);
        if (!moved && cursor == before) {
            break;
        }
    }
}

void paint(HWND window) {
    HFONT font = get_display_font();
    if (font == nullptr) {
        return;
    }
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(window, &ps);
    if (ps.fErase) {
        erase_window(hdc);
    }
    // While the frame is being moved or sized only the background is erased, and the text is left
    // out.
    if (!in_sizemove) {
        SelectObject(hdc, font);
        win_refresh(hdc);
        // The display font must not be selected in a device context when it is deleted below.
        SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    }
    EndPaint(window, &ps);
    delete_display_font(font);
    erase_release_resources();
}

}  // namespace

const ExtendedKey *find_extended_key(int virtual_key) {
    for (const ExtendedKey &entry : EXTENDED_KEYS) {
        if (entry.virtual_key == virtual_key) {
            return &entry;
        }
    }
    return nullptr;
}

// Ctrl wins when both keys are down: F2 (n = 1) gives 85 with Ctrl, with or without Shift, 95 with
// Shift alone and 60 with neither.
int function_key_code(int n, bool ctrl, bool shift) {
    if (ctrl) {
        return n + 84;
    }
    return shift ? n + 94 : n + 59;
}

bool register_char_class(HINSTANCE instance) {
    WNDCLASS char_class{};
    char_class.style = CS_PARENTDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    char_class.lpfnWndProc = MAINWNDPROC;
    char_class.hInstance = instance;
    char_class.lpszClassName = CHAR_CLASS;
    char_class.hCursor = LoadCursor(nullptr, IDC_IBEAM);  // the text
    return RegisterClass(&char_class) != 0;
}

HWND create_char_window(HINSTANCE instance, int show) {
    ghWnd = CreateWindow(CHAR_CLASS, WINDOW_TITLE,
                         WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, top_hWnd, nullptr, instance,
                         nullptr);
    if (ghWnd != nullptr) {
        ShowWindow(ghWnd, show);
        UpdateWindow(ghWnd);
    }
    return ghWnd;
}

LRESULT MAINWNDPROC(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE:
        ghWnd = window;
        charkey = 0;
        init_pcwin();
        return 0;
    case WM_SIZE:
        SetWindowPos(window, nullptr, 0, 0,
                     v_cols() * char_space + GetSystemMetrics(SM_CXVSCROLL) +
                         4 * GetSystemMetrics(SM_CXBORDER),
                     v_rows() * line_space, SWP_NOZORDER);
        InvalidateRect(window, nullptr, TRUE);  // the class redraws all of itself when sized
        return 0;
    case WM_PAINT:
        paint(window);
        return 0;
    case WM_CHAR:
        if (lparam & CHAR_TEXT_BYTE) {
            winch_addch(static_cast<int>(wparam & 0xFF));
            charkey += 1;
        } else {
            queue_typed_character(static_cast<char32_t>(wparam));
        }
        return 0;
    case WM_KEYDOWN:
        on_keydown(wparam);
        return 0;
    case WM_PASTE:
        win_paste_clipboard();
        return 0;
    case WM_VSCROLL:
        if (!win_defer_while_typing(window, message, wparam, lparam)) {
            on_vscroll(wparam, lparam);
        }
        return 0;
    case WM_MOUSEWHEEL:
        // A notch away from the user shows three earlier lines.
        if (mode != MODE_EX) {
            win_scroll_view(-3 * static_cast<std::int16_t>(HIWORD(wparam)));
        }
        return 0;
    case WM_LBUTTONDBLCLK:  // the second press of a double-click places the cursor as the first
    case WM_LBUTTONDOWN:
        SetCapture(window);
        if (win_defer_while_typing(window, message, wparam, lparam)) {
            return 0;
        }
        drag_selecting = false;
        if (win_quill_settings.drag_select && V_from != 0) {
            win_queue_send(QueueSequence::cancel_select);
        }
        SetCapture(window);
        win_jump_cursor(MAKEPOINT(lparam));
        return 0;
    case WM_MOUSEMOVE:
        if (!(wparam & MK_LBUTTON) || !win_defer_while_typing(window, message, wparam, lparam)) {
            on_drag(window, wparam, MAKEPOINT(lparam));
        }
        return 0;
    case WM_LBUTTONUP:
        if (drag_selecting && V_from != 0) {
            win_jump_cursor(MAKEPOINT(lparam));  // the selection ends where the button came up
        }
        drag_selecting = false;
        ReleaseCapture();
        return 0;
    default:
        return DefWindowProc(window, message, wparam, lparam);
    }
}

void winchr_reset() {
    // Only the count is cleared here; the bytes themselves go with winchque_reset, so resetting
    // one without the other leaves them out of step.
    charkey = 0;
    last_scroll_code = SB_ENDSCROLL;
    thumb_position = 0;
}

}  // namespace quill
