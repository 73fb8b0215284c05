// The batch workloads of quill beside vim (`vim -u NONE -C`) and nvi on the same generated
// inputs: the median wall time of several runs and the instructions of one run (counted by
// valgrind's callgrind), each reported as the ratio of quill to the faster of the peers, beside
// its goal. Also the start-up and quit of an empty file against vim's, and the peak memory of a
// session that prints nothing.
// Environment: QUILL_BENCH_BINARY names another quill; QUILL_BENCH_RUNS the runs per median
// (default 7); QUILL_BENCH_INSTRUCTIONS=0 skips the instruction counts. A peer that is not
// installed is left out (shown as "-").
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench_support.h"

namespace quill {
namespace {

constexpr int TEXT_LINES = 30000;  // lines of the 1.9 MB text
constexpr int SEARCHES = 1000;     // searches in the search workloads
constexpr double BATCH_GOAL = 0.5;
constexpr double START_GOAL = 1.0;
constexpr long MEMORY_GOAL_KB = 4096;

struct Workload {
    std::string name;
    std::string text;  // the file edited
    std::string keys;  // the ex commands on standard input
};

struct Editor {
    std::string name;
    std::vector<std::string> argv;  // the file's name is appended
    bool present;
};

struct Run {
    double seconds = 0;
    long peak_kb = 0;
    bool ok = false;
};

std::string quill_binary() {
    const char *chosen = std::getenv("QUILL_BENCH_BINARY");
    return chosen != nullptr ? chosen : QUILL_PROGRAM;
}

int runs_per_median() {
    const char *chosen = std::getenv("QUILL_BENCH_RUNS");
    return chosen != nullptr && std::atoi(chosen) > 0 ? std::atoi(chosen) : 7;
}

bool count_instructions() {
    const char *chosen = std::getenv("QUILL_BENCH_INSTRUCTIONS");
    return !(chosen != nullptr && std::string(chosen) == "0") && bench::on_path("valgrind");
}

std::string searches(bool alternate) {
    std::string keys;
    for (int i = 0; i < SEARCHES; i++) {
        keys += alternate && i % 2 == 1 ? "?the?\n" : "/the/\n";
    }
    return keys + "q!\n";
}

std::vector<Workload> workloads() {
    std::string text = bench::generated_text(TEXT_LINES);
    return {
        {"open+write 1.9 MB", text, "w\nq\n"},
        {":%s/e/E/g", text, "%s/e/E/g\nw\nq\n"},
        {":g/the/d", text, "g/the/d\nw\nq\n"},
        {":g/^/m0 (5,000 x 200 B)", bench::lines_of_200(), "g/^/m0\nw\nq\n"},
        {":%s/\\(a\\)\\(b*\\)/\\2\\1/g", text, "%s/\\(a\\)\\(b*\\)/\\2\\1/g\nw\nq\n"},
        {":1,$> over 500 KB of C", bench::c_source(), "1,$>\nw\nq\n"},
        {"1,000 /word/", text, searches(false)},
        {"1,000 /word/ and ?word?", text, searches(true)},
    };
}

// Runs argv in the folder with the keys on standard input; standard error goes to err_file
// when one is named.
Run run_once(const std::vector<std::string> &argv, const bench::BenchFile &folder,
             const std::string &keys_file, const std::string &err_file) {
    Run run;
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        int in = open(keys_file.c_str(), O_RDONLY);
        int null = open("/dev/null", O_WRONLY);
        int err =
            err_file.empty() ? null : open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(null, 1);
        dup2(err, 2);
        if (chdir(folder.dir.c_str()) != 0) {
            _exit(127);
        }
        setenv("HOME", folder.dir.c_str(), 1);
        setenv("TMPDIR", folder.dir.c_str(), 1);
        setenv("XDG_STATE_HOME", folder.dir.c_str(), 1);
        unsetenv("EXINIT");
        unsetenv("NEXINIT");
        unsetenv("VIMINIT");
        std::vector<char *> args;
        for (const std::string &a : argv) {
            args.push_back(const_cast<char *>(a.c_str()));
        }
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peak_kb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) < 2;
    return run;
}

std::vector<std::string> with_file(std::vector<std::string> argv) {
    argv.push_back("text.txt");
    return argv;
}

// The median wall time of runs, each on a fresh copy of the text; negative when a run failed.
double median_wall(const Editor &editor, const Workload &work, long *peak_kb) {
    bench::BenchFile folder(work.text);
    std::string keys_file = folder.dir + "/keys";
    std::ofstream(keys_file, std::ios::binary) << work.keys;
    std::vector<double> times;
    for (int i = 0; i < runs_per_median(); i++) {
        std::ofstream(folder.file, std::ios::binary | std::ios::trunc) << work.text;
        Run run = run_once(with_file(editor.argv), folder, keys_file, "");
        if (!run.ok) {
            std::remove(keys_file.c_str());
            return -1;
        }
        times.push_back(run.seconds);
        if (peak_kb != nullptr) {
            *peak_kb = std::max(*peak_kb, run.peak_kb);
        }
    }
    std::remove(keys_file.c_str());
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Instructions of one run under callgrind; negative when they could not be counted.
double instructions(const Editor &editor, const Workload &work) {
    bench::BenchFile folder(work.text);
    std::string keys_file = folder.dir + "/keys";
    std::string err_file = folder.dir + "/callgrind.err";
    std::ofstream(keys_file, std::ios::binary) << work.keys;
    std::vector<std::string> argv = {"valgrind", "--tool=callgrind",
                                     "--callgrind-out-file=/dev/null"};
    for (const std::string &a : with_file(editor.argv)) {
        argv.push_back(a);
    }
    run_once(argv, folder, keys_file, err_file);
    std::ifstream err(err_file);
    std::string line;
    double count = -1;
    while (std::getline(err, line)) {
        std::size_t at = line.find("Collected : ");
        if (at != std::string::npos) {
            count = std::atof(line.c_str() + at + 12);
        }
    }
    std::remove(keys_file.c_str());
    std::remove(err_file.c_str());
    return count;
}

std::string cell(double value, const char *format) {
    if (value < 0) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Quill over the faster present peer; negative when there is none.
double ratio(double quill, double vim, double nvi) {
    double best = -1;
    for (double peer : {vim, nvi}) {
        if (peer > 0 && (best < 0 || peer < best)) {
            best = peer;
        }
    }
    return quill > 0 && best > 0 ? quill / best : -1;
}

const char *verdict(double value, double goal) {
    return value < 0 ? "?" : value <= goal ? "met" : "NOT met";
}

}  // namespace
}  // namespace quill

int main() {
    using namespace quill;
    std::vector<Editor> editors = {
        {"quill", {quill_binary(), "-e"}, true},
        {"vim", {"vim", "-u", "NONE", "-C", "-e", "-s"}, bench::on_path("vim")},
        {"nvi", {"nvi", "-e", "-s"}, bench::on_path("nvi")},
    };
    bool counting = count_instructions();
    std::printf("%-28s %9s %9s %9s %6s %4s %8s | %8s %8s %8s %6s %8s\n", "workload", "quill ms",
                "vim ms", "nvi ms", "wall", "goal", "", "quill Mi", "vim Mi", "nvi Mi", "instr",
                "");
    for (const Workload &work : workloads()) {
        double wall[3] = {-1, -1, -1};
        double count[3] = {-1, -1, -1};
        for (std::size_t e = 0; e < editors.size(); e++) {
            if (!editors[e].present) {
                continue;
            }
            wall[e] = median_wall(editors[e], work, nullptr);
            if (counting) {
                count[e] = instructions(editors[e], work);
            }
        }
        double wall_ratio = ratio(wall[0], wall[1], wall[2]);
        double count_ratio = ratio(count[0], count[1], count[2]);
        std::printf("%-28s %9s %9s %9s %6s %4.1f %8s | %8s %8s %8s %6s %8s\n", work.name.c_str(),
                    cell(wall[0] * 1e3, "%.2f").c_str(), cell(wall[1] * 1e3, "%.2f").c_str(),
                    cell(wall[2] * 1e3, "%.2f").c_str(), cell(wall_ratio, "%.2f").c_str(),
                    BATCH_GOAL, verdict(wall_ratio, BATCH_GOAL),
                    cell(count[0] / 1e6, "%.1f").c_str(), cell(count[1] / 1e6, "%.1f").c_str(),
                    cell(count[2] / 1e6, "%.1f").c_str(), cell(count_ratio, "%.2f").c_str(),
                    counting ? verdict(count_ratio, BATCH_GOAL) : "");
    }
    Workload empty{"start and quit, empty file", "", "q\n"};
    long peak_kb = 0;
    double quill_start = median_wall(editors[0], empty, &peak_kb);
    double vim_start = editors[1].present ? median_wall(editors[1], empty, nullptr) : -1;
    double start_ratio = ratio(quill_start, vim_start, -1);
    std::printf("%-28s %9s %9s %9s %6s %4.1f %8s  (against vim only)\n", empty.name.c_str(),
                cell(quill_start * 1e3, "%.2f").c_str(), cell(vim_start * 1e3, "%.2f").c_str(), "",
                cell(start_ratio, "%.2f").c_str(), START_GOAL, verdict(start_ratio, START_GOAL));
    std::printf("%-28s %9ld KB peak, goal %ld KB: %s\n", "memory, nothing printed", peak_kb,
                MEMORY_GOAL_KB, peak_kb <= MEMORY_GOAL_KB ? "met" : "NOT met");
    return 0;
}
