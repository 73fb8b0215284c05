/*
 * Runs a child program with its standard streams redirected and reports how it ended, all against
 * one deadline fixed at the start. run_helper makes the channels and forks; the child turns into
 * the program in become_program, while the parent feeds and drains it in exchange and then
 * collects its status in reap. find_on_path stands apart and turns a bare name into a path that
 * run_helper can take.
 */
#include "platform/helper_program.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quill {

namespace {

using Clock = std::chrono::steady_clock;

// Rounds down, so with 0.4 ms to go the deadline already counts as passed. The result is never
// negative, because poll takes a negative timeout as a wait without end.
int milliseconds_left(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void close_quietly(int &fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// In the child: the given descriptors become 0, 1 and 2, every other one is closed, and the
// program replaces the child. Only async-signal-safe calls.
[[noreturn]] void become_program(const char *path, char *const argv[], int in, int out) {
    int null_fd = open("/dev/null", O_RDWR);
    dup2(in, 0);
    dup2(out >= 0 ? out : null_fd, 1);
    dup2(null_fd, 2);
    syscall(SYS_close_range, 3u, ~0u, 0u);
    // Ignored signals and the blocked mask survive execv, so both are put back to their defaults
    // for the program.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    for (int signal_number = 1; signal_number < NSIG; signal_number++) {
        sigaction(signal_number, &plain, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(path, argv);
    // _exit skips the exit handlers and stdio buffers copied from the parent; reap turns the 127
    // into failed.
    _exit(127);
}

// Waits for pid until the deadline; kills it when it is late. True when it exited with 0.
HelperResult reap(pid_t pid, Clock::time_point deadline) {
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? HelperResult::ok
                                                                 : HelperResult::failed;
        }
        if (done < 0 && errno != EINTR) {
            return HelperResult::failed;
        }
        // The status is asked for before the clock, so a program that has already ended is
        // reported by its status. The blocking wait after the kill leaves no zombie.
        if (milliseconds_left(deadline) == 0) {
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return HelperResult::timed_out;
        }
        poll(nullptr, 0, 5);
    }
}

// Sends input to `in` and collects `out` until both are done or the deadline passes. Returns
// false when the deadline passed.
bool exchange(int &in, int &out, const std::string &input, std::string *output,
              Clock::time_point deadline) {
    std::size_t sent = 0;
    if (input.empty()) {
        close_quietly(in);
    }
    // A closed descriptor is -1 and drops out of the poll set. Without an output pipe the loop
    // therefore ends once the input is sent.
    while (in >= 0 || out >= 0) {
        struct pollfd waits[2];
        int count = 0;
        if (in >= 0) {
            waits[count++] = {in, POLLOUT, 0};
        }
        if (out >= 0) {
            waits[count++] = {out, POLLIN, 0};
        }
        int left = milliseconds_left(deadline);
        if (left == 0) {
            return false;
        }
        int ready = poll(waits, static_cast<nfds_t>(count), left);
        if (ready < 0 && errno != EINTR) {
            return false;
        }
        for (int i = 0; ready > 0 && i < count; i++) {
            if (waits[i].revents == 0) {
                continue;
            }
            if (waits[i].fd == in) {
                // A socket, so that a program that stops reading brings no SIGPIPE.
                ssize_t wrote =
                    send(in, input.data() + sent, input.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (wrote > 0) {
                    sent += static_cast<std::size_t>(wrote);
                }
                // Closing the socket tells the program that its input has ended. After a partial
                // send, say 4096 of 10000 bytes, sent keeps the place and the next round offers
                // the other 5904.
                if (sent == input.size() || (wrote < 0 && errno != EAGAIN && errno != EINTR)) {
                    close_quietly(in);
                }
            } else {
                char chunk[4096];
                ssize_t got = read(out, chunk, sizeof chunk);
                if (got > 0 && output != nullptr) {
                    output->append(chunk, static_cast<std::size_t>(got));
                } else if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
                    close_quietly(out);
                }
            }
        }
    }
    return true;
}

}  // namespace

std::string find_on_path(const std::string &name) {
    if (name.empty() || name.find('/') != std::string::npos) {
        return "";
    }
    const char *path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // With "/usr/bin::/bin" the starts are 0, 9 and 10; the empty folder at 9 means the current
    // one, ".". The <= lets a trailing colon count as an empty folder too.
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) {
            end = folders.size();
        }
        std::string folder = folders.substr(start, end - start);
        std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return "";
}

HelperResult run_helper(const std::string &path, const std::vector<std::string> &argv,
                        const std::string &input, std::string *output, int timeout_ms) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    // Built before the fork, since the child may not allocate. The pointers borrow the strings of
    // argv.
    std::vector<char *> args;
    for (const std::string &arg : argv) {
        args.push_back(const_cast<char *>(arg.c_str()));
    }
    args.push_back(nullptr);

    int in_pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in_pair) != 0) {
        return HelperResult::failed;
    }
    int out_pipe[2] = {-1, -1};
    if (output != nullptr && pipe2(out_pipe, O_CLOEXEC) != 0) {
        close(in_pair[0]);
        close(in_pair[1]);
        return HelperResult::failed;
    }
    pid_t pid = fork();
    if (pid == 0) {
        become_program(path.c_str(), args.data(), in_pair[1], out_pipe[1]);
    }
    // The parent must drop its copies of the program's ends: while it held the pipe's write end,
    // read would never report the end of the output.
    close(in_pair[1]);
    if (out_pipe[1] >= 0) {
        close(out_pipe[1]);
    }
    int in = in_pair[0];
    int out = out_pipe[0];
    if (pid < 0) {
        close_quietly(in);
        close_quietly(out);
        return HelperResult::failed;
    }
    bool in_time = exchange(in, out, input, output, deadline);
    close_quietly(in);
    close_quietly(out);
    if (!in_time) {
        kill(pid, SIGKILL);
    }
    // Reaping is needed even after the kill above. A program that ended just before it may still
    // give ok here, so in_time decides the answer.
    HelperResult result = reap(pid, deadline);
    return in_time ? result : HelperResult::timed_out;
}

}  // namespace quill
