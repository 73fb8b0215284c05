// quill itself on a pseudo-terminal with a 30,000-line file: bytes written to the terminal and
// time per key for j held down at the bottom of the window (each j scrolls one line), ^F and G
// (with 1G between, so that every G moves). The program runs as a user starts it, so it takes
// its default way to the screen (--ui=plain as an argument of the benchmark compares the plain
// path).
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_support.h"

namespace quill {
namespace {

using Clock = std::chrono::steady_clock;

std::string screen_flag;  // "--ui=plain" when given on the command line

std::string numbered_lines() {
    std::string text;
    for (int line = 1; line <= 30000; line++) {
        text += "line " + std::to_string(line) + " of the benchmark file, some text to show\n";
    }
    return text;
}

// quill on a pseudo-terminal; a thread counts what it writes and when it last wrote.
class Session {
public:
    explicit Session(const std::string &file) {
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
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            std::vector<const char *> argv = {QUILL_PROGRAM};
            if (!screen_flag.empty()) {
                argv.push_back(screen_flag.c_str());
            }
            argv.push_back(file.c_str());
            argv.push_back(nullptr);
            execv(QUILL_PROGRAM, const_cast<char *const *>(argv.data()));
            _exit(127);
        }
        reader_ = std::thread([this] { read_all(); });
        settle(1000);
    }
    ~Session() {
        send(std::string("\033:q!\r"));
        settle(300);
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
        stop_ = true;
        reader_.join();
        close(master_);
        close(slave_);
    }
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

void keys(benchmark::State &state, const std::string &first,
          const std::vector<std::string> &cycle) {
    quill::bench::BenchFile file(numbered_lines());
    Session session(file.file);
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

// j at the bottom of the window: every one scrolls a line.
void BM_j_Scrolling(benchmark::State &state) {
    keys(state, "L", {"j"});
}
void BM_CtrlF(benchmark::State &state) {
    keys(state, "", {"\006"});
}
void BM_G_And_1G(benchmark::State &state) {
    keys(state, "", {"G", "1G"});
}

BENCHMARK(BM_j_Scrolling)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CtrlF)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_G_And_1G)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quill

int main(int argc, char **argv) {
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--ui=plain") == 0) {
            quill::screen_flag = argv[i];
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
