// The bytes each screen action costs, from the whole program on a pseudo-terminal of 80 x 25
// (TERM=xterm-256color) with a 30,000-line file: quill's window path and plain path beside vim
// (`vim -u NONE -C`) and nvi. Each action runs in a fresh session, keyed (each key sent once the
// screen has gone quiet) and in a burst (all keys in one write). Also the time from Escape to the
// screen's answer after typing, and from a key to the first byte of its answer on a quiet screen.
// Goals: keyed and burst at most vim's bytes; burst at most nvi's; Escape within 30 ms. The
// plain path with the optimize option on, which skips the redraw while typed-ahead keys wait,
// is shown for comparison.
// Environment: QUILL_BENCH_BINARY names another quill. A peer that is not installed is left out.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench_support.h"

namespace quill {
namespace {

constexpr int FILE_LINES = 30000;
constexpr int KEY_QUIET_MS = 60;  // a keyed action's next key goes once the screen is this quiet
constexpr int SETTLE_QUIET_MS = 600;  // an action is over once the screen is this quiet
constexpr double ESCAPE_GOAL_MS = 30;

using Clock = std::chrono::steady_clock;

struct Editor {
    std::string name;
    std::vector<std::string> argv;  // the file's name is appended
    bool present;
};

struct Action {
    std::string name;
    std::vector<std::string> keys;  // each sent on its own when keyed
};

class PtySession {
public:
    PtySession(const Editor &editor, const bench::BenchFile &folder) {
        struct winsize size {};
        size.ws_row = 25;
        size.ws_col = 80;
        child_ = forkpty(&fd_, nullptr, nullptr, &size);
        if (child_ == 0) {
            if (chdir(folder.dir.c_str()) != 0) {
                _exit(127);
            }
            setenv("TERM", "xterm-256color", 1);
            setenv("HOME", folder.dir.c_str(), 1);
            setenv("TMPDIR", folder.dir.c_str(), 1);
            setenv("XDG_STATE_HOME", folder.dir.c_str(), 1);
            setenv("XDG_CONFIG_HOME", folder.dir.c_str(), 1);
            unsetenv("EXINIT");
            unsetenv("NEXINIT");
            unsetenv("VIMINIT");
            unsetenv("COLORTERM");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            std::vector<char *> args;
            for (const std::string &a : editor.argv) {
                args.push_back(const_cast<char *>(a.c_str()));
            }
            args.push_back(const_cast<char *>("text.txt"));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
    }
    ~PtySession() {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    PtySession(const PtySession &) = delete;
    PtySession &operator=(const PtySession &) = delete;

    void send(const std::string &bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                return;
            }
            done += static_cast<std::size_t>(n);
        }
    }

    // Reads until the screen has been quiet for quiet_ms; returns the bytes read. first_ms,
    // when given, receives the time to the first byte.
    long drain(int quiet_ms, double *first_ms = nullptr) {
        long bytes = 0;
        auto start = Clock::now();
        char buffer[65536];
        for (;;) {
            struct pollfd p {
                fd_, POLLIN, 0
            };
            if (poll(&p, 1, quiet_ms) <= 0) {
                return bytes;
            }
            ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) {
                return bytes;
            }
            if (bytes == 0 && first_ms != nullptr) {
                *first_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            }
            bytes += n;
            answer_queries(buffer, n);
        }
    }

private:
    // Programs ask the terminal where its cursor is: answer as a terminal would.
    void answer_queries(const char *buffer, ssize_t n) {
        std::string text(buffer, static_cast<std::size_t>(n));
        if (text.find("\033[6n") != std::string::npos) {
            send("\033[1;1R");
        }
    }

    int fd_ = -1;
    pid_t child_ = -1;
};

std::vector<Action> actions() {
    std::vector<std::string> j(100, "j");
    std::vector<std::string> pages(10, "\006");
    std::vector<std::string> typing{"i"};
    for (int i = 0; i < 200; i++) {
        typing.push_back(std::string(1, static_cast<char>('a' + i % 26)));
    }
    typing.push_back("\033");
    return {{"100 x j", j}, {"10 x ^F", pages}, {"G", {"G"}}, {"i, 200 chars, Escape", typing}};
}

struct Figures {
    long first_screen = -1;
    std::vector<long> keyed, burst;
    double escape_ms = -1;
    double key_ms = -1;
};

Figures measure(const Editor &editor, const bench::BenchFile &folder) {
    Figures figures;
    for (const Action &action : actions()) {
        for (int burst = 0; burst < 2; burst++) {
            PtySession session(editor, folder);
            long first = session.drain(SETTLE_QUIET_MS);
            if (figures.first_screen < 0) {
                figures.first_screen = first;
            }
            long bytes = 0;
            if (burst) {
                std::string all;
                for (const std::string &key : action.keys) {
                    all += key;
                }
                session.send(all);
                bytes = session.drain(SETTLE_QUIET_MS);
                figures.burst.push_back(bytes);
                continue;
            }
            std::vector<double> answers;
            for (std::size_t k = 0; k < action.keys.size(); k++) {
                session.send(action.keys[k]);
                double first_ms = -1;
                bool escape = action.keys[k] == "\033";
                bytes += session.drain(escape ? SETTLE_QUIET_MS : KEY_QUIET_MS, &first_ms);
                if (escape) {
                    figures.escape_ms = first_ms;
                } else if (action.keys[k] == "j" && first_ms >= 0) {
                    answers.push_back(first_ms);
                }
            }
            bytes += session.drain(SETTLE_QUIET_MS);
            figures.keyed.push_back(bytes);
            if (!answers.empty()) {
                std::sort(answers.begin(), answers.end());
                figures.key_ms = answers[answers.size() / 2];
            }
        }
    }
    return figures;
}

std::string cell(long value) {
    return value < 0 ? "-" : std::to_string(value);
}

std::string cell(double value) {
    if (value < 0) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace
}  // namespace quill

int main() {
    using namespace quill;
    const char *chosen = std::getenv("QUILL_BENCH_BINARY");
    std::string quill = chosen != nullptr ? chosen : QUILL_PROGRAM;
    std::vector<Editor> editors = {
        {"quill window", {quill, "--ui=window"}, true},
        {"quill plain", {quill, "--ui=plain"}, true},
        {"plain, :set opt", {quill, "--ui=plain", "+set optimize"}, true},
        {"vim", {"vim", "-u", "NONE", "-C", "-i", "NONE", "-n"}, bench::on_path("vim")},
        {"nvi", {"nvi"}, bench::on_path("nvi")},
    };
    bench::BenchFile folder(bench::generated_text(FILE_LINES));
    std::vector<Figures> all;
    for (const Editor &editor : editors) {
        all.push_back(editor.present ? measure(editor, folder) : Figures{});
    }
    std::printf("%-22s", "bytes, keyed / burst");
    for (const Editor &editor : editors) {
        std::printf(" %17s", editor.name.c_str());
    }
    std::printf("   goal: quill <= vim (both), burst <= nvi\n");
    std::printf("%-22s", "first screen");
    for (const Figures &f : all) {
        std::printf(" %17s", cell(f.first_screen).c_str());
    }
    std::printf("\n");
    std::vector<Action> list = actions();
    for (std::size_t a = 0; a < list.size(); a++) {
        std::printf("%-22s", list[a].name.c_str());
        for (const Figures &f : all) {
            std::string pair =
                a < f.keyed.size() ? cell(f.keyed[a]) + " / " + cell(f.burst[a]) : std::string("-");
            std::printf(" %17s", pair.c_str());
        }
        std::printf("\n");
    }
    std::printf("%-22s", "Escape to answer, ms");
    for (const Figures &f : all) {
        std::printf(" %17s", cell(f.escape_ms).c_str());
    }
    std::printf("   goal: <= %.0f ms\n", ESCAPE_GOAL_MS);
    std::printf("%-22s", "key to answer, ms");
    for (const Figures &f : all) {
        std::printf(" %17s", cell(f.key_ms).c_str());
    }
    std::printf("   goal: quill <= vim\n");
    return 0;
}
