// Whole batch sessions of the quill program on generated files: open and write, substitutes,
// globals, a shift, searches and many single-line changes. Each run starts from a fresh copy of
// its input; the time is the program's wall time, and peak_rss_kb its peak memory.
// QUILL_BENCH_BINARY names another program to measure (an older build, for comparison).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench_support.h"

namespace quill {
namespace {

constexpr int TEXT_LINES = 30000;   // lines of the 1.9 MB text
constexpr int SHORT_LINES = 70000;  // short lines deleted one by one
constexpr int SEARCHES = 1000;      // searches, forward and backward in turn
constexpr int LINE_CHANGES = 1000;  // single-line substitutes spread over the text

const char *binary() {
    const char *chosen = std::getenv("QUILL_BENCH_BINARY");
    return chosen != nullptr ? chosen : QUILL_BINARY;
}

std::string short_lines() {
    std::string text;
    for (int line = 0; line < SHORT_LINES; line++) {
        text += "line " + std::to_string(line) + '\n';
    }
    return text;
}

std::string searches() {
    std::string keys;
    for (int i = 0; i < SEARCHES; i++) {
        keys += i % 2 == 0 ? "/the/\n" : "?the?\n";
    }
    return keys + "q\n";
}

std::string line_changes() {
    std::string keys;
    for (int i = 0; i < LINE_CHANGES; i++) {
        keys += std::to_string(1 + (i * 7919) % TEXT_LINES) + "s/$/ #" + std::to_string(i) + "/\n";
    }
    return keys + "w\nq\n";
}

// Runs the program once in the folder on file text.txt with the keys on standard input;
// returns its exit status and sets the wall time and peak memory.
int run_session(const bench::BenchFile &folder, const std::string &keys, double *seconds,
                long *peak_kb) {
    std::string keys_file = folder.dir + "/keys";
    std::ofstream(keys_file, std::ios::binary) << keys;
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        int in = open(keys_file.c_str(), O_RDONLY);
        int null = open("/dev/null", O_WRONLY);
        dup2(in, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(folder.dir.c_str()) != 0) {
            _exit(127);
        }
        setenv("HOME", folder.dir.c_str(), 1);
        setenv("TMPDIR", folder.dir.c_str(), 1);
        setenv("XDG_STATE_HOME", folder.dir.c_str(), 1);
        unsetenv("EXINIT");
        execl(binary(), "quill", "-e", "text.txt", static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *peak_kb = usage.ru_maxrss;
    std::remove(keys_file.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void session(benchmark::State &state, const std::string &text, const std::string &keys) {
    bench::BenchFile folder(text);
    long peak = 0;
    for (auto _ : state) {
        std::ofstream(folder.file, std::ios::binary | std::ios::trunc) << text;
        double seconds = 0;
        int status = run_session(folder, keys, &seconds, &peak);
        // Status 1 is a quit without writing the file (the searches).
        if (status > 1) {
            state.SkipWithError(
                ("the program ended with status " + std::to_string(status)).c_str());
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["peak_rss_kb"] = static_cast<double>(peak);
}

void BM_OpenWrite(benchmark::State &state) {
    session(state, bench::generated_text(TEXT_LINES), "w\nq\n");
}
void BM_SubstituteEveryE(benchmark::State &state) {
    session(state, bench::generated_text(TEXT_LINES), "%s/e/E/g\nw\nq\n");
}
void BM_SubstituteGroups(benchmark::State &state) {
    session(state, bench::generated_text(TEXT_LINES), "%s/\\(a\\)\\(b*\\)/\\2\\1/g\nw\nq\n");
}
void BM_GlobalDeleteThe(benchmark::State &state) {
    session(state, bench::generated_text(TEXT_LINES), "g/the/d\nw\nq\n");
}
void BM_GlobalMoveToTop(benchmark::State &state) {
    session(state, bench::lines_of_200(), "g/^/m0\nw\nq\n");
}
void BM_GlobalDeleteEvery(benchmark::State &state) {
    session(state, short_lines(), "g/^/d\nw\nq\n");
}
void BM_ShiftCSource(benchmark::State &state) {
    session(state, bench::c_source(), "1,$>\nw\nq\n");
}
void BM_Searches(benchmark::State &state) {
    session(state, bench::generated_text(TEXT_LINES), searches());
}
void BM_LineChanges(benchmark::State &state) {
    session(state, bench::generated_text(TEXT_LINES), line_changes());
}

BENCHMARK(BM_OpenWrite)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubstituteEveryE)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubstituteGroups)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalDeleteThe)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalMoveToTop)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalDeleteEvery)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShiftCSource)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Searches)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineChanges)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quill

BENCHMARK_MAIN();
