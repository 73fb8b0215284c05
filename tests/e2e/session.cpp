/*
 * Starts the program as a child process and collects what it writes and how it ends, then compares
 * text and folders and reports the differences as test failures. A batch run goes through files
 * for its three standard streams and is over when the call returns. A terminal session lives
 * longer: start must succeed first, then the calls that send input or wait all read the terminal
 * through drain into one growing output_, which the waits examine. Both kinds build their
 * environment in the same way. child_ is above zero only while the process has yet to be reaped,
 * and several methods rely on that.
 */
#include "e2e/session.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/fixture.h"

extern char **environ;

namespace quill::test {

namespace {

// A batch session's limit: the largest generated files take seconds under the sanitizers and
// many times that on a loaded machine.
constexpr int TIME_LIMIT_SECONDS = 180;

// The environment of a session: the caller's without the settings that would reach outside the
// test's folder or pick the text's encoding (a case that wants UTF-8 text sets LANG in its env),
// plus the test's own.
std::vector<std::string> session_environment(const std::string &folder,
                                             const std::vector<std::string> &extra) {
    std::vector<std::string> result;
    for (char **entry = environ; *entry != nullptr; entry++) {
        std::string setting = *entry;
        for (const char *dropped : {"HOME=", "TMPDIR=", "TMP=", "TEMP=", "EXINIT=", "TERMCAP=",
                                    "SHELL=", "TERM=", "XDG_", "LANG=", "LC_ALL=", "LC_CTYPE="}) {
            if (setting.rfind(dropped, 0) == 0) {
                // An emptied setting matches none of the remaining prefixes, and it marks the
                // entry as one to leave out below.
                setting.clear();
            }
        }
        if (!setting.empty()) {
            result.push_back(setting);
        }
    }
    // The test's own settings win over these.
    for (std::string setting :
         {"HOME=" + folder + "/home", "TMPDIR=" + folder + "/tmp", std::string("SHELL=/bin/sh")}) {
        // The name keeps its equals sign, so "HOME=/x" in extra overrides HOME while "HOMEPAGE=/x"
        // does not.
        std::string name = setting.substr(0, setting.find('=') + 1);
        bool overridden = false;
        for (const std::string &own : extra) {
            overridden = overridden || own.rfind(name, 0) == 0;
        }
        if (!overridden) {
            result.push_back(setting);
        }
    }
    // These are added unfiltered, so a LANG given by the test gets through although the caller's
    // LANG was dropped above.
    for (const std::string &setting : extra) {
        result.push_back(setting);
    }
    return result;
}

// The result points into the strings themselves, so they must outlive it and stay unchanged until
// execve. The closing null pointer is how execve finds the end of the list.
std::vector<char *> pointers(std::vector<std::string> &strings) {
    std::vector<char *> result;
    for (std::string &s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

}  // namespace

std::string quill_binary() {
    const char *path = std::getenv("QUILL_BINARY");
    return path != nullptr ? path : "";
}

BatchResult run_batch(const std::string &folder, const std::vector<std::string> &args,
                      const std::string &input, const std::vector<std::string> &env,
                      const std::string &program, long file_size_limit) {
    BatchResult result;
    std::string in_path = folder + "/.stdin", out_path = folder + "/.stdout",
                err_path = folder + "/.stderr";
    // The input comes from a file and the output goes to files, so the parent need not feed and
    // read pipes while it waits, and neither side can block on a full pipe.
    write_file(in_path, input);
    std::vector<std::string> argv_strings = {quill_binary()};
    if (!program.empty()) {
        // execve follows the link to the real program, while the program sees the link's path as
        // its argv[0].
        argv_strings[0] = folder + "/" + program;
        // An existing file of that name makes this fail too; nothing is started then, and status
        // keeps its initial -1.
        if (symlink(quill_binary().c_str(), argv_strings[0].c_str()) != 0) {
            result.err = "cannot link the program as " + program;
            return result;
        }
    }
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<std::string> env_strings = session_environment(folder, env);
    // Built before the fork, so the child has nothing left to allocate and only makes system calls
    // until execve.
    std::vector<char *> argv = pointers(argv_strings), envp = pointers(env_strings);
    pid_t child = fork();
    if (child == 0) {
        int in = open(in_path.c_str(), O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The files are opened before chdir, as their paths are meant from the parent's folder. A
        // failed setup shows up as status 125, a failed execve as 126.
        if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0) {
            _exit(125);
        }
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // The limit survives execve and also covers the captured output, which goes to regular
        // files. Setting the hard limit along with the soft one keeps an ordinary process from
        // raising it again.
        if (file_size_limit > 0) {
            struct rlimit limit = {static_cast<rlim_t>(file_size_limit),
                                   static_cast<rlim_t>(file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(126);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(TIME_LIMIT_SECONDS);
    int status = 0;
    for (;;) {
        // WNOHANG makes this a poll every 5 ms, which is what lets the loop notice the deadline.
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // This wait can block because SIGKILL cannot be caught; it reaps the child and fills
            // status, which then gives 128 + 9 = 137.
            waitpid(child, &status, 0);
            result.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Read only after the child has ended, when the files hold all it wrote. They are then
    // removed, so that the folder is left with the test's files and the program's.
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    if (!program.empty()) {
        unlink(argv_strings[0].c_str());
    }
    unlink(in_path.c_str());
    unlink(out_path.c_str());
    unlink(err_path.c_str());
    return result;
}

PtySession::~PtySession() {
    // A child that was already reaped has child_ at -1, so its process number, which the system
    // may have given to another process, is not signalled here.
    if (child_ > 0) {
        kill(child_, SIGKILL);
        int status = 0;
        waitpid(child_, &status, 0);
    }
    if (master_ >= 0) {
        close(master_);
    }
    if (slave_ >= 0) {
        close(slave_);
    }
}

bool PtySession::start(const std::string &folder, const std::vector<std::string> &args,
                       const std::vector<std::string> &env, int rows, int columns) {
    struct winsize size = {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // The size goes in with the terminal's creation, so the program finds it right from its first
    // query.
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        return false;
    }
    if (tcgetattr(slave_, &modes_before_) != 0) {
        return false;
    }
    // The plain screen: a terminal would otherwise get the editor's windows.
    std::vector<std::string> argv_strings = {quill_binary(), "--ui=plain"};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<std::string> settings = {"TERM=xterm"};
    for (const std::string &setting : env) {
        if (setting.rfind("TERM=", 0) == 0) {
            // TERM is replaced in place, so the program gets one TERM setting; with several in env
            // the last one counts.
            settings[0] = setting;
        } else {
            settings.push_back(setting);
        }
    }
    std::vector<std::string> env_strings = session_environment(folder, settings);
    std::vector<char *> argv = pointers(argv_strings), envp = pointers(env_strings);
    child_ = fork();
    if (child_ == 0) {
        // Only a session leader without a controlling terminal may take one, so setsid must come
        // before TIOCSCTTY. With it, keys such as the interrupt character can raise signals in the
        // program.
        setsid();
        ioctl(slave_, TIOCSCTTY, 0);
        dup2(slave_, 0);
        dup2(slave_, 1);
        dup2(slave_, 2);
        close(master_);
        if (chdir(folder.c_str()) != 0) {
            _exit(125);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(126);
    }
    // False here means that the fork failed. A failed chdir or execve happens in the child and is
    // seen later, as exit status 125 or 126.
    return child_ > 0;
}

// Waits up to the given time for output, but returns as soon as some is there, after a single read
// of at most 4096 bytes. Longer output takes repeated calls, which the waiting methods make in
// their loops.
void PtySession::drain(int milliseconds) {
    struct pollfd ready = {master_, POLLIN, 0};
    if (poll(&ready, 1, milliseconds) <= 0) {
        return;
    }
    char bytes[4096];
    ssize_t got = read(master_, bytes, sizeof bytes);
    if (got > 0) {
        output_.append(bytes, static_cast<std::size_t>(got));
    }
}

void PtySession::type(const std::string &keys) {
    // One key at a time, as a person types; the program reads them as they come.
    for (char key : keys) {
        if (write(master_, &key, 1) != 1) {
            return;
        }
        // Takes in the echo and any redrawing after each key, waiting at most 10 ms when nothing
        // comes.
        drain(10);
    }
}

void PtySession::send(const std::string &bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A terminal may accept fewer bytes than offered, so the next write goes on from the first
        // byte not yet taken.
        ssize_t wrote = write(master_, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) {
            return;
        }
        done += static_cast<std::size_t>(wrote);
    }
    drain(10);
}

void PtySession::resize(int rows, int columns) {
    struct winsize size = {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // The size is set before the signal, so a program that asks for it on SIGWINCH gets the new
    // one. The explicit signal reaches the program even when the size did not change.
    ioctl(master_, TIOCSWINSZ, &size);
    if (child_ > 0) {
        kill(child_, SIGWINCH);
    }
    drain(10);
}

bool PtySession::wait_for_output(int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // output_ is never cleared, so this returns at once when anything has come since the start.
    while (output_.empty()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        drain(20);
    }
    return true;
}

bool PtySession::running() {
    if (child_ <= 0) {
        return false;
    }
    int status = 0;
    // A process can be reaped only once, so its status is stored here and child_ is reset; a later
    // wait_exit returns the stored value instead of waiting.
    if (waitpid(child_, &status, WNOHANG) == child_) {
        child_ = -1;
        exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

bool process_busy(int pid) {
    std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream stat(proc + "/stat");
    std::string line;
    std::getline(stat, line);
    // The last parenthesis is sought because the name may hold some itself. In "42 (quill) R 1" it
    // is at index 9, and the state two further on, at 11.
    std::size_t state = line.rfind(')');  // the state follows the name in parentheses
    if (state == std::string::npos || state + 2 >= line.size()) {
        return false;  // gone, or no /proc
    }
    if (line[state + 2] == 'R') {
        return true;
    }
    // The file lists the direct children by number, and the recursion reaches their children in
    // turn. If it cannot be opened, the loop does not run and the process counts as having none.
    std::ifstream children(proc + "/task/" + std::to_string(pid) + "/children");
    for (int child; children >> child;) {
        if (process_busy(child)) {
            return true;
        }
    }
    return false;
}

bool PtySession::idle() {
    int unread = 0;
    // Asked on the terminal side, where the count is of the input the program has yet to read; a
    // program waiting to be scheduled may still have keys to act on.
    if (ioctl(slave_, FIONREAD, &unread) == 0 && unread > 0) {
        return false;
    }
    return child_ <= 0 || !process_busy(child_);
}

// Each round is one try at a quiet period: the output must not grow during it, and the program
// must be idle both before and after. With quiet_ms at 50, a program that computes for a second
// without writing does not pass, as idle fails. Output cuts the round short, since drain returns
// early, and the next round starts a fresh period.
bool PtySession::wait_quiet(int quiet_ms, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        std::size_t before = output_.size();
        bool was_idle = idle();
        drain(quiet_ms);
        if (output_.size() == before && was_idle && idle()) {
            return true;
        }
        // A program that has ended will write no more, so this counts as quiet; running has stored
        // its status by now.
        if (!running()) {
            drain(0);
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
    }
}

void PtySession::signal(int number) {
    // The guard matters beyond a pointless call: kill with -1 would signal every process the user
    // may signal.
    if (child_ > 0) {
        kill(child_, number);
    }
}

bool PtySession::wait_for(const std::string &text, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The search covers the whole output, so text split between two reads is found, and text from
    // before this call matches at once.
    while (output_.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        drain(20);
    }
    return true;
}

int PtySession::wait_exit(int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    // The program was already reaped by running or wait_quiet, so the stored status is the answer;
    // it is -1 if none was ever started.
    if (child_ <= 0) {
        drain(0);
        return exit_status_;
    }
    for (;;) {
        // Output is read while waiting, because a program that writes to a full terminal buffer
        // blocks and would never reach its end.
        drain(5);
        pid_t done = waitpid(child_, &status, WNOHANG);
        if (done == child_) {
            child_ = -1;
            // Picks up what was written between the last drain and the end of the program.
            drain(0);
            exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return exit_status_;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // child_ is kept, so the program goes on, another wait may follow, and the destructor
            // still ends it.
            return -1;
        }
    }
}

std::string replace_all(std::string text, const std::string &from, const std::string &to) {
    // An empty string is found at every position, so the loop below would not end with a non-empty
    // replacement.
    if (from.empty()) {
        return text;
    }
    // The search resumes behind the inserted text, so a replacement that contains from is not
    // replaced again: "a" to "aa" turns "aba" into "aabaa".
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

namespace {

std::vector<std::string> split_lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    // getline yields the same lines for "a" and "a\n", so the mark is what makes the two differ in
    // a diff. A non-empty text gives at least one line, so back() is valid.
    if (!text.empty() && text.back() != '\n') {
        lines.back() += "\\ (no newline at end)";
    }
    return lines;
}

}  // namespace

std::string line_diff(const std::string &expected, const std::string &actual) {
    if (expected == actual) {
        return "";
    }
    std::vector<std::string> a = split_lines(expected), b = split_lines(actual);
    // Longest common subsequence table; the texts are small.
    std::vector<std::vector<int>> common(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    // common[i][j] is the number of lines shared in order by a from i on and b from j on. Filling
    // from the end means that the three neighbours are ready when needed, and the extra row and
    // column of zeros stand for an exhausted text.
    for (std::size_t i = a.size(); i-- > 0;) {
        for (std::size_t j = b.size(); j-- > 0;) {
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1
                                        : std::max(common[i + 1][j], common[i][j + 1]);
        }
    }
    std::ostringstream diff;
    diff << "--- expected\n+++ actual\n";
    std::size_t i = 0, j = 0;
    // Walks both texts from the front, taking the side that keeps more common lines ahead; a tie
    // removes first, so a changed line shows as "-" and then "+". For expected x, y and actual y,
    // z, common[1][0] is 1 and common[0][1] is 0, which gives "-x", " y", "+z".
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            diff << " " << a[i++] << "\n";
            j++;
        } else if (i < a.size() && (j == b.size() || common[i + 1][j] >= common[i][j + 1])) {
            diff << "-" << a[i++] << "\n";
        } else {
            diff << "+" << b[j++] << "\n";
        }
    }
    return diff.str();
}

std::vector<CaseFolder> case_folders(const std::string &group, const std::string &marker) {
    namespace fs = std::filesystem;
    std::vector<CaseFolder> cases;
    // The group is sought beside this source file, by the path it was compiled under, so the
    // source tree must still be there when the tests run.
    fs::path root = fs::path(__FILE__).parent_path() / group;
    if (!fs::exists(root)) {
        return cases;
    }
    for (const fs::directory_entry &folder : fs::directory_iterator(root)) {
        if (folder.is_directory() && fs::exists(folder.path() / marker)) {
            cases.push_back({folder.path().filename().string(), folder.path().string()});
        }
    }
    // A directory is listed in no fixed order; sorting gives the cases the same order on every
    // machine.
    std::sort(cases.begin(), cases.end(),
              [](const CaseFolder &a, const CaseFolder &b) { return a.name < b.name; });
    return cases;
}

// Unlike split_lines, this does not show whether the last line ended with a newline.
std::vector<std::string> file_lines(const std::string &path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

void expect_same_text(const std::string &expected, const std::string &actual,
                      const std::string &what) {
    std::string diff = line_diff(expected, actual);
    if (!diff.empty()) {
        // ADD_FAILURE does not end the test, so a caller that compares several texts reports each
        // difference.
        ADD_FAILURE() << what << " differs:\n" << diff;
    }
}

// The check goes one way: files that only work has are not reported, and a missing expected_folder
// means that nothing is expected.
void expect_folder_holds(const std::string &expected_folder, const std::string &work) {
    namespace fs = std::filesystem;
    if (!fs::exists(expected_folder)) {
        return;
    }
    for (const fs::directory_entry &expected : fs::recursive_directory_iterator(expected_folder)) {
        if (!expected.is_regular_file()) {
            continue;
        }
        // The path below the expected folder is looked up under work, so expected/sub/a is
        // compared with work/sub/a.
        fs::path relative = fs::relative(expected.path(), expected_folder);
        fs::path actual = fs::path(work) / relative;
        if (!fs::exists(actual)) {
            ADD_FAILURE() << expected_folder << ": " << relative << " was not written";
            continue;
        }
        expect_same_text(read_file(expected.path()), read_file(actual),
                         "file " + relative.string());
    }
}

}  // namespace quill::test
