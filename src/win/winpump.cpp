#include "win/winpump.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "buffer/blk.h"
#include "buffer/preserve.h"
#include "buffer/tmp.h"
#include "ex/lquill.h"
#include "platform/dialogs.h"
#include "platform/tty.h"
#include "platform/windows.h"
#include "term/pcwin.h"
#include "visual/cut.h"
#include "visual/input.h"
#include "win/winbar.h"
#include "win/winchque.h"
#include "win/winchr.h"
#include "win/windefer.h"
#include "win/winpaint.h"

namespace quill {

namespace {

bool running = true;  // false once the quit message came
int held_code = -1;   // the code byte of a function key not yet delivered

// What a window closed under the running editor does: nothing typed is lost. Unsaved text is
// kept as the fatal path keeps it, then the temp file goes.
[[noreturn]] void quit_while_running() {
    input_end_now();
    if (tmpfd >= 0 && (viflags & FILE_MODIFIED)) {
        char saved[1024];
        if (preserve_text(saved, sizeof saved)) {
            std::fprintf(stderr, "The window was closed; the text was preserved in \"%s\"\n",
                         saved);
        } else {
            deathtrap(0);  // keeps the temp file and says where
        }
    }
    tmpabort(true);
    cutend();
    std::exit(0);
}

// Takes one key from the keystroke queue: a byte, or "#" and the code of a function key.
int take_key(char *buffer, int room, unsigned char *kind) {
    if (held_code >= 0) {
        buffer[0] = static_cast<char>(held_code);
        held_code = -1;
        charkey -= 1;
        *kind = KEY_FUNCTION;
        return 1;
    }
    int c = winch_getch();
    *kind = winch_last_sent() ? KEY_SENT : 0;
    if (c != 0 || winch_getch_empty()) {
        buffer[0] = static_cast<char>(c);
        charkey -= 1;
        return 1;
    }
    *kind |= KEY_FUNCTION;
    buffer[0] = '#';
    int code = winch_getch();
    if (room < 2) {
        held_code = code;  // the caller has room for one: the code comes with the next read
        charkey -= 1;
        return 1;
    }
    buffer[1] = static_cast<char>(code);
    charkey -= 2;
    return 2;
}

}  // namespace

int win_read_keys(char *buffer, int room, int timeout, unsigned char *kind) {
    win_flush();
    win_run_deferred();
    if (held_code >= 0) {
        return take_key(buffer, room, kind);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout * 100);
    while (running && charkey < win_char_count() && !ttyread_wait_ended()) {
        if (timeout > 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !WaitMessageTimeout(static_cast<int>(left.count()))) {
                break;
            }
        }
        MSG message;
        running = GetMessage(&message, nullptr, 0, 0) != 0;
        if (int signal_number = tty_take_fatal_signal()) {
            deathtrap(signal_number);  // deferred by a long command that waits for a key
        }
        if (!running) {
            break;
        }
        if (status_hWnd != nullptr && IsDialogMessage(status_hWnd, &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    if (!running) {
        quit_while_running();
    }
    if (charkey < win_char_count()) {
        return 0;  // the time ran out, or the open input is to end
    }
    return take_key(buffer, room, kind);
}

int win_read_ready_keys(char *buffer, int room, unsigned char *kind) {
    // Only key messages: a click or a menu waits until the command is done.
    MSG message;
    while (PeekMessage(&message, nullptr, WM_KEYDOWN, WM_CHAR, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    // A sequence still arriving (win_char_wait) is left for the key reader to take whole.
    if (win_char_count() > 1 || (held_code < 0 && (charkey <= 0 || winch_getch_empty()))) {
        return 0;
    }
    return take_key(buffer, room, kind);
}

void winpump_reset() {
    running = true;
    held_code = -1;
}

}  // namespace quill
