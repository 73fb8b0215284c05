// The terminal backend on a pseudo-terminal: bytes written and time for a full repaint of the
// screen, for one changed row and for text scrolled by one row (a j at the bottom of the window),
// on terminals of 80 x 24, 200 x 60 and 400 x 120.
#include <atomic>
#include <cstring>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "platform/term_backend.h"

namespace quill {
namespace {

// A pseudo-terminal whose output is read and counted by a thread of its own.
class CountingTerminal {
public:
    CountingTerminal(int columns, int rows) {
        struct winsize size {};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
            std::abort();
        }
        reader_ = std::thread([this] {
            char buffer[65536];
            struct pollfd wait_for {
                master_, POLLIN, 0
            };
            while (!stop_) {
                if (poll(&wait_for, 1, 20) > 0) {
                    ssize_t n = read(master_, buffer, sizeof buffer);
                    if (n <= 0) {
                        break;
                    }
                    bytes_ += n;
                }
            }
        });
    }
    ~CountingTerminal() {
        stop_ = true;
        reader_.join();
        close(master_);
        close(slave_);
    }
    int slave() const { return slave_; }
    // Waits until the reader has taken everything written so far; the count.
    long settled_bytes() {
        for (int i = 0; i < 200; i++) {
            int pending = 0;
            ioctl(master_, FIONREAD, &pending);
            if (pending == 0) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return bytes_;
    }

private:
    int master_ = -1, slave_ = -1;
    std::atomic<long> bytes_{0};
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

constexpr BackendRect everywhere{0, 0, 10000, 10000};
constexpr BackendColour ink{0, 0, 0};
constexpr BackendColour paper{255, 255, 255};
constexpr BackendColour bar{192, 192, 192};

// Draws an editor-like screen: text lines from first, a status bar, the cursor block.
void draw_screen(DesktopBackend &desktop, int first, int columns, int rows, bool other = false) {
    const std::string filler = other ? ": OVER THE LAZY DOG, AGAIN AND AGAIN AND AGAIN AND AGAIN"
                                     : ": the quick brown fox jumps over the lazy dog and on";
    desktop.fill_rect({0, 0, columns, rows}, paper, everywhere);
    for (int row = 0; row < rows - 2; row++) {
        std::string text = "line " + std::to_string(first + row) + filler;
        desktop.draw_text(0, row, text.substr(0, static_cast<std::size_t>(columns - 1)), {}, ink,
                          paper, true, everywhere);
    }
    desktop.fill_rect({0, rows - 1, columns, rows}, bar, everywhere);
    std::string status = "Command  Line " + std::to_string(first) + "  Col 1";
    desktop.draw_text(1, rows - 1, status, {}, ink, bar, true, everywhere);
    desktop.xor_rect({0, rows - 3, 1, rows - 2}, {255, 0, 255}, everywhere);
}

void run(benchmark::State &state, int mode) {
    int columns = static_cast<int>(state.range(0));
    int rows = static_cast<int>(state.range(1));
    CountingTerminal terminal(columns, rows);
    setenv("TERM", "xterm-256color", 1);
    auto desktop = make_term_backend(terminal.slave(), terminal.slave());
    if (desktop == nullptr) {
        state.SkipWithError("the terminal backend did not start");
        return;
    }
    draw_screen(*desktop, 1, columns, rows);
    desktop->present();
    long before = terminal.settled_bytes();
    int first = 1;
    bool other = false;
    long count = 0;
    for (auto _ : state) {
        if (mode == 0) {
            other = !other;  // every cell of the text changes
        } else if (mode == 1) {
            // One row changes (an edit on the cursor line, the status bar unchanged).
            std::string text = "typed " + std::to_string(++count);
            desktop->draw_text(0, 3, text, {}, ink, paper, true, everywhere);
            desktop->present();
            continue;
        } else {
            first++;  // the text scrolls by one row
        }
        draw_screen(*desktop, first, columns, rows, other);
        desktop->present();
    }
    long bytes = terminal.settled_bytes() - before;
    state.counters["bytes_per_present"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}

void BM_FullRepaint(benchmark::State &state) {
    run(state, 0);
}
void BM_OneChangedRow(benchmark::State &state) {
    run(state, 1);
}
void BM_ScrollOneRow(benchmark::State &state) {
    run(state, 2);
}

BENCHMARK(BM_FullRepaint)->Args({80, 24})->Args({200, 60})->Args({400, 120});
BENCHMARK(BM_OneChangedRow)->Args({80, 24})->Args({200, 60})->Args({400, 120});
BENCHMARK(BM_ScrollOneRow)->Args({80, 24})->Args({200, 60})->Args({400, 120});

}  // namespace
}  // namespace quill

BENCHMARK_MAIN();
