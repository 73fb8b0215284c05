// The Linux terminal underneath the screen layer: raw mode, key reads with a timeout, the window
// size and its changes, and output. Knows nothing of the editor.
#pragma once

#include <cstddef>

namespace quill {

// True when fd is a terminal.
bool tty_is_terminal(int fd);

// Puts the terminal fd into raw mode (no echo, no line editing, no signals from keys, no output
// translation), remembering its settings first. Returns false when fd is not a terminal.
// Also arranges that the settings come back at exit and on fatal signals.
bool tty_raw_on(int fd);

// Restores the settings remembered by tty_raw_on. Safe to call any number of times, and from a
// signal handler; does nothing when raw mode is off.
void tty_restore();

bool tty_is_raw();  // raw mode is on

constexpr std::size_t TTY_LEAVE_MAX = 512;  // longest leave sequence kept

// Bytes written to fd whenever raw mode comes off (tty_restore, exit, a fatal signal) before the
// settings come back: what undoes the modes a screen layer turned on (the alternate screen,
// mouse and paste reports, a hidden cursor, the title). Bytes beyond TTY_LEAVE_MAX are dropped;
// a length of 0 sends nothing (the default).
void tty_set_leave_sequence(int fd, const char *bytes, std::size_t length);

// Sets what runs after the terminal is restored on a fatal signal (hang-up, terminate, a fault...)
// whose action before raw mode was the default one: the editor's fatal path, which is expected
// not to return. Without a hook, or when it returns, the signal's earlier action follows.
void tty_on_fatal_signal(void (*hook)(int signal_number));

// The erase character of the terminal's remembered settings (VERASE), or 0 when unknown.
int tty_erase_char();

constexpr int TTY_INTERRUPTED = -2;  // tty_read: a signal (a resize) interrupted the wait

// Reads up to room bytes (Pre: room >= 1). timeout_tenths > 0: waits at most that long for the
// first byte and returns 0 when none came; otherwise waits for the next byte. Returns -1 at the
// end of input or on an error, TTY_INTERRUPTED when a signal interrupted the wait.
int tty_read(int fd, char *buffer, int room, int timeout_tenths);
// As tty_read with a timeout in milliseconds (> 0).
int tty_read_ms(int fd, char *buffer, int room, int timeout_ms);

// Reads up to room bytes that fd has ready, without waiting (Pre: room >= 1); 0 when none.
int tty_read_ready(int fd, char *buffer, int room);

// Long commands (a repeat, a global, a substitute, a search) look now and then whether they are
// to stop. While one runs (tty_long_command_begin/end, nested), a hang-up or terminate signal
// does not end the program at once: the handler notes it, the command stops at its next look,
// and the fatal path runs where the command ends (tty_take_fatal_signal). When the command has
// not taken it within a second, the fatal path runs from the alarm.
void tty_long_command_begin();
void tty_long_command_end();
bool tty_fatal_signal_pending();  // a deferred signal waits
int tty_take_fatal_signal();      // the deferred signal, once; 0 when none
// For a fatal-signal handler: true when the signal was deferred (the handler then returns).
bool tty_defer_fatal_signal(int signal_number);

// The window size of terminal fd; false when unknown.
bool tty_size(int fd, int *rows, int *columns);

// True once after the window of the terminal was resized (SIGWINCH), false otherwise.
bool tty_take_resize();

// Writes all length bytes to fd, retrying after interruptions; false on an error.
bool tty_write(int fd, const char *bytes, std::size_t length);

}  // namespace quill
