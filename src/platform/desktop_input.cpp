// Desktop input turned into messages: keys, the mouse with double-clicks and capture, the
// wheel, resizes, dropped files, pasted text and the end of input; the focus, the caret and
// the state of keys and buttons.
#include "platform/windows.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/menus.h"
#include "platform/wsys_internal.h"

namespace quill {

using namespace wsys;

namespace {

// --- input ----------------------------------------------------------------------------------

Window *top_level_of(Window *w) {
    // A window with parent 0 is the top level. The result is null if w is null or a parent on the
    // way can no longer be found.
    while (w != nullptr && w->parent != 0) {
        w = find(w->parent);
    }
    return w;
}

// The top-most shown, enabled top-level window.
Window *front_window() {
    for (std::uintptr_t id : state().top_level) {
        Window *w = find(id);
        if (w != nullptr && shown(*w) && w->enabled) {
            return w;
        }
    }
    return nullptr;
}

// A focused window that is disabled, itself or through a parent, gets no keys; they go to the
// front window instead. The result is null when there is none, and callers then drop the input.
Window *key_target() {
    Window *focus = find(state().focus);
    if (focus != nullptr && wsys_enabled_chain(handle_of(focus->id))) {
        return focus;
    }
    return front_window();
}

// Reads the recorded state, so take_mouse must store the button and modifiers of an event before
// it calls this.
WPARAM mouse_flags() {
    State &s = state();
    WPARAM flags = 0;
    if (s.buttons[0]) {
        flags |= MK_LBUTTON;
    }
    if (s.buttons[1]) {
        flags |= MK_MBUTTON;
    }
    if (s.buttons[2]) {
        flags |= MK_RBUTTON;
    }
    if (s.modifiers & MOD_SHIFT) {
        flags |= MK_SHIFT;
    }
    if (s.modifiers & MOD_CTRL) {
        flags |= MK_CONTROL;
    }
    return flags;
}

int virtual_key_of(const BackendEvent &e) {
    switch (e.key) {
    case BackendKey::Character: {
        unsigned int c = e.character & 0xff;
        // Both cases of a letter share the capital's code, as virtual keys do: 'a' and 'A' give
        // 0x41. Other characters pass through as their own code.
        if (c >= 'a' && c <= 'z') {
            return static_cast<int>(c - 'a' + 'A');
        }
        return static_cast<int>(c);
    }
    case BackendKey::Escape:
        return VK_ESCAPE;
    case BackendKey::Enter:
        return VK_RETURN;
    case BackendKey::Tab:
        return VK_TAB;
    case BackendKey::Backspace:
        return VK_BACK;
    case BackendKey::Up:
        return VK_UP;
    case BackendKey::Down:
        return VK_DOWN;
    case BackendKey::Left:
        return VK_LEFT;
    case BackendKey::Right:
        return VK_RIGHT;
    case BackendKey::Home:
        return VK_HOME;
    case BackendKey::End:
        return VK_END;
    case BackendKey::PageUp:
        return VK_PRIOR;
    case BackendKey::PageDown:
        return VK_NEXT;
    case BackendKey::Insert:
        return VK_INSERT;
    case BackendKey::Delete:
        return VK_DELETE;
    default:
        // Counts from F1, so the function keys of BackendKey must stay in consecutive order. A new
        // key that is not a function key needs its own case above, or it would land here.
        return VK_F1 + (static_cast<int>(e.key) - static_cast<int>(BackendKey::F1));
    }
}

// The character a key makes, or -1 for none.
int character_of(const BackendEvent &e) {
    switch (e.key) {
    case BackendKey::Escape:
        return 27;
    case BackendKey::Enter:
        return 13;
    case BackendKey::Tab:
        return 9;
    case BackendKey::Backspace:
        return 8;
    case BackendKey::Character:
        break;
    default:
        return -1;
    }
    int c = static_cast<int>(e.character & 0xff);
    // Ctrl with a letter makes a control character: 's' becomes 'S', 0x53, and the low five bits
    // are 0x13. With Alt held as well the character stays as typed.
    if ((e.modifiers & MOD_CTRL) && !(e.modifiers & MOD_ALT)) {
        int upper = std::toupper(c);
        if (upper >= '@' && upper <= '_') {
            return upper & 0x1f;
        }
        if (c == '?') {
            return 127;
        }
    }
    if ((e.modifiers & MOD_SHIFT) && c >= 'a' && c <= 'z') {
        return c - 'a' + 'A';
    }
    return c;
}

void take_key(const BackendEvent &e) {
    Window *target = key_target();
    if (target == nullptr) {
        return;
    }
    bool alt = (e.modifiers & MOD_ALT) != 0;
    // F10 is a system key: it belongs to the menu bar.
    bool system_key = alt || (e.kind == BackendEvent::Kind::Key && e.key == BackendKey::F10 &&
                              !(e.modifiers & (MOD_CTRL | MOD_SHIFT)));
    HWND h = handle_of(target->id);
    if (e.kind == BackendEvent::Kind::Char) {
        // A Char event carries finished text, so it is posted as a character alone, without
        // key-down and key-up messages around it.
        post(h, alt ? WM_SYSCHAR : WM_CHAR, e.character, alt ? KEY_ALT_DOWN | 1 : 1);
        return;
    }
    // The low word is the repeat count, 1. The character sits from bit 16 on, with a flag beside
    // it because Ctrl+@ makes character 0, which would otherwise look like no character.
    LPARAM lParam = 1;
    int c = character_of(e);
    if (c >= 0) {
        lParam |= KEY_HAS_CHARACTER | (static_cast<LPARAM>(c) << 16);
    }
    if (alt) {
        lParam |= KEY_ALT_DOWN;
    }
    WPARAM vk = static_cast<WPARAM>(virtual_key_of(e));
    post(h, system_key ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, lParam);
    // The release is posted straight after the press, from the same event. Bits 30 and 31 mark
    // that the key was down before and is now going up.
    post(h, system_key ? WM_SYSKEYUP : WM_KEYUP, vk,
         lParam | (LPARAM{1} << 30) | (LPARAM{1} << 31));
}

UINT button_message(int button, bool down) {
    switch (button) {
    case 2:
        return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    case 3:
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    default:
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    }
}

long long event_time(const BackendEvent &e) {
    // A backend that gives no time sends a negative one, and the steady clock stands in, which
    // changes to the system's date do not disturb.
    if (e.time_ms >= 0) {
        return e.time_ms;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A second left press on the same cell of the same window within the double-click time is a
// double-click, when the window's class asks for them; the press after it starts anew.
UINT left_press_message(const Window &target, const BackendEvent &e) {
    State &s = state();
    long long now = event_time(e);
    bool wants = target.window_class != nullptr && (target.window_class->info.style & CS_DBLCLKS);
    // The lower bound on the time difference rejects an event whose time lies before the last
    // press.
    bool again = wants && s.click_window == target.id && s.click_point.x == e.x &&
                 s.click_point.y == e.y && now - s.click_time >= 0 &&
                 now - s.click_time <= static_cast<long long>(s.double_click_time);
    // Storing 0 after a double-click means the next press matches no window. With a limit of 500
    // ms, presses at 0, 200 and 300 ms give down, double-click, down.
    s.click_window = again ? 0 : target.id;
    s.click_point = POINT{e.x, e.y};
    s.click_time = now;
    return again ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
}

// A pixel desktop's pointer: the shape the class of the window under it names, over its
// client area; the arrow elsewhere (on frames, menus and scroll bars).
void show_pointer(const State &s) {
    DesktopBackend &backend = *installed_backend();
    // In character cells there is no pointer shape to set.
    if (backend.metrics().character_cells) {
        return;
    }
    // The window holding the capture decides the shape, even when the pointer is over another one.
    Window *w = find(s.capture);
    if (w == nullptr) {
        w = window_at(s.pointer, s.top_level);
    }
    bool text = false;
    if (w != nullptr && w->window_class != nullptr &&
        w->window_class->info.hCursor == LoadCursor(nullptr, IDC_IBEAM)) {
        BackendRect client = client_on_desktop(*w);
        // The right and bottom edges are outside the area, and a captured window can have the
        // pointer beyond it, so both axes are checked.
        text = s.pointer.x >= client.left && s.pointer.x < client.right &&
               s.pointer.y >= client.top && s.pointer.y < client.bottom;
    }
    backend.set_pointer(text ? DesktopBackend::Pointer::ibeam : DesktopBackend::Pointer::arrow);
}

void take_mouse(const BackendEvent &e) {
    State &s = state();
    s.pointer = POINT{e.x, e.y};
    show_pointer(s);
    s.modifiers = e.modifiers;
    // Keeps the index into buttons within 0 to 2 whatever number the backend sends. A move may
    // become button 1 here, but the code below looks at the button only for presses and releases.
    int button = std::clamp(e.button, 1, 3);
    bool down = e.kind == BackendEvent::Kind::MouseDown;
    if (e.kind != BackendEvent::Kind::MouseMove) {
        // Recorded before any early return, so the state of the buttons stays right even for
        // events that reach no window.
        s.buttons[button - 1] = down;
    }
    // While a scroll bar is being dragged it takes all mouse events, wherever the pointer is. Only
    // the release of the left button ends the drag.
    if (s.tracking.window != 0) {
        if (e.kind == BackendEvent::Kind::MouseMove) {
            scroll_drag(e.y);
        } else if (!down && button == 1) {
            scroll_drag(e.y);  // the thumb is let go where the button comes up
            scroll_release();
        }
        return;
    }
    Window *target = find(s.capture);
    // With a capture none of this applies: the window gets the event directly, even over its own
    // scroll bar or menu row and without the check that it is enabled.
    if (target == nullptr) {
        target = window_at(s.pointer, s.top_level);
        if (target == nullptr || !wsys_enabled_chain(handle_of(target->id))) {
            return;
        }
        if (down && button == 1 && in_scroll_column(*target, s.pointer)) {
            scroll_press(*target, e.y);
            return;
        }
        if (down && button == 1 && menu_row_contains(handle_of(target->id), s.pointer)) {
            // A press on the menu row is a non-client message, so its position is in desktop
            // coordinates, unlike the client position worked out below.
            post(handle_of(target->id), WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(e.x, e.y));
            return;
        }
    }
    // With the client area's origin at (10, 5), a pointer at (12, 4) is sent as (2, -1). Negative
    // values occur when a captured window gets events from outside itself.
    POINT c = client_origin_on_desktop(*target);
    LPARAM where = MAKELPARAM(e.x - c.x, e.y - c.y);
    UINT message =
        e.kind == BackendEvent::Kind::MouseMove ? WM_MOUSEMOVE : button_message(button, down);
    // Only left presses go through the double-click memory; other buttons neither produce a
    // double-click nor disturb one in progress.
    if (down && button == 1) {
        message = left_press_message(*target, e);
    }
    post(handle_of(target->id), message, mouse_flags(), where);
}

void take_wheel(const BackendEvent &e) {
    State &s = state();
    s.pointer = POINT{e.x, e.y};
    Window *target = find(s.capture);
    if (target == nullptr) {
        target = window_at(s.pointer, s.top_level);
    }
    if (target == nullptr || !wsys_enabled_chain(handle_of(target->id)) || e.wheel_steps == 0) {
        return;
    }
    // Narrowing to a WORD stops the sign of a negative count from spreading through the wider
    // WPARAM. A step of -1 becomes 0xFFFF, and shifted by 16 it leaves the low word free for the
    // mouse flags.
    WPARAM steps = static_cast<WPARAM>(
        static_cast<WORD>(static_cast<std::int16_t>(std::clamp(e.wheel_steps, -32767, 32767))));
    // The position of a wheel message is in desktop coordinates, not relative to the client area.
    post(handle_of(target->id), WM_MOUSEWHEEL, (steps << 16) | mouse_flags(), MAKELPARAM(e.x, e.y));
}

void take_drop(const BackendEvent &e) {
    State &s = state();
    s.pointer = POINT{e.x, e.y};
    Window *w = window_at(s.pointer, s.top_level);
    if (w == nullptr) {
        w = front_window();
    }
    // A drop on a child goes to the nearest window up the chain that asked for files with
    // DragAcceptFiles; if there is none, the drop is ignored.
    while (w != nullptr && !w->accepts_files) {
        w = find(w->parent);
    }
    if (w == nullptr || e.files.empty() || !wsys_enabled_chain(handle_of(w->id))) {
        return;
    }
    POINT c = client_origin_on_desktop(*w);
    // The number is what the receiver gets as its HDROP. The files and the point, relative to its
    // client area, stay in the drops table until DragFinish removes them.
    std::uintptr_t drop = s.next_drop++;
    s.drops[drop] = DropRecord{e.files, POINT{e.x - c.x, e.y - c.y}};
    post(handle_of(w->id), WM_DROPFILES, static_cast<WPARAM>(drop), 0);
}

// Pasted text goes on the clipboard with its lines ending in carriage return and newline.
void take_paste(const BackendEvent &e) {
    std::string text;
    // The first of a "\r\n" pair is skipped and the newline then writes both, so "a\r\nb\nc\rd"
    // comes out with three equal line ends. Zero bytes are dropped because CF_TEXT ends at the
    // first one.
    for (std::size_t i = 0; i < e.text.size(); ++i) {
        char c = e.text[i];
        if (c == '\r' && i + 1 < e.text.size() && e.text[i + 1] == '\n') {
            continue;
        }
        if (c == '\r' || c == '\n') {
            text += "\r\n";
            continue;
        }
        if (c != '\0') {
            text += c;
        }
    }
    Window *target = key_target();
    // The clipboard is opened in the name of the window that will get WM_PASTE. If another holder
    // has it open, the paste is dropped.
    if (target == nullptr || !OpenClipboard(handle_of(target->id))) {
        return;
    }
    HGLOBAL block = GlobalAlloc(GHND, text.size() + 1);
    bool placed = false;
    if (block != nullptr) {
        std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        EmptyClipboard();
        placed = SetClipboardData(CF_TEXT, block) != nullptr;
        // On success the clipboard owns the block and it must not be freed here; on failure it is
        // still ours to free.
        if (!placed) {
            GlobalFree(block);
        }
    }
    // Must come before WM_PASTE is posted, since the receiver has to open the clipboard itself to
    // read the text.
    CloseClipboard();
    if (placed) {
        post(handle_of(target->id), WM_PASTE, 0, 0);
    }
}

void take_close() {
    if (Window *w = front_window()) {
        post(handle_of(w->id), WM_CLOSE, 0, 0);
    }
}

void take_event(const BackendEvent &e) {
    State &s = state();
    switch (e.kind) {
    case BackendEvent::Kind::Char:
    case BackendEvent::Kind::Key:
        // Stored before the key is posted, so that GetKeyState can report Shift, Ctrl and Alt as
        // they were with this key.
        s.modifiers = e.modifiers;
        take_key(e);
        break;
    case BackendEvent::Kind::MouseDown:
    case BackendEvent::Kind::MouseUp:
    case BackendEvent::Kind::MouseMove:
        take_mouse(e);
        break;
    case BackendEvent::Kind::Wheel:
        take_wheel(e);
        break;
    case BackendEvent::Kind::Resize:
        take_resize();
        break;
    case BackendEvent::Kind::Close:
        take_close();
        break;
    case BackendEvent::Kind::DropFiles:
        take_drop(e);
        break;
    case BackendEvent::Kind::Paste:
        take_paste(e);
        break;
    }
}

// Input has ended: each top-level window is asked once to close, then the program is told to
// quit, and told again whenever it waits once more, so that no loop waits for ever.
void take_end_of_input() {
    State &s = state();
    for (std::uintptr_t id : s.top_level) {
        Window *w = find(id);
        if (w != nullptr && shown(*w) && !w->closed_at_end) {
            // The mark keeps a window that declines to close from being asked again. Returning
            // after one post lets that window deal with its WM_CLOSE before the next call turns to
            // another.
            w->closed_at_end = true;
            post(handle_of(id), WM_CLOSE, 0, 0);
            return;
        }
    }
    PostQuitMessage(0);
}

bool is_popup_of_focus() {
    Window *w = find(state().focus);
    while (w != nullptr && w->parent != 0) {
        w = find(w->parent);
    }
    return w != nullptr && (w->style & WS_POPUP);
}

// The desktop's cursor follows the caret of the focused window; a pop-up without one hides it.
void place_desktop_cursor(DesktopBackend &backend) {
    State &s = state();
    Window *w = find(s.caret_window);
    // The caret counts only if its window exists, has the focus and is shown, and the show count
    // is above 0. Otherwise the cursor is hidden for a pop-up or set to the block place.
    if (w != nullptr && s.caret_shown > 0 && s.caret_window == s.focus && shown(*w)) {
        POINT c = client_origin_on_desktop(*w);
        POINT at{c.x + s.caret.x, c.y + s.caret.y};
        std::vector<BackendRect> pieces;
        POINT origin;
        wsys_visible_pieces(handle_of(w->id), true, pieces, &origin);
        // The caret may lie under another window or outside the client area. It is placed only if
        // a visible piece contains it, with right and bottom edges excluded.
        for (const BackendRect &r : pieces) {
            if (at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom) {
                backend.place_cursor(DesktopBackend::CursorPlace::at, at.x, at.y);
                return;
            }
        }
        backend.place_cursor(DesktopBackend::CursorPlace::hidden, 0, 0);
        return;
    }
    backend.place_cursor(is_popup_of_focus() ? DesktopBackend::CursorPlace::hidden
                                             : DesktopBackend::CursorPlace::block,
                         0, 0);
}

}  // namespace

namespace wsys {

void take_resize() {
    DesktopMetrics m = desktop();
    changed_geometry();
    // A copy, because placing a window or calling its procedure can run code that reorders or
    // destroys windows and so changes the list. For the same reason each id is looked up again
    // before use.
    std::vector<std::uintptr_t> order = state().top_level;
    for (std::uintptr_t id : order) {
        Window *w = find(id);
        // Frames that are not iconic are made to fill the new desktop; other top-level windows
        // keep their place and learn of the change from WM_DISPLAYCHANGE.
        if (w != nullptr && is_frame(*w) && !w->iconic) {
            place(id, RECT{0, 0, m.width, m.height}, true);
        }
    }
    for (std::uintptr_t id : order) {
        if (find(id) != nullptr) {
            call_procedure(id, WM_DISPLAYCHANGE, 0, MAKELPARAM(m.width, m.height));
        }
    }
    // Comes last, so that the whole desktop is exposed with the windows already in their new
    // places.
    expose(BackendRect{0, 0, m.width, m.height});
}

// One turn of the input loop: show what has been drawn, wait for at most one event and turn it
// into messages. True means that an event was taken or input has ended; false means the wait ran
// out.
bool pump_desktop(int timeout_ms) {
    DesktopBackend &backend = *installed_backend();
    // The reference lets the request be cleared in place, so it is passed on to the backend once.
    if (SIZE &wanted = state().size_request; wanted.cx > 0 && wanted.cy > 0) {
        backend.request_size(wanted.cx, wanted.cy);
        wanted = SIZE{0, 0};
    }
    place_desktop_cursor(backend);
    backend.present();
    // Checked before waiting, so a program that keeps asking for messages after the end gets the
    // next close or quit at once.
    if (backend.input_ended()) {
        take_end_of_input();
        return true;
    }
    BackendEvent event;
    bool came = backend.wait_event(event, scroll_repeat_timeout(timeout_ms));
    // Runs after each wait, whether or not an event came, and before the event itself is handled.
    scroll_repeat_tick();
    if (!came) {
        // Input can also end during the wait, in which case no event came but there is still
        // something to report.
        if (backend.input_ended()) {
            take_end_of_input();
        }
        return backend.input_ended();
    }
    take_event(event);
    return true;
}

}  // namespace wsys

// --- focus, capture, keys -------------------------------------------------------------------

HWND SetFocus(HWND window) {
    State &s = state();
    std::uintptr_t old = s.focus;
    // A focused window that has since been destroyed counts as none, so it gets no WM_KILLFOCUS
    // and is not returned.
    if (find(old) == nullptr) {
        old = 0;
    }
    // An unknown handle leaves the focus where it was. A null handle is allowed and takes the
    // focus away from all windows.
    if (window != nullptr && find(window) == nullptr) {
        return nullptr;
    }
    std::uintptr_t now = id_of(window);
    if (now == old) {
        return handle_of(old);
    }
    // Changed before the messages go out, so GetFocus already gives the new window inside the
    // WM_KILLFOCUS handler.
    s.focus = now;
    if (old != 0) {
        call_procedure(old, WM_KILLFOCUS, static_cast<WPARAM>(now), 0);
    }
    // The WM_KILLFOCUS handler may itself have moved the focus. That inner call has sent its own
    // messages, and a WM_SETFOCUS from here would tell the wrong window.
    if (now != 0 && s.focus == now) {
        call_procedure(now, WM_SETFOCUS, static_cast<WPARAM>(old), 0);
    }
    return handle_of(old);
}

HWND GetFocus() {
    return find(state().focus) != nullptr ? handle_of(state().focus) : nullptr;
}

HWND GetActiveWindow() {
    if (Window *top = top_level_of(find(state().focus))) {
        return handle_of(top->id);
    }
    Window *front = front_window();
    return front != nullptr ? handle_of(front->id) : nullptr;
}

HWND SetCapture(HWND window) {
    State &s = state();
    HWND old = find(s.capture) != nullptr ? handle_of(s.capture) : nullptr;
    // A null or unknown handle leaves the present capture alone; only ReleaseCapture clears it.
    if (find(window) != nullptr) {
        s.capture = id_of(window);
    }
    return old;
}

BOOL ReleaseCapture() {
    state().capture = 0;
    return TRUE;
}

HWND GetCapture() {
    return find(state().capture) != nullptr ? handle_of(state().capture) : nullptr;
}

// Answers from the modifiers and buttons of the events taken so far. Only Shift, Ctrl, Alt and the
// three mouse buttons are tracked; other keys read as up.
short GetAsyncKeyState(int virtual_key) {
    State &s = state();
    bool down = false;
    switch (virtual_key) {
    case VK_SHIFT:
        down = (s.modifiers & MOD_SHIFT) != 0;
        break;
    case VK_CONTROL:
        down = (s.modifiers & MOD_CTRL) != 0;
        break;
    case VK_MENU:
        down = (s.modifiers & MOD_ALT) != 0;
        break;
    case VK_LBUTTON:
        down = s.buttons[0];
        break;
    case VK_MBUTTON:
        down = s.buttons[1];
        break;
    case VK_RBUTTON:
        down = s.buttons[2];
        break;
    default:
        break;
    }
    // 0x8000 as a short is negative, which is what callers test. The low bit, which could tell of
    // a press since the last call, is not set.
    return down ? static_cast<short>(0x8000) : 0;
}

short GetKeyState(int virtual_key) {
    // Reads the same live state, so it tells how things stand at the latest event taken, not when
    // the message now being handled was posted.
    return GetAsyncKeyState(virtual_key);
}

BOOL GetCursorPos(POINT *point) {
    if (point == nullptr) {
        return FALSE;
    }
    *point = state().pointer;
    return TRUE;
}

// There is one caret for all windows, and creating it takes it from the window that had it. The
// shape and size are ignored, and it stays hidden until ShowCaret raises the count to 1.
BOOL CreateCaret(HWND window, HBITMAP, int, int) {
    State &s = state();
    if (find(window) == nullptr) {
        return FALSE;
    }
    s.caret_window = id_of(window);
    s.caret = POINT{0, 0};
    s.caret_shown = 0;
    return TRUE;
}

BOOL DestroyCaret() {
    State &s = state();
    if (s.caret_window == 0) {
        return FALSE;
    }
    s.caret_window = 0;
    s.caret_shown = 0;
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    State &s = state();
    if (s.caret_window == 0) {
        return FALSE;
    }
    s.caret = POINT{x, y};
    return TRUE;
}

BOOL GetCaretPos(POINT *point) {
    State &s = state();
    if (point == nullptr || s.caret_window == 0) {
        return FALSE;
    }
    *point = s.caret;
    return TRUE;
}

BOOL ShowCaret(HWND window) {
    State &s = state();
    // A null window stands for whichever window has the caret; a window that does not have it
    // cannot change the count.
    if (s.caret_window == 0 || (window != nullptr && id_of(window) != s.caret_window)) {
        return FALSE;
    }
    ++s.caret_shown;
    return TRUE;
}

BOOL HideCaret(HWND window) {
    State &s = state();
    if (s.caret_window == 0 || (window != nullptr && id_of(window) != s.caret_window)) {
        return FALSE;
    }
    // The count may go below 0, so calls must be paired: after two HideCaret calls on a shown
    // caret, one ShowCaret brings it only to 0 and it stays hidden.
    --s.caret_shown;
    return TRUE;
}

UINT GetDoubleClickTime() {
    return state().double_click_time;
}

BOOL SetDoubleClickTime(UINT milliseconds) {
    // 0 restores the default of 500 milliseconds.
    state().double_click_time = milliseconds == 0 ? 500 : milliseconds;
    return TRUE;
}

void DragAcceptFiles(HWND window, BOOL accept) {
    if (Window *w = find(window)) {
        w->accepts_files = accept != FALSE;
    }
}

UINT DragQueryFile(HDROP drop, UINT index, char *buffer, UINT room) {
    auto &drops = state().drops;
    auto it = drops.find(reinterpret_cast<std::uintptr_t>(drop));
    if (it == drops.end()) {
        return 0;
    }
    const auto &files = it->second.files;
    // This index asks for the number of files instead of a name.
    if (index == 0xFFFFFFFFu) {
        return static_cast<UINT>(files.size());
    }
    if (index >= files.size()) {
        return 0;
    }
    const std::string &name = files[index];
    if (buffer != nullptr && room > 0) {
        // The copy is cut to leave room for the terminator, but the result is the full length. An
        // 11-byte name with room for 5 copies 4 bytes and returns 11, so a caller can ask with a
        // null buffer first and then allocate one byte more.
        std::size_t length = std::min<std::size_t>(name.size(), room - 1);
        std::memcpy(buffer, name.data(), length);
        buffer[length] = '\0';
    }
    return static_cast<UINT>(name.size());
}

// The point is relative to the client area of the window that received WM_DROPFILES, as take_drop
// stored it.
BOOL DragQueryPoint(HDROP drop, POINT *point) {
    auto &drops = state().drops;
    auto it = drops.find(reinterpret_cast<std::uintptr_t>(drop));
    if (it == drops.end() || point == nullptr) {
        return FALSE;
    }
    *point = it->second.point;
    return TRUE;
}

// The receiver must call this when done, or the record stays in the table. Afterwards the handle
// is unknown, and the two queries above return 0 and FALSE for it.
void DragFinish(HDROP drop) {
    state().drops.erase(reinterpret_cast<std::uintptr_t>(drop));
}

}  // namespace quill
