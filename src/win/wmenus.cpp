#include "win/wmenus.h"

#include "buffer/blk.h"
#include "buffer/tmp.h"
#include "ex/lquill.h"
#include "ex/optvar.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "term/curses.h"
#include "term/pcwin.h"
#include "term/redraw.h"
#include "term/tio.h"
#include "win/winqueue.h"
#include "win/wintop.h"

namespace quill {

int free_and_clear() {
    if (!(viflags & FILE_MODIFIED) || (viflags & FILE_READONLY)) {
        return IDYES;
    }
    int answer = MessageBox(ghWnd, "The current file has changed.  Save changes?", "Save File",
                            MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer != IDYES) {
        return answer;
    }
    // Written now rather than through the keystroke queue: the caller may discard the text
    // before queued keys would be read.
    return tmpsave(nullptr, true) ? IDYES : IDCANCEL;
}

void open_named_file(const char *name) {
    if (mode == MODE_EX) {
        faddch('\n');  // the load's message goes under the prompt, not after it
    }
    if (tmpabort(true)) {
        tmpstart(name);
        if (nlines >= 1) {
            cursor = make_pos(1, 0);
        }
    }
    exrefresh();
    redraw(cursor, false);
    win_flush();
    flushmsg();
    redraw(cursor, false);
    if (mode == MODE_EX && o_prompt[0]) {
        qaddstr(":");  // the line being read goes on after a fresh prompt
        win_flush();
    }
    InvalidateRect(ghWnd, nullptr, FALSE);
}

void wmenu_drag_file(const char *name) {
    if (free_and_clear() != IDCANCEL) {
        open_named_file(name);
    }
}

void wmenu_exit() {
    if (free_and_clear() != IDCANCEL) {
        win_queue_send(QueueSequence::file_exit);
    }
}

void win_reset_menus() {}

}  // namespace quill
