// Matching speed: patterns that make a plain backtracking matcher explode, and a literal search
// through a large text line by line.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "regex/regexp.h"

namespace {

struct Adversarial {
    const char *name;
    const char *pattern;
    std::string line;  // 2047 bytes
};

// Appends whole copies until the line is long enough, then cuts the surplus: "abc " reaches 2048
// bytes after 512 copies and loses its last blank. The unit must not be empty, or the loop would
// never end.
std::string repeat_to_line(const std::string &unit) {
    std::string line;
    while (line.size() < 2047) {
        line += unit;
    }
    line.resize(2047);
    return line;
}

// Each pattern needs a final character that its line does not contain, such as the x after the
// dots on a line of a's. No match exists, so a backtracking matcher would try every way of
// splitting the line between the repeats before giving up.
const std::vector<Adversarial> &adversarial_cases() {
    static const std::vector<Adversarial> cases = {
        {"dotstar5_x", ".*.*.*.*.*x", std::string(2047, 'a')},
        {"astar6_b", "a*a*a*a*a*a*b", std::string(2047, 'a')},
        {"groups3_b", "\\(a*\\)\\(a*\\)\\(a*\\)b", std::string(2047, 'a')},
        {"class3_c", "[ab]*[ab]*[ab]*c", repeat_to_line("ab")},
        {"words_abcd", "\\<a.*b.*c.*d\\>", repeat_to_line("abc ")},
        {"words_abcd_oneword", "\\<a.*b.*c.*d\\>", repeat_to_line("abc")},
        {"counted", "a\\{1,200\\}a\\{1,200\\}a\\{1,200\\}b", std::string(2047, 'a')},
        {"dotstar8_x", ".*.*.*.*.*.*.*.*x", repeat_to_line("a b ")},
    };
    return cases;
}

void BM_Adversarial(benchmark::State &state) {
    const Adversarial &c = adversarial_cases()[state.range(0)];
    state.SetLabel(c.name);
    quill::REGEXP re;
    if (!re.regcomp(c.pattern, 1)) {
        state.SkipWithError("pattern did not compile");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(re.regexec(c.line.c_str(), 1, 0));
    }
}
// The range gives the indexes into adversarial_cases(), which are not bounds-checked, so it must
// change together with the table.
BENCHMARK(BM_Adversarial)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

// About 1.9 MB of text in lines of 40 to 80 bytes, searched for a word it does not contain.
const std::vector<std::string> &large_text() {
    static const std::vector<std::string> lines = [] {
        const char *words[] = {"the", "quick", "brown", "fox",   "jumps", "over", "lazy",
                               "dog", "lorem", "ipsum", "dolor", "sit",   "amet", "zebra-crossing"};
        std::vector<std::string> result;
        std::size_t total = 0;
        unsigned seed = 1;
        while (total < 1900000) {
            std::string line;
            // The width is a lower bound from 40 to 80. Whole words are appended until it is
            // reached, so a line can pass it by up to 5 bytes.
            std::size_t width = 40 + seed % 41;
            while (line.size() < width) {
                // Unsigned overflow wraps, and the seed starts at 1, so the text is the same in
                // every run.
                seed = seed * 1103515245 + 12345;
                line += words[(seed >> 16) % 13];  // never the last word
                line += ' ';
            }
            total += line.size() + 1;
            result.push_back(line);
        }
        return result;
    }();
    return lines;
}

// No line contains "zebra", so found stays 0 and each pass has to search all lines to their end.
// The text is all lower case, so ignorecase changes the cost but not the result.
void BM_LiteralSearch(benchmark::State &state, int ignorecase) {
    const auto &lines = large_text();
    quill::REGEXP re;
    re.regcomp("zebra", 1);
    std::size_t bytes = 0;
    for (const auto &line : lines) {
        bytes += line.size() + 1;
    }
    for (auto _ : state) {
        int found = 0;
        for (const auto &line : lines) {
            found += re.regexec(line.c_str(), 1, ignorecase);
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
    state.SetLabel(std::to_string(lines.size()) + " lines, " + std::to_string(bytes) + " bytes");
}
BENCHMARK_CAPTURE(BM_LiteralSearch, exact, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LiteralSearch, ignorecase, 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
