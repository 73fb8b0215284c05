/*
 * Drives the raw-mode terminal functions and the screen layer against a real pseudo-terminal, and
 * checks that its settings come back exactly. Tests hand the slave end to the functions and use
 * the master end as the far side that types and reads output. What tty_raw_on, tty_restore and the
 * leave sequence remember belongs to the process, not to the fixture, so a test has to undo what
 * it sets. The last test forks, since it asks how the terminal looks after a process has exited or
 * died by a signal; the parent then compares the slave with the settings saved in SetUp.
 */
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <pty.h>

#include <gtest/gtest.h>

#include "platform/tty.h"
#include "term/curses.h"

namespace quill {
namespace {

// A pseudo-terminal pair; the slave side starts with its usual cooked settings.
class PtyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0)
            << "no pseudo-terminal: " << std::strerror(errno);
        struct termios settings;
        ASSERT_EQ(tcgetattr(slave, &settings), 0);
        // Pins the erase character, so that the 127 expected from tty_erase_char does not depend
        // on the system's default.
        settings.c_cc[VERASE] = 127;
        settings.c_lflag |= ICANON | ECHO | ISIG;
        ASSERT_EQ(tcsetattr(slave, TCSANOW, &settings), 0);
        // Reads the settings back instead of keeping the requested ones: the comparison must be
        // with what the terminal really holds.
        ASSERT_EQ(tcgetattr(slave, &original), 0);
    }
    void TearDown() override {
        // Restores before the descriptors close, because a test that stops at a failed ASSERT can
        // leave raw mode on for this slave.
        tty_restore();
        close(master);
        close(slave);
    }
    struct termios now() const {
        struct termios settings {};
        tcgetattr(slave, &settings);
        return settings;
    }
    // Compares field by field, as a memcmp over the whole struct would also take in any padding.
    bool same_as_original() const {
        struct termios settings = now();
        return settings.c_iflag == original.c_iflag && settings.c_oflag == original.c_oflag &&
               settings.c_cflag == original.c_cflag && settings.c_lflag == original.c_lflag &&
               std::memcmp(settings.c_cc, original.c_cc, sizeof settings.c_cc) == 0;
    }
    bool raw() const { return (now().c_lflag & (ICANON | ECHO | ISIG)) == 0; }

    int master = -1;
    int slave = -1;
    struct termios original {};
};

TEST_F(PtyTest, RawModeComesOffExactlyAndTwiceIsHarmless) {
    ASSERT_TRUE(tty_raw_on(slave));
    EXPECT_TRUE(tty_is_raw());
    EXPECT_TRUE(raw());
    EXPECT_EQ(tty_erase_char(), 127);
    tty_restore();
    EXPECT_TRUE(same_as_original());
    tty_restore();
    EXPECT_TRUE(same_as_original());
    EXPECT_FALSE(tty_is_raw());
}

TEST_F(PtyTest, TheLeaveSequenceGoesOutOnceWhenRawModeComesOff) {
    // Collects output until 50 ms pass with nothing new, so each call lasts at least that long,
    // but it needs no expected length and would also catch surplus bytes.
    auto read_master = [this] {
        char buffer[1024];
        struct pollfd wait_for {
            master, POLLIN, 0
        };
        std::string got;
        while (poll(&wait_for, 1, 50) > 0) {
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    };
    const std::string leave = "\033[?1000l\033[?1049l";
    tty_set_leave_sequence(slave, leave.data(), leave.size());
    tty_restore();  // raw mode is off: nothing is sent
    ASSERT_TRUE(tty_raw_on(slave));
    tty_restore();
    // The log of the master must hold exactly one copy: a sequence sent by this second restore, or
    // by the one before raw mode, would make the string longer.
    tty_restore();
    EXPECT_EQ(read_master(), leave);
    EXPECT_TRUE(same_as_original());

    std::string long_one(TTY_LEAVE_MAX + 10, 'x');
    tty_set_leave_sequence(slave, long_one.data(), long_one.size());
    ASSERT_TRUE(tty_raw_on(slave));
    tty_restore();
    EXPECT_EQ(read_master(), std::string(TTY_LEAVE_MAX, 'x'));
    // Takes the sequence away again, since it would otherwise outlive the test and name a slave
    // descriptor that TearDown closes.
    tty_set_leave_sequence(-1, nullptr, 0);
}

TEST_F(PtyTest, NotATerminal) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    EXPECT_FALSE(tty_is_terminal(pipe_ends[0]));
    EXPECT_FALSE(tty_raw_on(pipe_ends[0]));
    EXPECT_TRUE(tty_is_terminal(slave));
    close(pipe_ends[0]);
    close(pipe_ends[1]);
}

TEST_F(PtyTest, ReadsWaitForTheTimeoutAndRespectRoom) {
    ASSERT_TRUE(tty_raw_on(slave));
    char buffer[8] = {};
    // The last argument counts tenths of a second: 1 waits that long here, and 0 below takes what
    // is already queued.
    EXPECT_EQ(tty_read(slave, buffer, 8, 1), 0) << "nothing typed within a tenth of a second";
    ASSERT_EQ(write(master, "abcdef", 6), 6);
    EXPECT_EQ(tty_read(slave, buffer, 3, 0), 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    // The room of 3 above left "def" queued in the terminal, so this read gets 3 bytes although it
    // has room for 8.
    EXPECT_EQ(tty_read(slave, buffer, 8, 5), 3);
    EXPECT_EQ(std::string(buffer, 3), "def");
}

TEST_F(PtyTest, SizeFollowsTheWindow) {
    ASSERT_TRUE(tty_raw_on(slave));
    struct winsize size {};
    size.ws_row = 30;
    size.ws_col = 100;
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
    int rows = 0, columns = 0;
    ASSERT_TRUE(tty_size(slave, &rows, &columns));
    EXPECT_EQ(rows, 30);
    EXPECT_EQ(columns, 100);
    // Clears a resize that may already be noted, so the checks below see only the signal raised
    // here. Taking a resize also resets it, hence true once and then false.
    tty_take_resize();
    EXPECT_FALSE(tty_take_resize());
    raise(SIGWINCH);
    EXPECT_TRUE(tty_take_resize());
    EXPECT_FALSE(tty_take_resize());
}

// Runs body in a child whose standard input and output are the slave, after it reports ready
// on a pipe, and waits until the parent has looked; returns the child's wait status.
// kill_it: SIGTERM once it is ready.
int in_child(int master, int slave, bool kill_it, void (*body)(), bool *was_raw,
             bool (*raw_now)(int), int check_fd) {
    // Two pipes make the handshake: the child reports on ready, then blocks on go until the parent
    // has sampled the terminal. Without the second, the child could exit and restore before the
    // parent looked.
    int ready[2];
    int go[2];
    if (pipe(ready) != 0 || pipe(go) != 0) {
        return -1;
    }
    pid_t child = fork();
    if (child == 0) {
        close(master);
        close(ready[0]);
        close(go[1]);
        dup2(slave, 0);
        dup2(slave, 1);
        body();
        if (write(ready[1], "r", 1) != 1) {
            // Leaves without running exit handlers, and with a status no case expects, so a broken
            // handshake shows up as a failure.
            _exit(10);
        }
        char byte = 0;
        if (read(go[0], &byte, 1) != 1) {  // the parent has looked at the terminal
            _exit(11);
        }
        if (kill_it) {
            for (;;) {
                pause();
            }
        }
        // Runs the exit handlers, unlike _exit; the case that exits without restoring depends on
        // them to bring the terminal back.
        std::exit(0);
    }
    // Closes the parent's copy of the write end, so that a child dying early gives end of file on
    // ready instead of a read that never returns.
    close(ready[1]);
    close(go[0]);
    char byte = 0;
    bool got = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    *was_raw = got && raw_now(check_fd);
    if (write(go[1], "g", 1) != 1) {
        return -1;
    }
    close(go[1]);
    if (kill_it) {
        kill(child, SIGTERM);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

// Does the work of PtyTest::raw as a free function, because in_child takes a plain function
// pointer.
bool slave_is_raw(int fd) {
    struct termios settings {};
    tcgetattr(fd, &settings);
    return (settings.c_lflag & (ICANON | ECHO | ISIG)) == 0;
}

TEST_F(PtyTest, TerminalComesBackAfterSigtermAndAfterExit) {
    struct Case {
        const char *what;
        void (*body)();
        bool kill_it;
        bool raw_while_running = true;
        int exit_status = 0;  // when it is not killed: its exit status
    };
    const Case cases[] = {
        {"raw mode, SIGTERM", [] { tty_raw_on(0); }, true},
        {"raw mode, exit without restoring", [] { tty_raw_on(0); }, false},
        {"raw mode, SIGTERM through the editor's fatal path",
         [] {
             tty_on_fatal_signal([](int signal_number) { std::exit(100 + signal_number); });
             tty_raw_on(0);
         },
         true, true, 100 + SIGTERM},
        {"screen layer, SIGTERM",
         [] {
             // Set in the child only, so initscr does not depend on the TERM of whoever runs the
             // tests and the parent's environment stays as it was.
             setenv("TERM", "ansi", 1);
             initscr();
         },
         true, true, SIGTERM},
        {"screen layer, endwin twice",
         [] {
             setenv("TERM", "ansi", 1);
             initscr();
             // Both calls come before the child reports ready, so the parent must already find the
             // terminal out of raw mode.
             endwin();
             endwin();
         },
         false, false},
    };
    for (const Case &c : cases) {
        bool was_raw = false;
        int status = in_child(master, slave, c.kill_it, c.body, &was_raw, slave_is_raw, slave);
        EXPECT_EQ(was_raw, c.raw_while_running) << c.what;
        // A killed case with exit_status 0 must die of SIGTERM itself. A nonzero status means a
        // handler caught the signal and exited, for example with 100 + 15 = 115 on the fatal path.
        if (c.kill_it && c.exit_status == 0) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << c.what;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exit_status)
                << c.what << ": status " << status;
        }
        EXPECT_TRUE(same_as_original()) << c.what;
        // Empties the master of what the child wrote, so output does not pile up from case to case
        // in the pair they share. The zero timeout makes select return at once when nothing is
        // left.
        char drain[4096];
        while (true) {
            struct timeval none {};
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(master, &readable);
            if (select(master + 1, &readable, nullptr, nullptr, &none) <= 0 ||
                read(master, drain, sizeof drain) <= 0) {
                break;
            }
        }
    }
}

}  // namespace
}  // namespace quill
