// The edit buffer: loading a 1.9 MB file, reading every line, and single-line changes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "buffer/blk.h"
#include "buffer/misc.h"
#include "buffer/modify.h"
#include "buffer/tmp.h"
#include "ex/lquill.h"
#include "ex/optvar.h"
#include "term/tio.h"

namespace quill {
namespace {

constexpr int FILE_LINES = 30000;  // lines of the benchmark file (about 1.9 MB)
constexpr int CHANGES = 10000;     // single-line changes per iteration

// A folder with the benchmark file, made once for the whole run.
struct Fixture : quill::bench::BenchFile {
    Fixture() : BenchFile(quill::bench::generated_text(FILE_LINES)) {}
    // This body runs before ~BenchFile removes the file and folder, so the edit buffer is reset
    // while the folder named in o_directory still exists.
    ~Fixture() { tmp_reset(); }
};

using quill::bench::Quiet;

Fixture &fixture() {
    static Fixture f;
    return f;
}

// o_directory is set after optvar_reset(), so that the reset cannot replace it, and before
// tmpstart() loads the file.
void fresh_load() {
    tmp_reset();
    optvar_reset();
    lquill_reset();
    msg_history_clear();
    std::snprintf(o_directory, sizeof o_directory, "%s", fixture().dir.c_str());
    tmpstart(fixture().file.c_str());
}

// Reads one value from /proc/self/status. The field must include its colon: after "VmRSS:" atol()
// skips the blanks and stops at the unit. Returns -1 when no line starts with the field.
long status_kb(const char *field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::atol(line.c_str() + std::strlen(field));
        }
    }
    return -1;
}

void BM_Load(benchmark::State &state) {
    Quiet quiet;
    // Builds the file before the timed loop, so generating the text is not measured.
    fixture();
    for (auto _ : state) {
        fresh_load();
        benchmark::DoNotOptimize(nlines);
    }
    // Peak memory of one load: reset the high-water mark, load, read it back.
    tmp_reset();
    // Writing 5 sets VmHWM back to the current resident size. The temporary stream closes at the
    // end of this statement, so the write is done before the next reading.
    std::ofstream("/proc/self/clear_refs") << "5";
    long before = status_kb("VmRSS:");
    fresh_load();
    state.counters["rss_before_kb"] = static_cast<double>(before);
    state.counters["peak_rss_kb"] = static_cast<double>(status_kb("VmHWM:"));
    state.SetBytesProcessed(state.iterations() * 1900000);
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_FetchEveryLine(benchmark::State &state) {
    Quiet quiet;
    fresh_load();
    for (auto _ : state) {
        std::size_t total = 0;
        for (std::int32_t l = 1; l <= nlines; l++) {
            total += std::strlen(fetchline(l));
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_FetchEveryLine)->Unit(benchmark::kMillisecond);

void BM_SingleLineChanges(benchmark::State &state) {
    Quiet quiet;
    for (auto _ : state) {
        state.PauseTiming();
        fresh_load();
        state.ResumeTiming();
        for (int i = 0; i < CHANGES; i++) {
            // 7919 shares no factor with 30000, so with that many lines the 10000 changes all hit
            // different lines: 1, 7920, 15839, 23758, 1677 and so on.
            std::int32_t line = 1 + (i * 7919) % nlines;
            beforedo(false);
            change(make_pos(line, 3), make_pos(line, 9), "CHANGED");
            afterdo();
        }
    }
    state.SetItemsProcessed(state.iterations() * CHANGES);
}
BENCHMARK(BM_SingleLineChanges)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quill

BENCHMARK_MAIN();
