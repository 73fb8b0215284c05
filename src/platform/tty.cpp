/*
 * Switches a terminal into raw mode, reads keys from it, and puts its settings back at exit or on
 * a fatal signal. The state is one set of statics, so one terminal at a time is held raw; signal
 * handlers and ordinary code share it. tty_raw_on saves the settings, installs the handlers and
 * sets raw_fd, which tty_restore later takes back to -1. Hang-up and terminate signals take a
 * detour while a long command runs: they are parked in deferred_signal until the command collects
 * them or a one-second alarm fires.
 */
#include "platform/tty.h"
#include "platform/files.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace quill {

namespace {

struct termios saved_settings;                   // the terminal's settings before raw mode
volatile std::sig_atomic_t raw_fd = -1;          // the terminal in raw mode, -1 when none
volatile std::sig_atomic_t resized = 0;          // SIGWINCH arrived since the last tty_take_resize
volatile std::sig_atomic_t long_commands = 0;    // long commands running (nested)
volatile std::sig_atomic_t deferred_signal = 0;  // a hang-up or terminate waiting for one to end
int erase_char = 0;                              // VERASE of saved_settings
bool hooks_installed = false;                    // atexit and the signal handlers are in place
char leave_bytes[TTY_LEAVE_MAX];                 // written when raw mode comes off
std::size_t leave_length = 0;                    // bytes of leave_bytes in use
int leave_fd = -1;                               // where they go

constexpr int fatal_signals[] = {SIGHUP,  SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGABRT,
                                 SIGSEGV, SIGBUS, SIGFPE,  SIGILL,  SIGALRM};
constexpr int nfatal = sizeof fatal_signals / sizeof fatal_signals[0];
// Runs parallel to fatal_signals: entry i holds the earlier action of fatal_signals[i].
struct sigaction previous_actions[nfatal];   // what ran before ours, put back before re-raising
void (*volatile fatal_hook)(int) = nullptr;  // the editor's fatal path

// The SIGALRM handler that tty_defer_fatal_signal installs. When the command took the signal in
// time, deferred_signal is 0 and nothing happens here.
void run_deferred_signal(int) {
    int signal_number = deferred_signal;
    deferred_signal = 0;  // taken here: the fatal path must not find it again
    if (signal_number != 0 && fatal_hook != nullptr) {
        tty_restore();
        fatal_hook(signal_number);
    }
}

void restore_on_signal(int signal_number) {
    if (tty_defer_fatal_signal(signal_number)) {
        return;
    }
    tty_restore();
    for (int i = 0; i < nfatal; i++) {
        if (fatal_signals[i] != signal_number) {
            continue;
        }
        sigaction(signal_number, &previous_actions[i], nullptr);
        // The hook stands in for the default action only; a handler that was installed before raw
        // mode gets the signal through raise instead.
        if (previous_actions[i].sa_handler == SIG_DFL && fatal_hook != nullptr) {
            fatal_hook(signal_number);
        }
    }
    // Blocked while this handler runs, so it is delivered to the previous action on return.
    raise(signal_number);
}

void note_resize(int) {
    resized = 1;
}

void install_hooks() {
    // A second pass would store restore_on_signal itself in previous_actions, and the real earlier
    // actions would be lost.
    if (hooks_installed) {
        return;
    }
    hooks_installed = true;
    std::atexit(tty_restore);
    struct sigaction action {};
    action.sa_handler = restore_on_signal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < nfatal; i++) {
        sigaction(fatal_signals[i], &action, &previous_actions[i]);
    }
    struct sigaction winch {};
    // No SA_RESTART is set, so a resize breaks off a waiting poll or read and tty_read_ms can
    // report TTY_INTERRUPTED.
    winch.sa_handler = note_resize;
    sigemptyset(&winch.sa_mask);
    sigaction(SIGWINCH, &winch, nullptr);
}

}  // namespace

bool tty_is_terminal(int fd) {
    return isatty(fd) == 1;
}

bool tty_raw_on(int fd) {
    // Already raw: reading the settings again would save the raw ones as those to restore.
    if (raw_fd >= 0) {
        return true;
    }
    struct termios settings;
    if (tcgetattr(fd, &settings) != 0) {
        return false;
    }
    saved_settings = settings;
    erase_char = settings.c_cc[VERASE] == _POSIX_VDISABLE ? 0 : settings.c_cc[VERASE];
    install_hooks();
    cfmakeraw(&settings);
    // A read returns as soon as one byte is there, with no timer of its own; timeouts are left to
    // poll in tty_read_ms.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
        return false;
    }
    // Set last, since tty_restore acts only when raw_fd is set: a failure above leaves nothing to
    // undo.
    raw_fd = fd;
    return true;
}

void tty_restore() {
    int fd = raw_fd;
    if (fd >= 0) {
        // Cleared before the work, so a later or nested call does not send the leave bytes a
        // second time.
        raw_fd = -1;
        if (leave_length > 0 && leave_fd >= 0) {
            // Only write(2): this runs in signal handlers too.
            std::size_t sent = 0;
            while (sent < leave_length) {
                ssize_t wrote = write(leave_fd, leave_bytes + sent, leave_length - sent);
                if (wrote <= 0 && errno != EINTR) {
                    break;
                }
                // A partial write moves on by what was sent; an interrupted one adds 0 and tries
                // again.
                sent += wrote > 0 ? static_cast<std::size_t>(wrote) : 0;
            }
        }
        tcsetattr(fd, TCSANOW, &saved_settings);
    }
}

// Copies the bytes, so the caller's buffer need not outlive the call.
void tty_set_leave_sequence(int fd, const char *bytes, std::size_t length) {
    leave_length = 0;
    std::size_t kept = length < TTY_LEAVE_MAX ? length : TTY_LEAVE_MAX;
    for (std::size_t i = 0; i < kept; i++) {
        leave_bytes[i] = bytes[i];
    }
    leave_fd = fd;
    leave_length = kept;
}

void tty_on_fatal_signal(void (*hook)(int signal_number)) {
    fatal_hook = hook;
}

bool tty_is_raw() {
    return raw_fd >= 0;
}

int tty_erase_char() {
    return erase_char;
}

int tty_read(int fd, char *buffer, int room, int timeout_tenths) {
    // Tenths become milliseconds, 5 giving 500; zero or less becomes -1, a wait without limit.
    return tty_read_ms(fd, buffer, room, timeout_tenths > 0 ? timeout_tenths * 100 : -1);
}

int tty_read_ms(int fd, char *buffer, int room, int timeout_ms) {
    if (room < 1) {
        return 0;
    }
    struct pollfd wait_for {
        fd, POLLIN, 0
    };
    int ready = poll(&wait_for, 1, timeout_ms > 0 ? timeout_ms : -1);
    if (ready == 0) {
        return 0;
    }
    if (ready < 0) {
        return errno == EINTR ? TTY_INTERRUPTED : -1;
    }
    ssize_t got = read(fd, buffer, static_cast<size_t>(room));
    if (got < 0) {
        return errno == EINTR || errno == EAGAIN ? TTY_INTERRUPTED : -1;
    }
    // A read of 0 bytes is the end of input; it becomes -1 because 0 already means that the time
    // ran out.
    return got == 0 ? -1 : static_cast<int>(got);
}

int tty_read_ready(int fd, char *buffer, int room) {
    struct pollfd ready {
        fd, POLLIN, 0
    };
    if (room < 1 || poll(&ready, 1, 0) != 1 || !(ready.revents & POLLIN)) {
        return 0;
    }
    ssize_t got = read(fd, buffer, static_cast<size_t>(room));
    // End of input and errors look like "nothing ready" here; the waiting reads are the ones that
    // report them.
    return got > 0 ? static_cast<int>(got) : 0;
}

void tty_long_command_begin() {
    long_commands = long_commands + 1;
}

// Lowers the nesting count and no more: a parked signal stays parked until tty_take_fatal_signal.
// The test keeps an unmatched end from taking the count below zero.
void tty_long_command_end() {
    if (long_commands > 0) {
        long_commands = long_commands - 1;
    }
}

bool tty_fatal_signal_pending() {
    return deferred_signal != 0;
}

int tty_take_fatal_signal() {
    int signal_number = deferred_signal;
    if (signal_number != 0) {
        // Stops the one-second alarm, as the caller now handles the signal itself.
        alarm(0);
        deferred_signal = 0;
    }
    return signal_number;
}

bool tty_defer_fatal_signal(int signal_number) {
    // With one signal already parked, a second hang-up or terminate is refused, so
    // restore_on_signal acts on it at once.
    if ((signal_number != SIGHUP && signal_number != SIGTERM) || long_commands == 0 ||
        deferred_signal != 0 || fatal_hook == nullptr) {
        return false;
    }
    deferred_signal = signal_number;
    struct sigaction timeout {};
    timeout.sa_handler = run_deferred_signal;
    sigemptyset(&timeout.sa_mask);
    sigaction(SIGALRM, &timeout, nullptr);
    alarm(1);
    return true;
}

bool tty_size(int fd, int *rows, int *columns) {
    struct winsize size {};
    // A size of zero rows or columns counts as unknown; on false the caller's variables keep their
    // values.
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
        return false;
    }
    *rows = size.ws_row;
    *columns = size.ws_col;
    return true;
}

bool tty_take_resize() {
    if (resized == 0) {
        return false;
    }
    // Several resizes before this call count as one, so the caller should ask for the current size
    // afterwards.
    resized = 0;
    return true;
}

bool tty_write(int fd, const char *bytes, std::size_t length) {
    return write_all(fd, bytes, length);
}

}  // namespace quill
