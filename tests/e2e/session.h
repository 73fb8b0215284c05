// Running the built quill program in a test: in batch (a script on standard input) or on a
// pseudo-terminal.
#pragma once

#include <ostream>
#include <string>
#include <termios.h>
#include <vector>

namespace quill::test {

// The program under test (from QUILL_BINARY); empty when the environment does not name it.
std::string quill_binary();

struct BatchResult {
    int status = -1;         // exit status, or 128 + signal
    bool timed_out = false;  // killed after the time limit
    std::string out;         // standard output
    std::string err;         // standard error
};

// Runs quill with args in folder (its working folder; HOME and TMPDIR are folder/home and
// folder/tmp, which must exist), the input on standard input. env adds NAME=value settings.
// program, when given, is the name the program runs under (a link to it in folder).
// file_size_limit, when above 0, is the largest file the program may write (as `ulimit -f`).
BatchResult run_batch(const std::string &folder, const std::vector<std::string> &args,
                      const std::string &input, const std::vector<std::string> &env = {},
                      const std::string &program = "", long file_size_limit = 0);

// The process or one of the programs it started is running or waiting for a processor, so a
// loaded machine cannot pass for a quiet program. False once it is gone (or without /proc).
bool process_busy(int pid);

// How long a session's wait may last: the program runs under the sanitizers on a machine that
// may be loaded and have two processors, so only a hung program takes this long.
constexpr int SESSION_SECONDS = 60;

// quill on its plain screen (--ui=plain) on a pseudo-terminal (24 rows and 80 columns unless
// given), with TERM=xterm.
class PtySession {
public:
    PtySession() = default;
    ~PtySession();
    PtySession(const PtySession &) = delete;
    PtySession &operator=(const PtySession &) = delete;

    // Starts quill in folder as run_batch does; false when no pseudo-terminal can be had.
    // env adds NAME=value settings (TERM among them replaces xterm).
    bool start(const std::string &folder, const std::vector<std::string> &args,
               const std::vector<std::string> &env = {}, int rows = 24, int columns = 80);
    void type(const std::string &keys);   // sends keys as typed
    void send(const std::string &bytes);  // sends bytes at once (a key's whole sequence)
    void resize(int rows, int columns);   // the window changes size (SIGWINCH)
    // Waits until the program has read all that was sent, is waiting for more, and no output
    // came for quiet_ms; or until it ended. False after the limit.
    bool wait_quiet(int quiet_ms, int seconds = SESSION_SECONDS);
    // Waits until anything was written; false after the limit.
    bool wait_for_output(int seconds = SESSION_SECONDS);
    bool running();           // the program has not ended yet (its status is kept for wait_exit)
    void signal(int number);  // sends the program a signal
    // Waits until the output since the start holds text; false after the time limit.
    bool wait_for(const std::string &text, int seconds = SESSION_SECONDS);
    // Waits for the program to end; its exit status (or 128 + signal), -1 after the time limit.
    int wait_exit(int seconds = SESSION_SECONDS);
    const std::string &output() const { return output_; }
    int terminal() const { return slave_; }  // the terminal side, kept open for inspection
    // The terminal's modes before the program started (read before it could change them).
    const termios &modes_before() const { return modes_before_; }

private:
    void drain(int milliseconds);
    bool idle();  // all input read, and neither the program nor a program it started runs
    int master_ = -1, slave_ = -1;
    int child_ = -1;
    int exit_status_ = -1;  // once the program has ended
    termios modes_before_ = {};
    std::string output_;
};

// Replaces every occurrence of from in text by to.
std::string replace_all(std::string text, const std::string &from, const std::string &to);

// A unified-style line diff of expected and actual ("" when equal).
std::string line_diff(const std::string &expected, const std::string &actual);

// A case folder of an end-to-end group: its name and where it is.
struct CaseFolder {
    std::string name;    // the folder's name
    std::string folder;  // its path
};

inline void PrintTo(const CaseFolder &c, std::ostream *out) {
    *out << c.folder;
}

// The folders of tests/e2e/<group>/ that hold a file named marker, sorted by name.
std::vector<CaseFolder> case_folders(const std::string &group, const std::string &marker);

// The lines of a file (none when it does not exist).
std::vector<std::string> file_lines(const std::string &path);

// A test failure showing the diff when expected and actual differ; what names the text.
void expect_same_text(const std::string &expected, const std::string &actual,
                      const std::string &what);

// A test failure for each file under expected_folder that work lacks or holds otherwise.
void expect_folder_holds(const std::string &expected_folder, const std::string &work);

}  // namespace quill::test
