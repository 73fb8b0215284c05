// The desktop window's drawing: a full repaint of a 1920x1080 window of cells, and the drawing
// a typed key costs at 120x40 cells (the row it changed and the cursor block, then the picture
// shown). With a desktop (DISPLAY), the picture is shown in a real window (present); without
// one only the drawing is measured. Start-up to the first painted frame runs the program with
// --ui=gui and +q (made, painted, then quit).
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "platform/cell_canvas.h"
#include "platform/sdl_backend.h"

namespace quill {
namespace {

constexpr BackendColour WHITE{255, 255, 255};
constexpr BackendColour BLACK{0, 0, 0};
constexpr BackendRect ALL{0, 0, 10000, 10000};

std::string row_text(int columns, int row) {
    std::string text;
    for (int c = 0; c < columns; c++)
        text += static_cast<char>('!' + (c + row) % 90);
    return text;
}

// A window of cells (a real one with a desktop) the size of width by height pixels.
std::unique_ptr<DesktopBackend> open_window(int columns, int rows) {
    std::string message;
    return make_sdl_backend(CellFont{}, columns, rows, message);
}

void paint_all(DesktopBackend &window, int columns, int rows) {
    window.fill_rect({0, 0, columns, rows}, WHITE, ALL);
    for (int row = 0; row < rows; row++)
        window.draw_text(0, row, row_text(columns, row), {}, BLACK, WHITE, true, ALL);
    window.xor_rect({3, 3, 4, 4}, BLACK, ALL);
}

void BM_FullRepaint1920x1080(benchmark::State &state) {
    std::string message;
    int columns = 0;
    int rows = 0;
    {
        CellCanvas probe;  // gone before the window: closing the window drops the font caches
        if (!probe.open(CellFont{}, 1, 1, message)) {
            state.SkipWithError(message.c_str());
            return;
        }
        columns = 1920 / probe.cell_width();
        rows = 1080 / probe.cell_height();
    }
    std::unique_ptr<DesktopBackend> window = open_window(columns, rows);
    CellCanvas canvas;
    if (window == nullptr)
        canvas.open(CellFont{}, columns, rows, message);
    for (auto _ : state) {
        if (window != nullptr) {
            paint_all(*window, columns, rows);
            window->present();
        } else {
            canvas.fill({0, 0, columns, rows}, WHITE, ALL);
            for (int row = 0; row < rows; row++)
                canvas.text(0, row, row_text(columns, row), BLACK, WHITE, true, ALL);
            canvas.invert({3, 3, 4, 4}, ALL);
        }
    }
    state.counters["shown"] = window != nullptr ? 1 : 0;
    state.counters["cells"] = columns * rows;
}
BENCHMARK(BM_FullRepaint1920x1080)->Unit(benchmark::kMillisecond);

void BM_KeyAt120x40(benchmark::State &state) {
    constexpr int columns = 120;
    constexpr int rows = 40;
    std::unique_ptr<DesktopBackend> window = open_window(columns, rows);
    CellCanvas canvas;
    std::string message;
    if (window != nullptr)
        paint_all(*window, columns, rows);
    else
        canvas.open(CellFont{}, columns, rows, message);
    int column = 0;
    for (auto _ : state) {
        std::string line = row_text(column + 1, 7);
        if (window != nullptr) {
            window->xor_rect({column, 7, column + 1, 8}, BLACK, ALL);
            window->draw_text(0, 7, line, {}, BLACK, WHITE, true, ALL);
            window->xor_rect({column + 1, 7, column + 2, 8}, BLACK, ALL);
            window->present();
        } else {
            canvas.invert({column, 7, column + 1, 8}, ALL);
            canvas.text(0, 7, line, BLACK, WHITE, true, ALL);
            canvas.invert({column + 1, 7, column + 2, 8}, ALL);
        }
        column = (column + 1) % (columns - 2);
    }
    state.counters["shown"] = window != nullptr ? 1 : 0;
}
BENCHMARK(BM_KeyAt120x40)->Unit(benchmark::kMicrosecond);

// The program's wall time with a window that quits as soon as it has been painted.
void BM_StartToFirstFrame(benchmark::State &state) {
    if (!sdl_desktop_present()) {
        state.SkipWithError("no desktop (DISPLAY) to open a window on");
        return;
    }
    bench::BenchFile folder("first line\nsecond line\n");
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        pid_t child = fork();
        if (child == 0) {
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            setenv("HOME", folder.dir.c_str(), 1);
            setenv("TMPDIR", folder.dir.c_str(), 1);
            execl(QUILL_PROGRAM, "quill", "--ui=gui", "+q", folder.file.c_str(), nullptr);
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("the session failed");
    }
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace quill

BENCHMARK_MAIN();
