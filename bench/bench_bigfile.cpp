// Large files beside vim (`vim -u NONE -C`) and nvi in one run: a generated 75 MB text of a
// million lines edited in batch (a script of four commands, a search from the top for a word on
// the last line, `:%s/e/E/g`), opened on a pseudo-terminal with G and :q; and a 1 GB text
// (quill only) opened, changed at both ends and written back, checked byte for byte. Each
// figure is the median wall time and the peak memory of the editor's process, printed beside
// the goal. QUILL_BENCH_RUNS sets the runs per figure (default 3); QUILL_BENCH_NO_GB=1 skips the
// 1 GB text. The files live in a private folder under $TMPDIR (default /tmp) and are removed.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr long BIG_LINES = 1000000;         // lines of the 75 MB text
constexpr long GB_BYTES = 1L << 30;         // size of the large text
constexpr const char *LAST_WORD = "zebra";  // on the last line only

// Line n of the generated texts: 76 bytes with its newline.
std::string line_of(long n, bool last) {
    char line[128];
    std::snprintf(line, sizeof line,
                  "%07ld the quick brown fox jumps over the %s dog, and then rests a while\n", n,
                  last ? LAST_WORD : "lazy");
    return line;
}

// Writes lines until the file holds at least `bytes` (or `lines` lines); returns the lines.
long make_text(const std::string &path, long lines, long bytes) {
    std::FILE *out = std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        std::perror(path.c_str());
        std::exit(1);
    }
    long size = 0, n = 1;
    for (; (lines == 0 || n <= lines) && (bytes == 0 || size < bytes); n++) {
        bool last = lines != 0 ? n == lines : size + 76 >= bytes;
        std::string line = line_of(n, last);
        std::fwrite(line.data(), 1, line.size(), out);
        size += static_cast<long>(line.size());
    }
    std::fclose(out);
    return n - 1;
}

struct Run {
    double seconds = 0;  // wall time
    long peak_kb = 0;    // peak resident memory of the process
    int status = -1;     // exit status
};

struct Editor {
    const char *name;                 // as printed
    std::vector<std::string> batch;   // command line for a script on standard input, file last
    std::vector<std::string> screen;  // command line on the terminal, file last
};

std::vector<char *> pointers(std::vector<std::string> &strings) {
    std::vector<char *> result;
    for (std::string &s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

void child_environment(const std::string &folder) {
    setenv("HOME", folder.c_str(), 1);
    setenv("TMPDIR", folder.c_str(), 1);
    setenv("XDG_STATE_HOME", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    unsetenv("EXINIT");
    unsetenv("NEXINIT");
    unsetenv("VIMINIT");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
}

Run finish(pid_t child, Clock::time_point start) {
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    Run run;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.peak_kb = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// Runs the command in folder with the script on standard input and no output.
Run run_batch(std::vector<std::string> argv, const std::string &folder, const std::string &script) {
    std::string script_file = folder + "/script";
    std::FILE *out = std::fopen(script_file.c_str(), "w");
    std::fputs(script.c_str(), out);
    std::fclose(out);
    std::vector<char *> args = pointers(argv);
    auto start = Clock::now();
    pid_t child = fork();
    if (child == 0) {
        int in = open(script_file.c_str(), O_RDONLY);
        int null = open("/dev/null", O_WRONLY);
        dup2(in, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        child_environment(folder);
        execvp(args[0], args.data());
        _exit(127);
    }
    return finish(child, start);
}

// Runs the command on an 80x24 pseudo-terminal; the keys are typed once the program has put the
// terminal into its own mode, and everything it writes is read.
Run run_screen(std::vector<std::string> argv, const std::string &folder, const std::string &keys) {
    int master = -1, slave = -1;
    struct winsize size {};
    size.ws_col = 80;
    size.ws_row = 24;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        std::perror("openpty");
        std::exit(1);
    }
    std::vector<char *> args = pointers(argv);
    auto start = Clock::now();
    pid_t child = fork();
    if (child == 0) {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        close(master);
        if (chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        child_environment(folder);
        setenv("TERM", "xterm", 1);
        execvp(args[0], args.data());
        _exit(127);
    }
    std::atomic<bool> done{false};
    std::thread reader([&] {
        char buf[65536];
        while (!done) {
            if (read(master, buf, sizeof buf) <= 0) {
                break;
            }
        }
    });
    for (;;) {
        struct termios modes {};
        if (tcgetattr(slave, &modes) == 0 && !(modes.c_lflag & ICANON)) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
        std::perror("write");
    }
    Run run = finish(child, start);
    done = true;
    close(slave);
    close(master);
    reader.join();
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int runs() {
    const char *text = std::getenv("QUILL_BENCH_RUNS");
    int n = text != nullptr ? std::atoi(text) : 3;
    return std::max(n, 1);
}

// One figure for one editor: the median of the runs; the input is copied fresh before each.
Run measure(const std::string &folder, const std::string &input, bool on_screen,
            const std::vector<std::string> &argv, const std::string &keys) {
    std::vector<double> times;
    Run last;
    for (int i = 0; i < runs(); i++) {
        fs::copy_file(input, folder + "/big.txt", fs::copy_options::overwrite_existing);
        last = on_screen ? run_screen(argv, folder, keys) : run_batch(argv, folder, keys);
        times.push_back(last.seconds);
    }
    last.seconds = median(times);
    return last;
}

std::vector<std::string> with_file(std::vector<std::string> argv) {
    argv.push_back("big.txt");
    return argv;
}

struct Workload {
    const char *name;     // as printed
    bool on_screen;       // run on the terminal rather than in batch
    std::string keys;     // the script or the keys
    double time_goal;     // quill's time at most this times vim's
    long memory_goal_kb;  // quill's peak at most this, 0 for none
};

void print_row(const char *editor, const Run &run, double reference) {
    std::printf("  %-6s %9.3f s %9ld KiB  status %d", editor, run.seconds, run.peak_kb, run.status);
    if (reference > 0) {
        std::printf("   %.2f of vim", run.seconds / reference);
    }
    std::printf("\n");
}

void big_text_workloads(const std::string &folder, const std::string &quill) {
    std::string input = folder + "/input.txt";
    make_text(input, BIG_LINES, 0);
    std::printf("75 MB text: %ld lines, %ld bytes\n", BIG_LINES,
                static_cast<long>(fs::file_size(input)));
    std::vector<Editor> editors = {
        {"quill", {quill, "-e"}, {quill}},
        {"vim",
         {"vim", "-u", "NONE", "-C", "-N", "-i", "NONE", "-e", "-s"},
         {"vim", "-u", "NONE", "-C", "-N", "-i", "NONE"}},
        {"nvi", {"nvi", "-e", "-s"}, {"nvi"}},
    };
    std::vector<Workload> workloads = {
        {"batch: 1s/^/FIRST /, $s/$/ LAST/, g/7 the/s/fox/cat/, w", false,
         "1s/^/FIRST /\n$s/$/ LAST/\ng/7 the/s/fox/cat/\nw\nq\n", 0.5, 16 * 1024},
        {"screen: open, G, :q", true, "G:q\r", 0.5, 0},
        {"batch: search from the top for a word on the last line", false,
         std::string("/") + LAST_WORD + "/\nq\n", 1.0, 0},
        {"batch: %s/e/E/g, w", false, "%s/e/E/g\nw\nq\n", 1.0, 0},
    };
    for (const Workload &w : workloads) {
        std::printf("\n%s\n", w.name);
        std::vector<Run> results;
        for (const Editor &e : editors) {
            results.push_back(measure(folder, input, w.on_screen,
                                      with_file(w.on_screen ? e.screen : e.batch), w.keys));
        }
        double vim_time = results[1].seconds;
        for (std::size_t i = 0; i < editors.size(); i++) {
            print_row(editors[i].name, results[i], i == 1 ? 0 : vim_time);
        }
        std::printf("  goal: quill at most %.1f of vim's time (%s)", w.time_goal,
                    results[0].seconds <= w.time_goal * vim_time ? "met" : "NOT met");
        if (w.memory_goal_kb > 0) {
            std::printf(", peak at most %ld KiB (%s)", w.memory_goal_kb,
                        results[0].peak_kb <= w.memory_goal_kb ? "met" : "NOT met");
        }
        std::printf("\n");
    }
    fs::remove(input);
}

// Whether the written file is the generated text with "FIRST " before it and " LAST" at the end
// of its last line.
bool written_back_exactly(const std::string &path, long lines) {
    std::FILE *in = std::fopen(path.c_str(), "r");
    if (in == nullptr) {
        return false;
    }
    bool same = true;
    char buf[256];
    for (long n = 1; same && n <= lines; n++) {
        std::string want = line_of(n, n == lines);
        if (n == 1) {
            want = "FIRST " + want;
        }
        if (n == lines) {
            want.insert(want.size() - 1, " LAST");
        }
        same = std::fgets(buf, sizeof buf, in) != nullptr && want == buf;
    }
    same = same && std::fgetc(in) == EOF;
    std::fclose(in);
    return same;
}

void gigabyte_workload(const std::string &folder, const std::string &quill) {
    std::string input = folder + "/big.txt";
    long lines = make_text(input, 0, GB_BYTES);
    std::printf("\n1 GB text: %ld lines, %ld bytes\nbatch: 1s/^/FIRST /, $s/$/ LAST/, w\n", lines,
                static_cast<long>(fs::file_size(input)));
    Run run = run_batch({quill, "-e", "big.txt"}, folder, "1s/^/FIRST /\n$s/$/ LAST/\nw\nq\n");
    print_row("quill", run, 0);
    bool exact = written_back_exactly(input, lines);
    std::printf("  written back exactly: %s; goal: peak at most %d KiB (%s)\n",
                exact ? "yes" : "NO", 64 * 1024, run.peak_kb <= 64 * 1024 ? "met" : "NOT met");
    fs::remove(input);
}

}  // namespace

int main() {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/quill-bigfile-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string folder = pattern;
    std::string quill = QUILL_PROGRAM;
    big_text_workloads(folder, quill);
    const char *no_gb = std::getenv("QUILL_BENCH_NO_GB");
    if (no_gb == nullptr || no_gb[0] != '1') {
        gigabyte_workload(folder, quill);
    }
    fs::remove_all(folder);
    return 0;
}
