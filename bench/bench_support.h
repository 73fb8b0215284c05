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

// 5,000 lines of 200 bytes, each starting with its number.
inline std::string lines_of_200() {
    std::string text;
    for (int line = 0; line < 5000; line++) {
        std::string number = std::to_string(line);
        text += number + ' ' + std::string(199 - number.size() - 1, 'x') + '\n';
    }
    return text;
}

// About 500 KB of C: functions with indented bodies.
inline std::string c_source() {
    std::string text;
    for (int f = 0; text.size() < 500 * 1024; f++) {
        std::string n = std::to_string(f);
        text += "static int function_" + n + "(int argument, const char *name)\n{\n";
        text += "\tint total = argument * " + n + ";\n";
        text += "\tfor (int i = 0; i < argument; i++) {\n";
        text += "\t\ttotal += name[i % 7] - 'a';\n\t}\n";
        text += "\tif (total > 100)\n\t\treturn total / 2;\n";
        text += "\treturn total;\n}\n\n";
    }
    return text;
}

// Whether a program of that name is on PATH.
inline bool on_path(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "";
    for (std::size_t from = 0; from <= dirs.size();) {
        std::size_t to = dirs.find(':', from);
        to = to == std::string::npos ? dirs.size() : to;
        if (access((dirs.substr(from, to - from) + "/" + name).c_str(), X_OK) == 0) {
            return true;
        }
        from = to + 1;
    }
    return false;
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
