/*
 * Starts another program in a new window and finds the path of the running one. WinExec has
 * new_window_command wrap the arguments in a tmux or terminal command, then hands the result to
 * spawn_detached. There a double fork separates the new program from this process, and a pipe
 * carries the outcome of execvp back.
 */
#include "platform/programs.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quill {

namespace {

// A variable that exists but is empty counts as not set.
bool set(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// Runs command detached (its own session, no terminal of ours); true once it was executed.
bool spawn_detached(const std::vector<std::string> &command) {
    int report[2];
    // Both ends close on exec, so the parent reads end-of-file after a successful execvp and an
    // errno value after a failed one.
    if (pipe2(report, O_CLOEXEC) != 0) {
        return false;
    }
    pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        close(report[0]);
        setsid();
        if (fork() != 0) {
            _exit(0);  // the grandchild runs on, adopted by init: no zombie is left
        }
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        std::vector<char *> argv;
        for (const std::string &a : command) {
            argv.push_back(const_cast<char *>(a.c_str()));
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        int error = errno;
        ssize_t written = write(report[1], &error, sizeof error);
        (void)written;
        _exit(127);
    }
    // The parent has to drop its own write end, or the read below would never reach end-of-file.
    close(report[1]);
    int status = 0;
    waitpid(child, &status, 0);
    int error = 0;
    ssize_t got;
    do {
        got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    return got == 0;  // closed on a successful exec, without a word
}

}  // namespace

std::vector<std::string> new_window_command(const std::vector<std::string> &arguments) {
    if (arguments.empty()) {
        return {};
    }
    std::vector<std::string> command;
    if (set("TMUX")) {
        // The -- keeps tmux from taking arguments that begin with a dash as its own options.
        command = {"tmux", "new-window", "--"};
    } else if (set("DISPLAY") || set("WAYLAND_DISPLAY")) {
        command = {set("TERMINAL") ? std::getenv("TERMINAL") : "x-terminal-emulator", "-e"};
    } else {
        return {};
    }
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

UINT WinExec(const std::vector<std::string> &arguments, int) {
    std::vector<std::string> command = new_window_command(arguments);
    if (command.empty() || !spawn_detached(command)) {
        return 0;
    }
    return 33;
}

std::string program_path() {
    char path[PATH_MAX];
    // readlink writes no terminator, so one byte is held back for it.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return "quill";
    }
    path[length] = '\0';
    return path;
}

}  // namespace quill
