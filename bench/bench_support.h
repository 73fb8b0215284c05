// Helpers shared by the benchmarks.
#pragma once

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace quill::bench {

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

}  // namespace quill::bench
