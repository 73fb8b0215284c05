// quill on a pseudo-terminal for the key benchmarks: a thread counts what it writes and when it
// last wrote. The program runs on an 80x24 xterm in a UTF-8 locale, away from any desktop.
#pragma once

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quill::bench {

using Clock = std::chrono::steady_clock;

class PtySession {
public:
    // Starts the program with args (its flags and the file).
    explicit PtySession(const std::vector<std::string> &args) {
        struct winsize size {};
        size.ws_col = 80;
        size.ws_row = 24;
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
            std::abort();
        }
        child_ = fork();
        if (child_ == 0) {
            setsid();
            ioctl(slave_, TIOCSCTTY, 0);
            dup2(slave_, 0);
            dup2(slave_, 1);
            dup2(slave_, 2);
            close(master_);
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1);
            unsetenv("LC_ALL");
            unsetenv("LC_CTYPE");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            std::vector<const char *> argv = {QUILL_PROGRAM};
            for (const std::string &arg : args) {
                argv.push_back(arg.c_str());
            }
            argv.push_back(nullptr);
            execv(QUILL_PROGRAM, const_cast<char *const *>(argv.data()));
            _exit(127);
        }
        reader_ = std::thread([this] { read_all(); });
        settle(1000);
    }
    ~PtySession() {
        send(std::string("\033:q!\r"));
        settle(300);
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
        stop_ = true;
        reader_.join();
        close(master_);
        close(slave_);
    }
    PtySession(const PtySession &) = delete;
    PtySession &operator=(const PtySession &) = delete;

    void send(const std::string &keys) {
        if (write(master_, keys.data(), keys.size()) < 0) {
            std::abort();
        }
    }
    // Waits until nothing came for quiet_ms; the time of the last byte.
    Clock::time_point settle(int quiet_ms) {
        for (;;) {
            long seen = bytes_;
            std::this_thread::sleep_for(std::chrono::milliseconds(quiet_ms));
            if (bytes_ == seen) {
                return Clock::time_point(Clock::duration(last_.load()));
            }
        }
    }
    long bytes() const { return bytes_; }

private:
    void read_all() {
        char buffer[65536];
        struct pollfd wait_for {
            master_, POLLIN, 0
        };
        while (!stop_) {
            if (poll(&wait_for, 1, 10) > 0) {
                ssize_t n = read(master_, buffer, sizeof buffer);
                if (n <= 0) {
                    break;
                }
                bytes_ += n;
                last_ = Clock::now().time_since_epoch().count();
            }
        }
    }
    int master_ = -1, slave_ = -1;
    pid_t child_ = -1;
    std::thread reader_;
    std::atomic<long> bytes_{0};
    std::atomic<Clock::rep> last_{0};
    std::atomic<bool> stop_{false};
};

// Sends first, then each key of cycle in turn while state runs; each iteration's time is a key's
// share of the time to a quiet screen. Counts the bytes written per key.
inline void measure_keys(benchmark::State &state, PtySession &session, const std::string &first,
                         const std::vector<std::string> &cycle) {
    session.send(first);
    session.settle(200);
    long before = session.bytes();
    std::size_t keys_sent = 0;
    for (auto _ : state) {
        for (const std::string &key : cycle) {
            auto start = Clock::now();
            session.send(key);
            auto end = session.settle(40);
            state.SetIterationTime(std::chrono::duration<double>(end - start).count() /
                                   static_cast<double>(cycle.size()));
            keys_sent++;
        }
    }
    state.counters["bytes_per_key"] = benchmark::Counter(
        static_cast<double>(session.bytes() - before) / static_cast<double>(keys_sent));
}

}  // namespace quill::bench
