// quill itself on a pseudo-terminal with a 30,000-line file: bytes written to the terminal and
// time per key for j held down at the bottom of the window (each j scrolls one line), ^F and G
// (with 1G between, so that every G moves). The program runs as a user starts it, so it takes
// its default way to the screen (--ui=plain as an argument of the benchmark compares the plain
// path).
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_pty.h"
#include "bench_support.h"

namespace quill {
namespace {

using bench::Clock;
using bench::PtySession;

std::string screen_flag;  // "--ui=plain" when given on the command line

std::string numbered_lines() {
    std::string text;
    for (int line = 1; line <= 30000; line++) {
        text += "line " + std::to_string(line) + " of the benchmark file, some text to show\n";
    }
    return text;
}

void keys(benchmark::State &state, const std::string &first,
          const std::vector<std::string> &cycle) {
    quill::bench::BenchFile file(numbered_lines());
    std::vector<std::string> args;
    if (!screen_flag.empty()) {
        args.push_back(screen_flag);
    }
    args.push_back(file.file);
    PtySession session(args);
    quill::bench::measure_keys(state, session, first, cycle);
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
