/*
 * Turns a window command into keys and delivers them to the character window as WM_CHAR messages.
 * win_queue_send finds the command's row, lets the matching begin function empty the buffer and
 * add the prefix, appends the formatted keys and calls end_queue. Callers may also go through
 * begin, add and end themselves, in that order. All sequences share one static buffer, so one must
 * be sent before the next is begun.
 */
#include "win/winqueue.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/dialogs.h"
#include "platform/windows.h"
#include "term/tio.h"
#include "visual/input.h"
#include "visual/vi.h"
#include "win/winbar.h"
#include "win/winchque.h"
#include "win/wintop.h"

namespace quill {

int win_ex_insert = 0;

namespace {

constexpr char ENTER = 13;
constexpr char BACKSPACE = 8;
constexpr char ESCAPE = 27;

// Each keys string is used as a printf format, and nothing checks the arguments against it, so
// callers must pass exactly what its row asks for. For replace, "1,$", "a", "b" and "g" give
// ":1,$s/a/b/g" and a return. A literal percent sign in a new row has to be doubled.
constexpr QueueSequenceEntry SEQUENCES[] = {
    {QueueSequence::file_new, QueuePrefix::escape, ":rew! \r"},
    {QueueSequence::file_save, QueuePrefix::escape, ":w!\r"},
    {QueueSequence::file_save_as, QueuePrefix::escape, ":f %s\r:w!\r"},
    {QueueSequence::file_exit, QueuePrefix::escape, ":q!\r"},
    {QueueSequence::edit_undo, QueuePrefix::escape, "u"},
    {QueueSequence::begin_select, QueuePrefix::escape, "v"},
    {QueueSequence::cancel_select, QueuePrefix::escape, ""},
    {QueueSequence::edit_cut, QueuePrefix::keep, "\\d"},
    {QueueSequence::edit_copy, QueuePrefix::keep, "\\y"},
    {QueueSequence::edit_paste, QueuePrefix::escape, "p"},
    {QueueSequence::search_forward, QueuePrefix::escape, "/%s\r"},
    {QueueSequence::search_backward, QueuePrefix::escape, "?%s\r"},
    {QueueSequence::search_again, QueuePrefix::escape, "n"},
    {QueueSequence::replace, QueuePrefix::escape, ":%ss/%s/%s/%s\r"},
    {QueueSequence::replace_again, QueuePrefix::escape, "&"},
    {QueueSequence::settings_done, QueuePrefix::escape, "\x0c"},
    {QueueSequence::scroll_top, QueuePrefix::escape, "1G"},
    {QueueSequence::scroll_bottom, QueuePrefix::escape, "$Gz."},
    {QueueSequence::scroll_thumb, QueuePrefix::escape, "%dGz."},
    {QueueSequence::grid_resized, QueuePrefix::resize, "\x0c"},
};

constexpr char EX_INSERT_QUESTION[] = "You are in the middle of an 'ex' text insertion.\n"
                                      "I need to complete this operation.  Do you\n"
                                      "want me to save your edits?";

char send_buffer[SEND_BUFFER_SIZE];  // the sequence being collected
int send_count = 0;                  // bytes in send_buffer
int prev_key = 0;                    // the visual loop's pending operator, 0 for none

// An input is open: typing, or waiting for the key after ^V or ^O.
bool typing() {
    return input_active() || (vi_mode & (KC_INPUT | KC_REPLACE)) != 0;
}

// Adds the keys that end whatever the editor is in the middle of. The first state that matches
// decides, so the order of the tests matters; with none matching, nothing is added.
void add_prefix(bool leave_input) {
    if (!leave_input && typing()) {
        return;  // a resize keeps the input, whatever key it waits for
    }
    if (win_ex_insert == 1) {
        win_queue_add_char(ENTER);
        win_queue_add_char(BACKSPACE);
        win_queue_add_char(ENTER);
        // Yes adds no key; No adds the undo command after the insertion has been completed.
        if (MessageBox(top_hWnd, EX_INSERT_QUESTION, "Warning", MB_YESNO | MB_ICONEXCLAMATION) ==
            IDNO) {
            win_queue_add_char('u');
        }
    } else if (V_from != 0) {
        win_queue_add_char('\\');
        win_queue_add_char(ESCAPE);
    } else if (win_in_ctrl_v) {
        // The dot serves as the key that ^V is waiting for; otherwise the escape itself would be
        // taken as that key and the input would stay open. The ^O case below does the same.
        win_queue_add_string(".\033u");
    } else if (win_in_ctrl_o) {
        win_queue_add_string(".\033");
    } else if (leave_input && (vi_mode & (KC_INPUT | KC_REPLACE))) {
        win_queue_add_char(ESCAPE);
    } else if ((vi_mode & (KC_REPLACE_ONE | KC_MARK | KC_DEST_CHAR)) || prev_key != 0) {
        win_queue_add_char(ESCAPE);
    } else if (win_Z_key) {
        win_queue_add_char(ESCAPE);
        // This flag is cleared here, together with queueing its escape, so the next sequence does
        // not add another one.
        win_Z_key = 0;
    } else if (win_in_ex_or_srch) {
        win_queue_add_char(ESCAPE);
    }
}

}  // namespace

const QueueSequenceEntry &win_queue_sequence(QueueSequence sequence) {
    for (const QueueSequenceEntry &entry : SEQUENCES) {
        if (entry.sequence == sequence) {
            return entry;
        }
    }
    return SEQUENCES[0];  // not reached: every sequence has its row
}

void win_queue_send(QueueSequence sequence, ...) {
    const QueueSequenceEntry &entry = win_queue_sequence(sequence);
    switch (entry.prefix) {
    case QueuePrefix::escape:
        begin_queue();
        break;
    case QueuePrefix::keep:
        begin_queue_noreset();
        break;
    case QueuePrefix::resize:
        begin_queue_resize();
        break;
    }
    // Formatting stops at 511 characters, and the prefix already occupies part of the send buffer.
    // After a prefix of 3 bytes, 509 of them still fit and the tail is dropped.
    char keys[SEND_BUFFER_SIZE];
    va_list arguments;
    va_start(arguments, sequence);
    std::vsnprintf(keys, sizeof keys, entry.keys, arguments);
    va_end(arguments);
    win_queue_add_string(keys);
    end_queue();
}

void begin_queue() {
    // The count is reset at the beginning of a sequence, not after sending, so win_queue_buffer
    // can still show the last one sent.
    send_count = 0;
    add_prefix(true);
}

void begin_queue_noreset() {
    send_count = 0;
}

void begin_queue_resize() {
    send_count = 0;
    add_prefix(false);
}

void win_queue_add_char(int c) {
    if (send_count < SEND_BUFFER_SIZE) {
        send_buffer[send_count++] = static_cast<char>(c);
    }
}

void win_queue_add_string(const char *text) {
    for (const char *p = text; *p != '\0'; p++) {
        win_queue_add_char(*p);
    }
}

void end_queue() {
    // Announces the length before the first byte, because the key reader waits while fewer keys
    // are queued than win_char_count asks for. It therefore does not start on half a sequence.
    win_char_wait(send_count);
    winch_set_sending(true);
    for (int i = 0; i < send_count; i++) {
        // A byte of the text as it stands: the window queues it without encoding it again.
        SendMessage(ghWnd, WM_CHAR, static_cast<unsigned char>(send_buffer[i]), CHAR_TEXT_BYTE);
    }
    winch_set_sending(false);
    win_char_reset();
}

void win_queue_set_prevkey(int key) {
    // The value stays until the next call, so 0 must be set once the operator is finished, or
    // later prefixes may gain an escape.
    prev_key = key;
}

const char *win_queue_buffer(int *count) {
    *count = send_count;
    // The bytes are not NUL-terminated; only the first count of them belong to the sequence.
    return send_buffer;
}

void winqueue_reset() {
    win_ex_insert = 0;
    send_count = 0;
    prev_key = 0;
}

}  // namespace quill
