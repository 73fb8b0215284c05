// The message queue: posted messages, the quit message and painting requests taken in that
// order, waiting on the desktop while none is ready, and sending and dispatching messages.
#include "platform/windows.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/wsys_internal.h"

namespace quill {

using namespace wsys;

namespace {

// --- the queue ------------------------------------------------------------------------------

bool matches(const MSG &m, HWND window, UINT low, UINT high) {
    // A null window accepts messages for every window and for none; otherwise the handle must be
    // equal, so a child's messages do not match its parent.
    if (window != nullptr && m.hwnd != window) {
        return false;
    }
    if (low == 0 && high == 0) {
        return true;
    }
    return m.message >= low && m.message <= high;
}

// Scans from the front, so the oldest match is taken and messages that fail the filter keep their
// place.
bool take_posted(MSG *message, HWND window, UINT low, UINT high, bool remove) {
    auto &posted = state().posted;
    for (auto it = posted.begin(); it != posted.end(); ++it) {
        if (!matches(*it, window, low, high)) {
            continue;
        }
        *message = *it;
        if (remove) {
            posted.erase(it);
        }
        // Set on a look without removal too, so peeking also moves what GetMessageTime returns.
        state().last_message_time = message->time;
        return true;
    }
    return false;
}

bool take_quit(MSG *message, HWND window, UINT low, UINT high, bool remove) {
    State &s = state();
    // The quit message belongs to no window, so a call that asks for one window's messages leaves
    // it pending.
    if (!s.quit_posted || window != nullptr) {
        return false;
    }
    if (!(low == 0 && high == 0) && (WM_QUIT < low || WM_QUIT > high)) {
        return false;
    }
    *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(s.quit_code), 0, ++s.time, s.pointer};
    if (remove) {
        s.quit_posted = false;
    }
    return true;
}

// Non-client parts first; then a WM_PAINT for the first shown window (parents before their
// children) that has an update region.
bool find_paint(const std::vector<std::uintptr_t> &order, MSG *message, HWND window) {
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Window *w = find(*it);
        // Skipping here also skips the children, so nothing under a hidden window is painted.
        if (w == nullptr || !shown(*w)) {
            continue;
        }
        if (w->nonclient_dirty) {
            // Cleared before the call, so a mark set again while the procedure runs is kept for
            // the next pass.
            w->nonclient_dirty = false;
            call_procedure(w->id, WM_NCPAINT, 0, 0);
            // The procedure may have destroyed the window, so it is looked up again by id before w
            // is used.
            w = find(*it);
            if (w == nullptr) {
                continue;
            }
        }
        if (w->has_update && (window == nullptr || handle_of(w->id) == window)) {
            *message = MSG{handle_of(w->id), WM_PAINT, 0, 0, ++state().time, state().pointer};
            return true;
        }
        // A copy, because procedures called further down can change the child list during the
        // walk.
        std::vector<std::uintptr_t> children = w->children;
        if (find_paint(children, message, window)) {
            return true;
        }
    }
    return false;
}

// Takes no remove flag: WM_PAINT is made from has_update, which stays set here, so it comes back
// until the update region is cleared.
bool take_paint(MSG *message, HWND window, UINT low, UINT high) {
    if (!(low == 0 && high == 0) && (WM_PAINT < low || WM_PAINT > high)) {
        return false;
    }
    std::vector<std::uintptr_t> order = state().top_level;
    return find_paint(order, message, window);
}

bool take_ready(MSG *message, HWND window, UINT low, UINT high, bool remove) {
    return take_posted(message, window, low, high, remove) ||
           take_quit(message, window, low, high, remove) || take_paint(message, window, low, high);
}

}  // namespace

namespace wsys {

void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool front) {
    State &s = state();
    MSG m{window, message, wParam, lParam, ++s.time, s.pointer};
    // The front is for messages that must be taken before those already queued, such as the
    // character TranslateMessage makes from a key.
    if (front) {
        s.posted.push_front(m);
    } else {
        s.posted.push_back(m);
    }
}

void forget_messages_of(std::uintptr_t id) {
    auto &posted = state().posted;
    posted.erase(std::remove_if(posted.begin(), posted.end(),
                                [id](const MSG &m) { return id_of(m.hwnd) == id; }),
                 posted.end());
}

}  // namespace wsys

// --- the queue ------------------------------------------------------------------------------

BOOL GetMessage(MSG *message, HWND window, UINT filter_min, UINT filter_max) {
    // Filled locally so that a null message pointer still works and WM_QUIT can be tested at the
    // end.
    MSG taken{};
    for (;;) {
        if (take_ready(&taken, window, filter_min, filter_max, true)) {
            break;
        }
        pump_desktop(-1);
    }
    if (message != nullptr) {
        *message = taken;
    }
    return taken.message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG *message, HWND window, UINT filter_min, UINT filter_max, UINT remove) {
    MSG taken{};
    bool removing = (remove & PM_REMOVE) != 0;
    // Input that makes no message (a press on a scroll bar's thumb) does not end the look.
    while (!take_ready(&taken, window, filter_min, filter_max, removing)) {
        // The queue size and quit flag from before the pump show whether it produced something. If
        // so, one last look decides, even when the new message fails the filter; if input was
        // handled without a trace, the loop looks again.
        std::size_t before = state().posted.size();
        bool quit = state().quit_posted;
        if (!pump_desktop(0) || installed_backend()->input_ended() ||
            state().posted.size() != before || state().quit_posted != quit) {
            if (!take_ready(&taken, window, filter_min, filter_max, removing)) {
                return FALSE;
            }
            break;
        }
    }
    if (message != nullptr) {
        *message = taken;
    }
    return TRUE;
}

// Looks without removing, so the message that ends the wait is still there for GetMessage.
BOOL WaitMessage() {
    MSG ignored;
    while (!take_ready(&ignored, nullptr, 0, 0, false)) {
        pump_desktop(-1);
    }
    return TRUE;
}

BOOL WaitMessageTimeout(int timeout_ms) {
    MSG ignored;
    // Fixed once, so input that makes no message cannot lengthen the wait. With a timeout of 0 a
    // ready message still gives TRUE, but the desktop is not pumped.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!take_ready(&ignored, nullptr, 0, 0, false)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return FALSE;
        }
        // Input that makes no message goes on waiting; none at all within the time ends it.
        if (!pump_desktop(static_cast<int>(left.count())) &&
            !take_ready(&ignored, nullptr, 0, 0, false)) {
            return FALSE;
        }
    }
    return TRUE;
}

BOOL TranslateMessage(const MSG *message) {
    if (message == nullptr ||
        (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN)) {
        return FALSE;
    }
    if (!(message->lParam & KEY_HAS_CHARACTER)) {
        return FALSE;
    }
    // The character travels in bits 16 to 23 of lParam: 0x00610000 there gives 0x61, 'a'.
    WPARAM character = static_cast<WPARAM>((message->lParam >> 16) & 0xff);
    UINT kind = message->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // Goes to the front so the character precedes later keys: with the key for 'b' already queued,
    // translating 'a' gives the 'a' character first, then the 'b' key.
    post(message->hwnd, kind, character, message->lParam & ~KEY_HAS_CHARACTER, true);
    return TRUE;
}

LRESULT DispatchMessage(const MSG *message) {
    if (message == nullptr || message->hwnd == nullptr || find(message->hwnd) == nullptr) {
        return 0;
    }
    std::uintptr_t id = id_of(message->hwnd);
    if (message->message != WM_PAINT) {
        return call_procedure(id, message->message, message->wParam, message->lParam);
    }
    Window *w = find(id);
    // The region may have been cleared since the message was taken; then there is nothing to
    // paint.
    if (!w->has_update) {
        return 0;
    }
    // Copied before the call to compare afterwards: (0,0,50,20) left unchanged is dropped, but one
    // grown to (0,0,80,20) stays and brings another WM_PAINT.
    RECT before = w->update;
    LRESULT result = call_procedure(id, WM_PAINT, 0, 0);
    // A procedure that painted nothing (no BeginPaint) must not get the same WM_PAINT forever.
    if (Window *after = find(id); after != nullptr && after->has_update &&
                                  std::memcmp(&before, &after->update, sizeof before) == 0) {
        after->has_update = false;
    }
    return result;
}

// Calls the procedure at once, past the queue, so it runs ahead of messages already posted.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (find(window) == nullptr) {
        return 0;
    }
    return call_procedure(id_of(window), message, wParam, lParam);
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window != nullptr && find(window) == nullptr) {
        return FALSE;
    }
    // Turned into the quit flag rather than queued, so it waits behind matching posted messages.
    if (message == WM_QUIT && window == nullptr) {
        PostQuitMessage(static_cast<int>(wParam));
        return TRUE;
    }
    post(window, message, wParam, lParam);
    return TRUE;
}

// Only sets state, so a second call before the quit is taken replaces the exit code.
void PostQuitMessage(int exit_code) {
    state().quit_posted = true;
    state().quit_code = exit_code;
}

// The stamp of the last posted message taken or peeked at; quit and paint messages leave it alone.
DWORD GetMessageTime() {
    return state().last_message_time;
}

}  // namespace quill
