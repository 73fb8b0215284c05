// Visual mode on the plain terminal path: the bytes the screen redraw sends to an xterm and the
// time per key for j held from the top to the bottom of a 30,000-line file, ^F through it, G and
// back, dd repeated, a :%s over the whole file followed by the redraw, and 100,000 characters
// typed in input mode. Every key arrives on
// its own, as typed keys do, so the screen is brought up to date before each one.
// Counters: bytes_per_key (what the terminal receives, the repaint on entering visual mode not
// counted) and us_per_key.
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "buffer/blk.h"
#include "buffer/tmp.h"
#include "ex/lquill.h"
#include "ex/opts.h"
#include "ex/optvar.h"
#include "term/curses.h"
#include "term/pcwin.h"
#include "term/redraw.h"
#include "term/tio.h"
#include "visual/cut.h"
#include "visual/vi.h"

namespace quill {
namespace {

constexpr int FILE_LINES = 30000;  // lines of the 1.9 MB benchmark text

quill::bench::BenchFile &fixture() {
    static quill::bench::BenchFile file(quill::bench::generated_text(FILE_LINES));
    return file;
}

std::string screen_output;  // what the terminal would receive

// A fresh editor in visual mode on an xterm of 24 x 80 with the benchmark file loaded.
void start_session() {
    cutend();
    tmp_reset();
    cut_reset();
    curses_reset();
    tio_reset();
    pcwin_reset();
    optvar_reset();
    opts_reset();
    lquill_reset();
    redraw_reset();
    vi_reset();
    read_description("xterm");
    initopts();
    o_pcbios[0] = 0;
    std::snprintf(o_directory, sizeof o_directory, "%s", fixture().dir.c_str());
    tmpstart(fixture().file.c_str());
    ttyread_fake(true);
    screen_output.clear();
    curses_capture(&screen_output);
    mode = MODE_VI;
}

// Runs keys (each a separate arrival) in visual mode, then Q; returns the bytes sent for them.
std::size_t run_keys(const std::vector<std::string> &keys) {
    for (const std::string &key : keys) {
        ttyread_push(key);
    }
    ttyread_push("Q");
    vi();
    wrefresh();
    return screen_output.size();
}

// Runs one session per iteration: setup first (untimed), then the keys; reports the counters.
void measure(benchmark::State &state, const std::vector<std::string> &setup,
             const std::vector<std::string> &keys) {
    quill::bench::Quiet quiet;
    double bytes = 0, micros = 0;
    for (auto _ : state) {
        state.PauseTiming();
        start_session();
        run_keys(setup);
        // What entering visual mode again costs (a full repaint) is not the keys' part.
        mode = MODE_VI;
        screen_output.clear();
        double entering = static_cast<double>(run_keys({}));
        mode = MODE_VI;
        screen_output.clear();
        state.ResumeTiming();
        auto begin = std::chrono::steady_clock::now();
        bytes += static_cast<double>(run_keys(keys)) - entering;
        micros +=
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin)
                .count();
    }
    double per = static_cast<double>(state.iterations()) * static_cast<double>(keys.size());
    state.counters["bytes_per_key"] = bytes / per;
    state.counters["us_per_key"] = micros / per;
    curses_capture(nullptr);
    ttyread_fake(false);
}

std::vector<std::string> repeated(const std::string &key, int times) {
    return std::vector<std::string>(static_cast<std::size_t>(times), key);
}

void BM_HoldJ(benchmark::State &state) {
    measure(state, {}, repeated("j", FILE_LINES - 1));
}
BENCHMARK(BM_HoldJ)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PageForward(benchmark::State &state) {
    measure(state, {}, repeated("\006", FILE_LINES / 21));
}
BENCHMARK(BM_PageForward)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GoToEndAndBack(benchmark::State &state) {
    std::vector<std::string> keys;
    for (int i = 0; i < 200; i++) {
        keys.push_back("G");
        keys.push_back("1");
        keys.push_back("G");
    }
    measure(state, {}, keys);
}
BENCHMARK(BM_GoToEndAndBack)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeleteLinesRepeated(benchmark::State &state) {
    std::vector<std::string> keys;
    for (int i = 0; i < 500; i++) {
        keys.push_back("d");
        keys.push_back("d");
    }
    measure(state, {"1", "5", "0", "0", "0", "G"}, keys);
}
BENCHMARK(BM_DeleteLinesRepeated)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SubstituteEverywhere(benchmark::State &state) {
    std::string command = ":%s/a/A/g\r";
    std::vector<std::string> keys;
    for (char c : command) {
        keys.emplace_back(1, c);
    }
    measure(state, {}, keys);
}
BENCHMARK(BM_SubstituteEverywhere)->Unit(benchmark::kMillisecond)->Iterations(3);

// Typing 100,000 characters in input mode: lines of 70 letters and blanks, each ended by Return.
void BM_TypeText(benchmark::State &state) {
    std::vector<std::string> keys{"o"};
    const std::string line = "the quick brown fox jumps over the lazy dog and types on and on ....";
    while (keys.size() < 100000) {
        for (char c : line) {
            keys.emplace_back(1, c);
        }
        keys.emplace_back("\r");
    }
    keys.emplace_back("\033");
    measure(state, {"1", "5", "0", "0", "0", "G"}, keys);
}
BENCHMARK(BM_TypeText)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quill

BENCHMARK_MAIN();
