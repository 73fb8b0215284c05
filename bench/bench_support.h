// Helpers shared by the benchmarks.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>

namespace quill::bench {

// The benchmark text: `lines` lines of 20 to 120 letters and blanks (about 1.9 MB for 30,000
// lines), the same every run.
inline std::string generated_text(int lines) {
    std::string text;
    unsigned state = 1;
    for (int l = 0; l < lines; l++) {
        state = state * 1103515245u + 12345u;
        unsigned r = state >> 16;
        int length = 20 + static_cast<int>(r % 6 == 0 ? (r / 6) % 101 : (r / 6) % 80);
        for (int c = 0; c < length; c++) {
            state = state * 1103515245u + 12345u;
            unsigned k = (state >> 16) % 28;
            text += k < 26 ? static_cast<char>('a' + k) : ' ';
        }
        text += '\n';
    }
    return text;
}

// Messages go to standard output: keep them out of the report while a benchmark runs.
class Quiet {
public:
    Quiet() : saved_(dup(1)) {
        std::fflush(stdout);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~Quiet() {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }
    Quiet(const Quiet &) = delete;
    Quiet &operator=(const Quiet &) = delete;

private:
    int saved_;  // the real standard output while it points at /dev/null
};

// A private folder holding one benchmark file with the given text; both go with the object.
class BenchFile {
public:
    explicit BenchFile(const std::string &text) {
        char pattern[] = "/tmp/quill-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            std::abort();
        }
        dir = pattern;
        file = dir + "/text.txt";
        std::ofstream(file, std::ios::binary) << text;
    }
    ~BenchFile() {
        std::remove(file.c_str());
        rmdir(dir.c_str());
    }
    BenchFile(const BenchFile &) = delete;
    BenchFile &operator=(const BenchFile &) = delete;

    std::string dir;   // the folder, also the editor's temp-file directory
    std::string file;  // the benchmark file inside it
};

}  // namespace quill::bench
