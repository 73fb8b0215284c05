// The keystroke queue and the sequences sent through it: the escape prefix chosen from the
// editor's state, the resize prefix, and the order of what arrives.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/window_fixture.h"
#include "term/tio.h"
#include "visual/input.h"
#include "visual/vi.h"
#include "win/winbar.h"
#include "win/winchque.h"
#include "win/winchr.h"
#include "win/winqueue.h"

namespace quill::test {
namespace {

// One editor state and the prefixes it calls for. set runs on freshly opened windows, so a row
// needs to name just what differs from the state they start in.
struct PrefixCase {
    const char *state;          // what the editor is doing
    std::function<void()> set;  // puts the editor in that state
    const char *escape_prefix;  // begin_queue's prefix
    const char *resize_prefix;  // begin_queue_resize's prefix
};

// The two prefixes differ just where vi_mode is KC_INPUT or KC_REPLACE: a menu command has to
// leave the mode with an Escape, while a resize sends no prefix and lets the typing go on. States
// that wait for another key, such as r or f, get the Escape for a resize as well.
const PrefixCase PREFIX_CASES[] = {
    {"waiting for a visual command", [] { vi_mode = KC_COMMAND; }, "", ""},
    {"a selection shown", [] { V_from = 2048 + 3; }, "\\\033", "\\\033"},
    {"a selection in input mode",
     [] {
         V_from = 2048;
         vi_mode = KC_INPUT;
     },
     "\\\033", ""},
    {"the text of cw, its operator still recorded",
     [] {
         vi_mode = KC_INPUT;
         // The recorded operator alone would look like one still pending. vi_mode decides here:
         // with KC_INPUT the resize prefix is empty, while the pending d further down gets an
         // Escape.
         win_queue_set_prevkey('c');
     },
     "\033", ""},
    {"the key after ^V", [] { win_in_ctrl_v = 1; }, ".\033u", ".\033u"},
    {"the command after ^O", [] { win_in_ctrl_o = 1; }, ".\033", ".\033"},
    {"input mode", [] { vi_mode = KC_INPUT; }, "\033", ""},
    {"replace mode", [] { vi_mode = KC_REPLACE; }, "\033", ""},
    {"the character of r", [] { vi_mode = KC_REPLACE_ONE; }, "\033", "\033"},
    {"a mark name", [] { vi_mode = KC_MARK; }, "\033", "\033"},
    {"the target of f", [] { vi_mode = KC_DEST_CHAR; }, "\033", "\033"},
    {"an operator pending",
     [] {
         vi_mode = KC_COMMAND;
         win_queue_set_prevkey('d');
     },
     "\033", "\033"},
    {"half of ZZ", [] { win_Z_key = 1; }, "\033", "\033"},
    {"a : line",
     [] {
         win_in_ex_or_srch = 1;
         vi_mode = KC_EXLINE;
     },
     "\033", "\033"},
    {"the message prompt", [] { vi_mode = BAR_LABEL_PROMPT; }, "", ""},
    {"the pop-up menu", [] { vi_mode = KC_POPUP; }, "", ""},
    {"a cut-buffer name", [] { vi_mode = KC_BUFFER; }, "", ""},
};

class QueueTest : public WindowTest {
protected:
    // Runs one of the begin functions and returns what it put into the send buffer. Nothing is
    // sent, so the bytes are the prefix alone, and a later call starts the buffer afresh. The
    // string is built from the count, not from a closing NUL.
    std::string prefix(void (*begin)()) {
        begin();
        int count = 0;
        const char *bytes = win_queue_buffer(&count);
        return std::string(bytes, static_cast<std::size_t>(count));
    }
};

TEST_F(QueueTest, EachStateGetsItsPrefix) {
    for (const PrefixCase &c : PREFIX_CASES) {
        // The windows are opened again before each of the three calls, because a begin function
        // may change the state it reads, as it does with win_Z_key.
        open_windows(80, 25);
        c.set();
        EXPECT_EQ(prefix(begin_queue), c.escape_prefix) << c.state;
        open_windows(80, 25);
        c.set();
        EXPECT_EQ(prefix(begin_queue_resize), c.resize_prefix) << c.state << " (resize)";
        open_windows(80, 25);
        c.set();
        EXPECT_EQ(prefix(begin_queue_noreset), "") << c.state << " (keeping the state)";
    }
}

TEST_F(QueueTest, HalfOfZZIsForgottenOnceEscaped) {
    win_Z_key = 1;
    EXPECT_EQ(prefix(begin_queue), "\033");
    // If the flag stayed set, the next command would get an Escape that has nothing left to
    // cancel.
    EXPECT_EQ(win_Z_key, 0);
    EXPECT_EQ(prefix(begin_queue), "");
}

TEST_F(QueueTest, AnExTextInsertionIsFinishedAndTheAnswerDecidesTheUndo) {
    win_ex_insert = 1;
    vi_mode = KC_INPUT;
    // begin_queue asks its question and waits, so the answer must be lined up before the call. No
    // adds a u behind the keys that finish the insertion; Yes leaves it out. The second call asks
    // again, so the first one has not cleared win_ex_insert.
    type_later("<Esc>");  // No
    EXPECT_EQ(prefix(begin_queue), "\r\b\ru");
    type_later("<Enter>");  // Yes, the default button
    EXPECT_EQ(prefix(begin_queue), "\r\b\r");
}

TEST_F(QueueTest, SequencesArriveBehindWaitingKeysWithTheirPrefix) {
    struct SendCase {
        const char *what;
        std::function<void()> set;
        std::function<void()> send;
        const char *arrives;
    };
    // Paste gives up the selection with a backslash and an Escape before its p. Cut works on the
    // selection, so its row has the backslash and the d but no Escape.
    const SendCase cases[] = {
        {"Undo in input mode", [] { vi_mode = KC_INPUT; },
         [] { win_queue_send(QueueSequence::edit_undo); }, "\033u"},
        {"Search again with d pending", [] { win_queue_set_prevkey('d'); },
         [] { win_queue_send(QueueSequence::search_again); }, "\033n"},
        {"Paste with a selection", [] { V_from = 4096; },
         [] { win_queue_send(QueueSequence::edit_paste); }, "\\\033p"},
        {"Cut with a selection", [] { V_from = 4096; },
         [] { win_queue_send(QueueSequence::edit_cut); }, "\\d"},
        {"a resize in input mode", [] { vi_mode = KC_INPUT; },
         [] { win_queue_send(QueueSequence::grid_resized); }, "\x0c"},
        {"the scroll box at line 120", [] { vi_mode = KC_COMMAND; },
         [] { win_queue_send(QueueSequence::scroll_thumb, 120); }, "120Gz."},
        {"a menu at the message prompt", [] { vi_mode = BAR_LABEL_PROMPT; },
         [] { win_queue_send(QueueSequence::file_save); }, ":w!\r"},
        {"Save As", [] {}, [] { win_queue_send(QueueSequence::file_save_as, "new name"); },
         ":f new name\r:w!\r"},
        {"Replace", [] {},
         [] { win_queue_send(QueueSequence::replace, "1,$ ", "a.c", "x&y", "g"); },
         ":1,$ s/a.c/x&y/g\r"},
    };
    for (const SendCase &c : cases) {
        open_windows(80, 25);
        c.set();
        // k is waiting before the command is sent, so the result also shows that a sequence goes
        // behind earlier keys, prefix included.
        type("k");
        c.send();
        EXPECT_EQ(queued(), std::string("k") + c.arrives) << c.what;
        EXPECT_EQ(win_char_count(), 1) << c.what << ": the key reader waits for one key again";
    }
}

TEST_F(QueueTest, ASequenceLongerThanTheSendBufferIsCutAtItsRoom) {
    // With the slash in front and the \r behind, 700 letters need 702 bytes, more than the buffer
    // takes. The start is kept and the end dropped, with one byte of the buffer left unfilled.
    std::string pattern(700, 'a');
    win_queue_send(QueueSequence::search_forward, pattern.c_str());
    std::string got = queued();
    EXPECT_EQ(got.size(), static_cast<std::size_t>(SEND_BUFFER_SIZE - 1));
    EXPECT_EQ(got.substr(0, 3), "/aa");
}

TEST_F(QueueTest, EverySequenceHasItsRow) {
    // The loop takes grid_resized for the last sequence, so one added behind it would go
    // unchecked. A row out of place would send another command's keys.
    for (int i = 0; i <= static_cast<int>(QueueSequence::grid_resized); i++) {
        auto sequence = static_cast<QueueSequence>(i);
        EXPECT_EQ(win_queue_sequence(sequence).sequence, sequence) << i;
    }
    EXPECT_EQ(win_queue_sequence(QueueSequence::grid_resized).prefix, QueuePrefix::resize);
    EXPECT_EQ(win_queue_sequence(QueueSequence::edit_copy).prefix, QueuePrefix::keep);
}

// The queue is shared by the whole program and needs no window, so this test uses no fixture and
// resets the queue at both ends.
TEST(KeystrokeQueue, HoldsBytesOldestFirstNulIncluded) {
    winchque_reset();
    EXPECT_EQ(winch_getch_empty(), 1);
    // 0 is also a byte the queue can hold, as the next lines show, so a caller must ask
    // winch_getch_empty to tell the two apart.
    EXPECT_EQ(winch_getch(), 0) << "an empty queue gives 0";
    for (int c : {int{'a'}, 0, int{'H'}, 0xE9}) {
        winch_addch(c);
    }
    EXPECT_EQ(winch_getch_empty(), 0);
    EXPECT_EQ(winch_getch(), 'a');
    EXPECT_EQ(winch_getch(), 0);
    EXPECT_EQ(winch_getch(), 'H');
    // A byte above 0x7F must come back as the same positive number, not sign-extended.
    EXPECT_EQ(winch_getch(), 0xE9);
    EXPECT_EQ(winch_getch_empty(), 1);
    winch_addch('z');
    EXPECT_EQ(winch_getch(), 'z') << "the queue works again after it ran empty";
    winchque_reset();
}

}  // namespace
}  // namespace quill::test
