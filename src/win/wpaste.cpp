/*
 * Passes the clipboard to the editor through the keystroke queue, choosing the keys by the
 * editor's mode. Input, replace and visual command mode get a single key that tells the editor to
 * paste. Otherwise the text itself is queued, first flattened to one line and then converted to
 * the text's encoding.
 */
#include "win/wpaste.h"

#include <cstring>
#include <string>

#include "buffer/chars.h"
#include "buffer/desktop_text.h"
#include "ex/lquill.h"
#include "platform/clipboard.h"
#include "platform/globalmem.h"
#include "platform/windows.h"
#include "term/tio.h"
#include "win/winbar.h"
#include "win/winqueue.h"
#include "win/wintop.h"

namespace quill {

namespace {

constexpr int CTRL_P = 16;  // input mode: paste the clipboard at the cursor

// The clipboard's text with its line breaks as blanks.
std::string clipboard_as_one_line() {
    std::string text;
    if (!OpenClipboard(ghWnd)) {
        return text;
    }
    HGLOBAL block = GetClipboardData(CF_TEXT);
    // Without a block or a lock, bytes stays null, which skips the loop and the unlock but not
    // CloseClipboard.
    const char *bytes = block != nullptr ? static_cast<const char *>(GlobalLock(block)) : nullptr;
    for (const char *p = bytes; p != nullptr && *p != '\0'; p++) {
        if (*p == '\r') {
            continue;
        }
        text += *p == '\n' ? ' ' : *p;
    }
    if (bytes != nullptr) {
        GlobalUnlock(block);
    }
    CloseClipboard();
    // A final line break has become a blank by now and goes too: "a\r\nb\r\n" gives "a b ", then
    // "a b".
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

}  // namespace

void win_paste_clipboard() {
    if (vi_mode & (KC_INPUT | KC_REPLACE)) {
        begin_queue_resize();  // finishes a pending ^V or ^O without leaving input mode
        win_queue_add_char(CTRL_P);
        end_queue();
        return;
    }
    if (mode == MODE_VI && (vi_mode & KC_COMMAND)) {
        begin_queue();
        win_queue_add_char('p');
        end_queue();
        return;
    }
    std::string text;
    if (!desktop_to_text(clipboard_as_one_line(), text)) {
        MessageBeep(0);
        msg(TEXT_CANNOT_HOLD);
        return;
    }
    begin_queue_noreset();
    win_queue_add_string(text.c_str());
    end_queue();
}

}  // namespace quill
