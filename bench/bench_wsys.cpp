// Painting a whole screen through the window system into the headless surface: every row as the
// character-window driver draws it (runs of equal colour, the rest of the row in the regular
// colours) and the XOR cursor block, inside one WM_PAINT.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/windows.h"

namespace quill {
namespace {

// The grid the window procedure paints. Each string must hold at least columns characters, because
// TextOut is given lengths computed from columns, not from the string.
struct Screen {
    int columns;
    int rows;
    std::vector<std::string> text;  // one row each, columns long
};

// Points at a local of paint_screen, so it is valid only while that function runs. It must be set
// before a window can receive WM_PAINT.
Screen *painted = nullptr;

LRESULT screen_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT)
        return DefWindowProc(window, message, wParam, lParam);
    // BeginPaint also validates the update region; without it the window would stay due for
    // painting.
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    for (int row = 0; row < painted->rows; ++row) {
        const std::string &line = painted->text[static_cast<std::size_t>(row)];
        // With 80 columns the runs are 26, 8 and 46 cells; with 200 they are 66, 8 and 126. Fewer
        // than 11 columns would make the last length negative.
        int standout = painted->columns / 3;
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        TextOut(dc, 0, row, line.data(), standout);
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkColor(dc, RGB(0, 0, 128));
        TextOut(dc, standout, row, line.data() + standout, 8);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        TextOut(dc, standout + 8, row, line.data() + standout + 8, painted->columns - standout - 8);
    }
    HBRUSH brush = CreateSolidBrush(RGB(255, 255, 0));
    HGDIOBJ old = SelectObject(dc, brush);
    SetROP2(dc, R2_XORPEN);
    // The right and bottom edges are exclusive, so this covers the single cell at column 3, row 2.
    Rectangle(dc, 3, 2, 4, 3);
    // The brush has to be out of the device context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(brush);
    EndPaint(window, &paint);
    return 0;
}

void paint_screen(benchmark::State &state, int columns, int rows) {
    windows_reset();
    auto desktop = std::make_unique<HeadlessBackend>(columns + 1, rows + 1);
    desktop->keep_input_open(true);
    desktop_install(std::move(desktop));
    WNDCLASS wc{};
    wc.lpfnWndProc = screen_procedure;
    wc.lpszClassName = "Screen";
    RegisterClass(&wc);
    Screen screen{columns, rows, {}};
    // Letters repeat after 26 rows, so row 26 is filled with 'a' again.
    for (int row = 0; row < rows; ++row)
        screen.text.push_back(
            std::string(static_cast<std::size_t>(columns), static_cast<char>('a' + row % 26)));
    painted = &screen;
    HWND window = CreateWindow("Screen", "", WS_VISIBLE | WS_VSCROLL, 0, 0, columns + 1, rows,
                               nullptr, nullptr, nullptr, nullptr);
    HWND bar = CreateWindow("Screen", "", WS_VISIBLE, 0, rows, columns + 1, 1, nullptr, nullptr,
                            nullptr, nullptr);
    (void)bar;
    // The first paint happens here, outside the timed loop.
    UpdateWindow(window);
    for (auto _ : state) {
        // Marks the whole client area without erasing it; with nothing invalid, UpdateWindow would
        // send no WM_PAINT.
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
    }
    // An item is one cell, so 80x25 counts 2000 per iteration.
    state.SetItemsProcessed(state.iterations() * columns * rows);
    windows_reset();
}

void BM_PaintScreen80x25(benchmark::State &state) {
    paint_screen(state, 80, 25);
}
void BM_PaintScreen200x60(benchmark::State &state) {
    paint_screen(state, 200, 60);
}

BENCHMARK(BM_PaintScreen80x25);
BENCHMARK(BM_PaintScreen200x60);

}  // namespace
}  // namespace quill

BENCHMARK_MAIN();
