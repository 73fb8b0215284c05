// Sending key sequences to the editor: everything the windows want done (menu commands, dialog
// results, scroll-bar actions, a redraw after a resize) reaches the editor as the keys a user
// would type, sent through the keystroke queue behind an escape prefix that first brings the
// editor back to visual command mode.
#pragma once

namespace quill {

extern int win_ex_insert;  // 1 while the ex commands append, insert or change read text lines

constexpr int SEND_BUFFER_SIZE = 512;  // bytes of one sequence, prefix included

// The sequences the program sends, in one table (win_queue_sequence gives each one's keys).
enum class QueueSequence {
    file_new,         // File, New
    file_save,        // File, Save; the unsaved-changes question answered Yes
    file_save_as,     // File, Save As: the name chosen (%s)
    file_exit,        // File, Exit and closing the frame
    edit_undo,        // Edit, Undo
    begin_select,     // Edit, Begin Select; a mouse drag starts
    cancel_select,    // Edit, Cancel Select; a click with drag-select on: the prefix alone
    edit_cut,         // Edit, Cut, with the selection kept
    edit_copy,        // Edit, Copy, with the selection kept
    edit_paste,       // Edit, Paste
    search_forward,   // the Search dialog, forward: the pattern (%s)
    search_backward,  // the Search dialog, backward: the pattern (%s)
    search_again,     // Search again (menu, F3)
    replace,          // the Replace dialog: range (%s), pattern (%s), replacement (%s), g (%s)
    replace_again,    // Replace again with no Replace dialog before (menu, F4)
    settings_done,    // the VI Settings dialog closed: redraw
    scroll_top,       // the scroll box dragged to the top
    scroll_bottom,    // the scroll box dragged to the bottom
    scroll_thumb,     // the scroll box released at a line (%d)
    grid_resized,     // the grid changed size: redraw, staying in input mode
};

// How a sequence begins.
enum class QueuePrefix {
    escape,  // begin_queue: the escape prefix of the editor's state
    keep,    // begin_queue_noreset: nothing, so that a selection survives
    resize,  // begin_queue_resize: the escape prefix without leaving input or replace mode
};

// One row of the table.
struct QueueSequenceEntry {
    QueueSequence sequence;  // which one
    QueuePrefix prefix;      // how it begins
    const char *keys;        // the keys after the prefix; a printf format where arguments show
};

// The row of sequence.
const QueueSequenceEntry &win_queue_sequence(QueueSequence sequence);

// Sends a sequence of the table: its prefix, its keys formatted with the arguments, end_queue.
// A sequence that would not fit the send buffer is cut at its room.
void win_queue_send(QueueSequence sequence, ...);

// The sending protocol: begin, add, end_queue. Every add is bounded by the send buffer: bytes
// past its room are dropped.
void begin_queue();
void begin_queue_noreset();
void begin_queue_resize();
void win_queue_add_char(int c);
void win_queue_add_string(const char *text);
// Sends the collected bytes, in order, to the character window as typed characters; the whole
// sequence is in the keystroke queue when it returns.
void end_queue();

// The visual loop's pending operator key (0 for none), for the prefix rules.
void win_queue_set_prevkey(int key);

// The send buffer's bytes so far (for tests).
const char *win_queue_buffer(int *count);

// Back to a freshly started editor (for tests).
void winqueue_reset();

}  // namespace quill
