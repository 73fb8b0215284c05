#include "win/windefer.h"

#include <deque>

#include "term/pcwin.h"
#include "visual/input.h"

namespace quill {

namespace {

std::deque<MSG> deferred;  // the messages kept while an input was open, oldest first

}  // namespace

bool win_defer_while_typing(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (!input_active()) {
        return false;
    }
    MSG kept{};
    kept.hwnd = window;
    kept.message = message;
    kept.wParam = wparam;
    kept.lParam = lparam;
    deferred.push_back(kept);
    win_end_key_wait();
    return true;
}

void win_run_deferred() {
    // Each goes through its window procedure again; one that finds an input still open (one
    // begun inside another) is kept once more.
    std::deque<MSG> now;
    now.swap(deferred);
    for (const MSG &m : now) {
        SendMessage(m.hwnd, m.message, m.wParam, m.lParam);
    }
}

void windefer_reset() {
    deferred.clear();
}

}  // namespace quill
