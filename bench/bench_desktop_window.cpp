// The desktop window's drawing: a full repaint of a 1920x1080 window of text, and the drawing
// a typed key costs at 120x40 cells (the row it changed and the cursor block, then the picture
// shown), both on the window of cells and on the pixel desktop (text at pixel positions in the
// cell font). With a desktop (DISPLAY), the picture is shown in a real window (present); without
// one only the drawing is measured. Start-up to the first painted frame runs the program with
// --ui=gui and +q (made, painted, then quit), in cells and in pixels.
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
#include "platform/pixel_canvas.h"
#include "platform/sdl_backend.h"

namespace quill {
namespace {

// Each drawing benchmark asks for a real window and, when that comes back null, sends the
// equivalent drawing calls to an off-window canvas, without a present. The cell benchmarks branch
// between the two themselves and count in cells, while the pixel ones go through PixelTarget and
// count in pixels. Sizes are worked out from the font before the window or canvas is made, and
// setup stays outside the timed loop. The start-up benchmark draws nothing itself: it times a
// child process from fork to exit.
constexpr BackendColour WHITE{255, 255, 255};
constexpr BackendColour BLACK{0, 0, 0};
// Reaches well past the 1920x1080 surfaces used here, so one constant serves every drawing call,
// in cells or in pixels.
constexpr BackendRect ALL{0, 0, 10000, 10000};

std::string row_text(int columns, int row) {
    std::string text;
    // The modulus keeps characters between '!' (33) and 'z' (122), so there are no blanks, and
    // each row is shifted by one from the row above. Row 7 starts at 33 + 7 = 40, '(', and is back
    // at '!' in column 83.
    for (int c = 0; c < columns; c++)
        text += static_cast<char>('!' + (c + row) % 90);
    return text;
}

// A window of columns by rows cells (a real one with a desktop; null without).
std::unique_ptr<DesktopBackend> open_window(int columns, int rows, bool pixels = false) {
    std::string message;
    // The reason for a failure is dropped; callers only test the result for null and then draw on
    // a canvas.
    return make_sdl_backend(CellFont{}, columns, rows, pixels, message);
}

// Takes cell coordinates, so it suits only windows opened with pixels false. It does not present;
// the caller decides when the picture is shown.
void paint_all(DesktopBackend &window, int columns, int rows) {
    window.fill_rect({0, 0, columns, rows}, WHITE, ALL);
    for (int row = 0; row < rows; row++)
        window.draw_text(0, row, row_text(columns, row), {}, BLACK, WHITE, true, ALL);
    // The block at cell (3, 3) comes last because it combines with what is already drawn; text
    // painted afterwards would cover it.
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
        // Division rounds down so that only whole cells are counted: an 8x16 cell would give 240
        // columns and 67 rows, using 1072 of the 1080 pixels.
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
            // Same fill, rows and block as paint_all, so the two paths differ in the surface and
            // in present.
            canvas.fill({0, 0, columns, rows}, WHITE, ALL);
            for (int row = 0; row < rows; row++)
                canvas.text(0, row, row_text(columns, row), BLACK, WHITE, true, ALL);
            canvas.invert({3, 3, 4, 4}, ALL);
        }
    }
    // Tells which path was timed, since figures with and without present are not comparable.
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
        // The whole row up to the typed character is redrawn, not just the new cell, so the cost
        // depends on the column: from 1 to 118 characters, 59.5 on average over a full pass.
        std::string line = row_text(column + 1, 7);
        if (window != nullptr) {
            // Within a pass this xor lifts the block that the previous iteration left at this
            // column. It has to come before the text, and the new block after it, one cell to the
            // right.
            window->xor_rect({column, 7, column + 1, 8}, BLACK, ALL);
            window->draw_text(0, 7, line, {}, BLACK, WHITE, true, ALL);
            window->xor_rect({column + 1, 7, column + 2, 8}, BLACK, ALL);
            window->present();
        } else {
            canvas.invert({column, 7, column + 1, 8}, ALL);
            canvas.text(0, 7, line, BLACK, WHITE, true, ALL);
            canvas.invert({column + 1, 7, column + 2, 8}, ALL);
        }
        // Column runs from 0 to 117, which keeps the block at column + 1 no further than 118,
        // inside the 120 columns.
        column = (column + 1) % (columns - 2);
    }
    state.counters["shown"] = window != nullptr ? 1 : 0;
}
BENCHMARK(BM_KeyAt120x40)->Unit(benchmark::kMicrosecond);

// The pixel desktop's drawing calls: a window or, without a desktop, a picture of its size.
class PixelTarget {
public:
    PixelTarget(int columns, int rows) {
        window_ = open_window(columns, rows, true);
        if (window_ == nullptr) {
            std::string message;
            // The picture's size depends on the font, so the metrics come from a separate canvas
            // before the picture is opened. The extra 20 and 45 pixels are the same amounts
            // BM_PixelFullRepaint1920x1080 takes off before counting cells.
            PixelFontMetrics m = probe_.font_metrics(BackendFont{});
            picture_.open(columns * m.cell_width + 20, rows * m.height + 45, message);
        }
        // Must follow the choice of surface, because metrics() reads from the window or the
        // picture; xor_block depends on the cell size stored here.
        DesktopMetrics m = metrics();
        cell_width = m.cell_width;
        cell_height = m.cell_height;
    }
    DesktopMetrics metrics() const {
        if (window_ != nullptr) {
            return window_->metrics();
        }
        PixelFontMetrics m = picture_.font_metrics(BackendFont{});
        return {picture_.width(), picture_.height(), m.cell_width, m.height, false, true, false};
    }
    bool shown() const { return window_ != nullptr; }
    void fill(const BackendRect &r, BackendColour c) {
        if (window_ != nullptr) {
            window_->fill_rect(r, c, ALL);
        } else {
            picture_.fill(r, c, ALL);
        }
    }
    void text(int x, int y, const std::string &line) {
        if (window_ != nullptr) {
            window_->draw_text(x, y, line, {}, BLACK, WHITE, true, ALL);
        } else {
            picture_.text(x, y, line, {}, BLACK, WHITE, true, ALL);
        }
    }
    void xor_block(int x, int y) {
        // x and y are the block's top left corner in pixels, and it spans exactly one cell.
        BackendRect r{x, y, x + cell_width, y + cell_height};
        if (window_ != nullptr) {
            // White has every colour bit set, so the xor flips each channel (0 becomes 255) and a
            // second call at the same place restores the picture.
            window_->xor_rect(r, WHITE, ALL);
        } else {
            picture_.xor_fill(r, WHITE, ALL);
        }
    }
    void present() {
        // Without a window there is nothing to show, so callers may call this unconditionally.
        if (window_ != nullptr) {
            window_->present();
        }
    }
    int cell_width = 1;
    int cell_height = 1;

private:
    PixelCanvas probe_;
    PixelCanvas picture_;
    std::unique_ptr<DesktopBackend> window_;
};

int cells_across(int pixels, bool across) {
    PixelCanvas probe;
    PixelFontMetrics m = probe.font_metrics(BackendFont{});
    // A row's height is the font's full height, and a partial cell is dropped: with an 8x16 font,
    // 1900 pixels across give 237 columns and 1035 down give 64 rows.
    return pixels / (across ? m.cell_width : m.height);
}

void BM_PixelFullRepaint1920x1080(benchmark::State &state) {
    int columns = cells_across(1920 - 20, true);
    int rows = cells_across(1080 - 45, false);
    PixelTarget target(columns, rows);
    DesktopMetrics m = target.metrics();
    for (auto _ : state) {
        // Clears the full surface, including the margin beyond the last whole cell, which the rows
        // of text do not reach.
        target.fill({0, 0, m.width, m.height}, WHITE);
        for (int row = 0; row < rows; row++) {
            target.text(0, row * m.cell_height, row_text(columns, row));
        }
        target.xor_block(3 * m.cell_width, 3 * m.cell_height);
        target.present();
    }
    state.counters["shown"] = target.shown() ? 1 : 0;
    state.counters["width"] = m.width;
    state.counters["height"] = m.height;
}
BENCHMARK(BM_PixelFullRepaint1920x1080)->Unit(benchmark::kMillisecond);

void BM_PixelKeyAt120x40(benchmark::State &state) {
    constexpr int columns = 120;
    constexpr int rows = 40;
    PixelTarget target(columns, rows);
    DesktopMetrics m = target.metrics();
    // The first full picture is painted and presented before the loop, so the timing covers only
    // the per-key work.
    target.fill({0, 0, m.width, m.height}, WHITE);
    for (int row = 0; row < rows; row++) {
        target.text(0, row * m.cell_height, row_text(columns, row));
    }
    target.present();
    int column = 0;
    for (auto _ : state) {
        std::string line = row_text(column + 1, 7);
        // Same order as in BM_KeyAt120x40, with cell positions multiplied out to pixels: block,
        // row text, block one cell on, present.
        target.xor_block(column * m.cell_width, 7 * m.cell_height);
        target.text(0, 7 * m.cell_height, line);
        target.xor_block((column + 1) * m.cell_width, 7 * m.cell_height);
        target.present();
        column = (column + 1) % (columns - 2);
    }
    state.counters["shown"] = target.shown() ? 1 : 0;
}
BENCHMARK(BM_PixelKeyAt120x40)->Unit(benchmark::kMicrosecond);

// The program's wall time with a window that quits as soon as it has been painted.
void BM_StartToFirstFrame(benchmark::State &state) {
    if (!sdl_desktop_present()) {
        state.SkipWithError("no desktop (DISPLAY) to open a window on");
        return;
    }
    bench::BenchFile folder("first line\nsecond line\n");
    for (auto _ : state) {
        // The clock starts before fork, so the figure includes process creation, exec, painting,
        // quitting and exit.
        auto start = std::chrono::steady_clock::now();
        pid_t child = fork();
        if (child == 0) {
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            // Home and temporary folders point at the benchmark's own folder, so the user's files
            // there do not influence the start-up.
            setenv("HOME", folder.dir.c_str(), 1);
            setenv("TMPDIR", folder.dir.c_str(), 1);
            setenv("QUILL_GUI_PIXELS", state.range(0) != 0 ? "1" : "0", 1);
            execl(QUILL_PROGRAM, "quill", "--ui=gui", "+q", folder.file.c_str(), nullptr);
            // Reached only when exec fails. _exit leaves without running the exit handlers or
            // flushing the buffers copied from the benchmark process, and 127 makes the status
            // check below report the failure.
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
// Argument 0 runs the window in cells and 1 in pixels. Manual time makes the reported figure the
// one given to SetIterationTime, and the count is fixed at ten sessions each.
BENCHMARK(BM_StartToFirstFrame)
    ->ArgName("pixels")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
}  // namespace quill

BENCHMARK_MAIN();
