// The same keys on a 30,000-line file in ASCII and in UTF-8 (a third of its lines with
// non-ASCII text: accented Latin, CJK, an emoji), quill on a pseudo-terminal in a UTF-8 locale:
// time and bytes written per key for typing at the end of a line, j at the bottom of the window
// and ^F. The two files have the same number of characters per line, so the UTF-8 figures show
// what decoding and cell widths cost over the ASCII fast paths.
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_pty.h"
#include "bench_support.h"

namespace quill {
namespace {

using bench::Clock;
using bench::PtySession;

// Every third line holds other text: in the UTF-8 file with non-ASCII characters (accented
// Latin, CJK, an emoji), in the ASCII file the same characters as ASCII letters, so that both
// files change the same rows when the window moves.
std::string benchmark_file(bool utf8) {
    const std::string plain = " of the file: some words of plain text, and more";
    const std::string ascii = " of the file: cafe naive, ab and c text, smile x";
    const std::string accented = " of the file: caf\xc3\xa9 na\xc3\xafve, \xe6\x97\xa5\xe6\x9c\xac"
                                 " and \xe6\x9b\xb8 text, smile \xf0\x9f\x98\x80";
    std::string text;
    for (int line = 1; line <= 30000; line++) {
        text += "line " + std::to_string(line) +
                (line % 3 != 0 ? plain
                 : utf8        ? accented
                               : ascii) +
                "\n";
    }
    return text;
}

// state.range(0): 1 for the UTF-8 file, 0 for the ASCII one.
void keys(benchmark::State &state, const std::string &first,
          const std::vector<std::string> &cycle) {
    quill::bench::BenchFile file(benchmark_file(state.range(0) != 0));
    PtySession session({file.file});
    quill::bench::measure_keys(state, session, first, cycle);
    state.SetLabel(state.range(0) != 0 ? "utf-8" : "ascii");
}

// Typing at the end of line 3 (non-ASCII in the UTF-8 file): each key rewrites the line's end.
void BM_TypingAtTheEndOfALine(benchmark::State &state) {
    keys(state, "3GA", {"a", "b", "c", " "});
}
// j at the bottom of the window: every one scrolls a line.
void BM_j_Scrolling(benchmark::State &state) {
    keys(state, "L", {"j"});
}
void BM_CtrlF(benchmark::State &state) {
    keys(state, "", {"\006"});
}

BENCHMARK(BM_TypingAtTheEndOfALine)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_j_Scrolling)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CtrlF)->Arg(0)->Arg(1)->UseManualTime()->Iterations(100)->Unit(
    benchmark::kMicrosecond);

}  // namespace
}  // namespace quill

BENCHMARK_MAIN();
