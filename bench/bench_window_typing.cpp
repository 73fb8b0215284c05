// Typing in the window: 100,000 characters in input mode, each a key event of the headless
// desktop travelling the whole key path (window message, window procedure, keystroke queue,
// ttyread, the key reader, input mode, the redraw and the paint). The time is the program's wall
// time divided by the keys; the start-up and the closing write are included.
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench_support.h"

namespace quill {
namespace {

constexpr int TYPED = 100000;  // characters typed

// The script: o, then lines of 70 characters ended by Enter, then Escape and :wq.
std::string typing_script() {
    const std::string line = "the quick brown fox jumps over the lazy dog and types on and on ....";
    std::string script = "keys o\n";
    int typed = 0;
    while (typed < TYPED) {
        script += "keys " + line + "<Enter>\n";
        typed += static_cast<int>(line.size()) + 1;
    }
    return script + "keys <Esc>:wq<Enter>\n";
}

void BM_TypeInTheWindow(benchmark::State &state) {
    bench::BenchFile folder("first line\n");
    std::string script = folder.dir + "/script";
    std::ofstream(script, std::ios::binary) << typing_script();
    for (auto _ : state) {
        std::ofstream(folder.file, std::ios::binary) << "first line\n";
        auto start = std::chrono::steady_clock::now();
        pid_t child = fork();
        if (child == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            setenv("HOME", folder.dir.c_str(), 1);
            setenv("TMPDIR", folder.dir.c_str(), 1);
            std::string flag = "--headless=" + script;
            execl(QUILL_PROGRAM, "quill", flag.c_str(), folder.file.c_str(), nullptr);
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["us_per_key"] = seconds * 1e6 / TYPED;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the session failed");
        }
    }
}
BENCHMARK(BM_TypeInTheWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quill

BENCHMARK_MAIN();
