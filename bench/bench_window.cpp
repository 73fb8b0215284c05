// The window path: a whole screen changed through the character-window driver and painted into
// the headless desktop (80x25 and 200x60), and keys typed on the desktop travelling the whole
// key path (desktop event, window message, window procedure, keystroke queue, ttyread, getkey).
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/windows.h"
#include "term/pcwin.h"
#include "term/tio.h"
#include "win/winchr.h"
#include "win/winpaint.h"
#include "win/winpump.h"
#include "win/winshell.h"
#include "win/wintop.h"

namespace quill {
namespace {

// A headless desktop whose input never ends: the benchmark feeds its events one by one.
class OpenDesktop : public HeadlessBackend {
public:
    using HeadlessBackend::HeadlessBackend;
    bool input_ended() const override { return false; }
};

// The editor's windows on a headless desktop of columns x rows.
HeadlessBackend *open_windows(int columns, int rows) {
    winshell_install();  // the key reader takes the window's keys through the shell
    windows_reset();
    pcwin_reset();
    winpaint_reset();
    winpump_reset();
    auto backend = std::make_unique<OpenDesktop>(columns, rows);
    HeadlessBackend *desktop = backend.get();
    desktop_install(std::move(backend));
    register_char_class(nullptr);
    create_top_window(nullptr, nullptr, SW_SHOW);
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessage(&message);
    }
    return desktop;
}

// Every cell of the grid rewritten, in runs of changing attribute, then one flush.
void BM_PaintFullScreen(benchmark::State &state) {
    int columns = static_cast<int>(state.range(0));
    int rows = static_cast<int>(state.range(1));
    HeadlessBackend *desktop = open_windows(columns + 1, rows + 1);
    (void)desktop;
    int grid_rows = v_rows(), grid_columns = v_cols();
    char letter = 'a';
    for (auto _ : state) {
        for (int row = 0; row < grid_rows; row++) {
            v_move(0, row);
            for (int column = 0; column < grid_columns - 1; column++) {
                vmode = (column / 8) % 3 == 2 ? 1 : 0;
                v_put(letter);
            }
        }
        vmode = 0;
        letter = letter == 'z' ? 'a' : static_cast<char>(letter + 1);
        win_flush();
    }
    state.counters["cells"] = grid_rows * grid_columns;
    windows_reset();
    pcwin_reset();
}
BENCHMARK(BM_PaintFullScreen)->Args({80, 25})->Args({200, 60})->Unit(benchmark::kMicrosecond);

// 10,000 keys typed on the desktop, each read back by the editor's key reader.
void BM_TenThousandKeys(benchmark::State &state) {
    HeadlessBackend *desktop = open_windows(80, 25);
    BackendEvent key;
    key.kind = BackendEvent::Kind::Char;
    for (auto _ : state) {
        for (int i = 0; i < 10000; i++) {
            key.character = static_cast<unsigned int>('a' + i % 26);
            desktop->push_event(key);
            benchmark::DoNotOptimize(getkey(0));
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    windows_reset();
    pcwin_reset();
}
BENCHMARK(BM_TenThousandKeys)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quill

BENCHMARK_MAIN();
