// The cut buffers: yanking a whole 0.6 MB file of short lines (which also copies it to the
// clipboard) and pasting it back from a named buffer and from the clipboard.
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "buffer/blk.h"
#include "buffer/modify.h"
#include "buffer/tmp.h"
#include "ex/lquill.h"
#include "ex/optvar.h"
#include "platform/clipboard.h"
#include "platform/globalmem.h"
#include "term/tio.h"
#include "visual/cut.h"

namespace quill {
namespace {

constexpr int FILE_LINES = 40000;  // short lines of the benchmark file (about 0.6 MB); twice
                                   // that still fits the edit buffer

// The benchmark text: FILE_LINES short lines.
std::string short_lines() {
    std::string text;
    for (int line = 0; line < FILE_LINES; line++) {
        text += "short line ";
        text += std::to_string(line % 1000);
        text += '\n';
    }
    return text;
}

// A folder with the benchmark file, made once for the whole run.
struct Fixture : quill::bench::BenchFile {
    Fixture() : Fixture(short_lines()) {}
    explicit Fixture(const std::string &text)
        : BenchFile(text), bytes(static_cast<long>(text.size())) {}
    ~Fixture() {
        cutend();
        tmp_reset();
    }
    long bytes;  // size of the benchmark file
};

using quill::bench::Quiet;

Fixture &fixture() {
    static Fixture f;
    return f;
}

void fresh_load() {
    cutend();
    tmp_reset();
    cut_reset();
    clipboard_reset();
    globalmem_reset();
    optvar_reset();
    lquill_reset();
    std::snprintf(o_directory, sizeof o_directory, "%s", fixture().dir.c_str());
    tmpstart(fixture().file.c_str());
    msg_history_clear();
}

void yank_all(int name) {
    cutname(name);
    cut(make_pos(1, 0), make_pos(nlines + 1, 0));
}

void BM_YankWholeFile(benchmark::State &state) {
    Quiet quiet;
    fresh_load();
    for (auto _ : state) {
        yank_all('a');
    }
    state.SetBytesProcessed(state.iterations() * fixture().bytes);
}
BENCHMARK(BM_YankWholeFile)->Unit(benchmark::kMillisecond);

void BM_PasteWholeFile(benchmark::State &state) {
    Quiet quiet;
    const int name = static_cast<int>(state.range(0));  // 'a', or 0 for the clipboard
    for (auto _ : state) {
        state.PauseTiming();
        fresh_load();
        yank_all('a');
        state.ResumeTiming();
        cutname(name);
        benchmark::DoNotOptimize(paste(make_pos(nlines, 0), true, false));
    }
    state.SetBytesProcessed(state.iterations() * fixture().bytes);
}
BENCHMARK(BM_PasteWholeFile)->Arg('a')->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quill

BENCHMARK_MAIN();
