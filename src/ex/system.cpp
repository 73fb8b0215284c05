#include "ex/system.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "buffer/blk.h"
#include "buffer/misc.h"
#include "buffer/modify.h"
#include "buffer/tmp.h"
#include "ex/ex.h"
#include "ex/opts.h"
#include "ex/optvar.h"
#include "platform/files.h"
#include "platform/tty.h"
#include "term/curses.h"
#include "term/tinytcap.h"
#include "term/tio.h"
#include "visual/cut.h"

namespace quill {

namespace {

char previous_command[PREVIOUS_COMMAND_SIZE];  // the last "!" command; "" when none
int condition = 0;                             // result of the last if, and, or: 0 false, else true

// A program started by rpipe and not yet closed.
struct RunningProgram {
    int handle = -1;  // read end of its standard output; -1 for a free slot
    pid_t pid = -1;   // the process
    int errors = -1;  // the temp file holding its standard error, -1 when none
};
constexpr int MAX_RUNNING = 4;  // programs read from at the same time
RunningProgram running[MAX_RUNNING];

const char *text_or_empty(const char *text) {
    return text != nullptr ? text : "";
}

// With an argument, the command sees it as $1 and no shell parses it.
[[noreturn]] void exec_shell(const char *command, const char *argument) {
    for (int number : {SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGHUP, SIGTERM}) {
        std::signal(number, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    close_range(3, ~0U, 0);
    const char *shell = o_shell[0] != '\0' ? o_shell : "/bin/sh";
    if (argument != nullptr) {
        execl(shell, shell, "-c", command, shell, argument, static_cast<char *>(nullptr));
    } else {
        execl(shell, shell, "-c", command, static_cast<char *>(nullptr));
    }
    static const char failed[] = "The shell could not be started\n";
    ssize_t ignored = write(2, failed, sizeof failed - 1);
    (void)ignored;
    _exit(127);
}

// The status a program ended with, as a shell reports it.
int exit_status(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

int wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return exit_status(status);
}

// Writes what a program left in its error file as ex output.
void show_errors(int fd) {
    if (lseek(fd, 0, SEEK_SET) != 0) {
        return;
    }
    char piece[BLKSIZE];
    bool wrote = false;
    ssize_t got;
    while ((got = read(fd, piece, sizeof piece)) > 0) {
        for (ssize_t i = 0; i < got; i++) {
            faddch(static_cast<unsigned char>(piece[i]));
        }
        wrote = true;
    }
    if (wrote) {
        exrefresh();
    }
}

RunningProgram *find_running(int handle) {
    for (RunningProgram &program : running) {
        if (program.handle == handle && handle >= 0) {
            return &program;
        }
    }
    return nullptr;
}

}  // namespace

int open_temp_file(const char *prefix) {
    const char *directory = o_directory[0] != '\0' ? o_directory : ".";
    std::size_t length = std::strlen(directory);
    const char *separator = directory[length - 1] == '/' ? "" : "/";
    char name[TMPNAME_SIZE];
    int made = std::snprintf(name, sizeof name, "%s%s%sXXXXXX", directory, separator, prefix);
    if (made < 0 || made >= static_cast<int>(sizeof name)) {
        return -1;
    }
    int fd = mkostemp(name, O_CLOEXEC);  // exclusive, 0600
    if (fd >= 0) {
        unlink(name);
    }
    return fd;
}

// Every program start passes here: rpipe and run_program.
bool refused_by_safer() {
    if (o_safer[0]) {
        msg("unsafe to run external program");
        return true;
    }
    return false;
}

int rpipe(const char *command, int input) {
    if (refused_by_safer()) {
        return -1;
    }
    RunningProgram *slot = nullptr;
    for (RunningProgram &program : running) {
        if (program.handle < 0) {
            slot = &program;
            break;
        }
    }
    int output[2];
    if (slot == nullptr || pipe2(output, O_CLOEXEC) != 0) {
        msg("Can't run \"%s\"", command);
        return -1;
    }
    int errors = open_temp_file("se");
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        int in = input > 0 ? input : open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(output[1], 1);
        if (errors >= 0) {
            dup2(errors, 2);
        }
        exec_shell(command, nullptr);
    }
    close(output[1]);
    if (pid < 0) {
        close(output[0]);
        if (errors >= 0) {
            close(errors);
        }
        msg("Can't run \"%s\"", command);
        return -1;
    }
    *slot = RunningProgram{output[0], pid, errors};
    return output[0];
}

int rpclose(int handle) {
    RunningProgram *program = find_running(handle);
    if (program == nullptr) {
        return -1;
    }
    close(handle);
    int status = wait_for(program->pid);
    if (program->errors >= 0) {
        show_errors(program->errors);
        close(program->errors);
    }
    *program = RunningProgram{};
    return status;
}

int run_program(const char *command, const char *argument) {
    if (refused_by_safer()) {
        return -1;
    }
    std::fflush(stdout);
    struct sigaction ignore {
    }, old_interrupt{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &old_interrupt);
    sigaction(SIGQUIT, &ignore, &old_quit);
    pid_t pid = fork();
    if (pid == 0) {
        if (batchmode) {
            // The script's keys belong to the editor, not to the program.
            int none = open("/dev/null", O_RDONLY);
            dup2(none, 0);
        }
        exec_shell(command, argument);
    }
    int status = pid < 0 ? -1 : wait_for(pid);
    sigaction(SIGINT, &old_interrupt, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    if (pid < 0) {
        msg("Can't run \"%s\"", command);
    }
    return status;
}

namespace {

// The previous command with more text appended; false (after a message) when there is none or
// the result would not fit.
bool repeat_previous(const char *more) {
    if (previous_command[0] == '\0') {
        msg("No previous shell command to substitute for '!'");
        return false;
    }
    if (std::strlen(previous_command) + std::strlen(more) >= sizeof previous_command) {
        msg("Shell command too long");
        return false;
    }
    std::strcat(previous_command, more);
    return true;
}

// Visual mode shows a program's output until the user has read it: any key goes back to the
// screen; a colon asks for the next command line at once (true).
bool wait_for_return() {
    static const char prompt[] = "[Hit <RETURN> to continue]";
    tty_write(1, prompt, sizeof prompt - 1);
    tty_raw_on(0);
    char c = 0;
    int got;
    do {
        got = tty_read(0, &c, 1, 0);
    } while (got == TTY_INTERRUPTED);
    tty_write(1, "\r\n", 2);
    return got == 1 && c == ':';
}

}  // namespace

// On a terminal the program's output stays in view until the user has read it when the visual
// screen would cover it (ex mode writes on the terminal's own screen).
void run_in_foreground(const char *command, const char *argument) {
    suspend_curses();
    run_program(command, argument);
    bool in_ex = mode == MODE_EX || batchmode;
    // The editor's windows cover the output as soon as they come back, in ex mode too.
    bool another_command = false;
    if (!in_ex || (o_pcbios[0] && !batchmode)) {
        another_command = wait_for_return() && !in_ex;
    }
    resume_curses(in_ex);
    if (another_command) {
        execmap(0, ":", false);  // read as typed once the screen is back
    }
}

void cmd_shell(LINEPOS from, LINEPOS to, int id, int, char *extra) {
    char command[BLKSIZE];
    if (mode == MODE_COLON) {
        faddch('\n');
    }
    if (id == CMD_SHELL) {
        std::snprintf(command, sizeof command, "%s", o_shell);
        from = to = 0;
    } else if (extra[0] == '!') {
        if (!repeat_previous(extra + 1)) {
            return;
        }
        std::strcpy(command, previous_command);
    } else {
        std::snprintf(command, sizeof command, "%s", extra);
        if (std::strlen(extra) < PREVIOUS_COMMAND_SIZE - 1) {
            std::strcpy(previous_command, extra);
        }
    }
    if (o_warn[0] && (viflags & FILE_MODIFIED)) {
        if (mode == MODE_VI) {
            mode = MODE_COLON;
        }
        msg("Warning: \"%s\" has been modified but not yet saved", text_or_empty(origname.file));
    }
    if (to == 0) {
        run_in_foreground(command);
    } else {
        filter(from, to, command, true);
    }
}

namespace {

constexpr int MAX_LINE_TEXT = 2046;  // bytes of a line read back, its newline not counted

// Writes the lines from..to into a new temp file; its descriptor at offset 0, or -1.
int write_filter_input(LINEPOS from, LINEPOS to) {
    int fd = open_temp_file("so");
    if (fd < 0) {
        msg("Can't create a temp file in \"%s\"", o_directory);
        return -1;
    }
    for (std::int32_t line = pos_line(from); line <= pos_line(to); line++) {
        const char *text = fetchline(line);
        if (!write_all(fd, text, std::strlen(text)) || !write_all(fd, "\n", 1)) {
            msg("Can't write the lines for the filter");
            close(fd);
            return -1;
        }
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// What came back from a program so far.
struct ReadBack {
    LINEPOS at;              // where the next text goes in
    long lines = 0;          // newlines read
    std::size_t bytes = 0;   // bytes read
    int line_length = 0;     // bytes of the unfinished last line
    bool cut_lines = false;  // a line was too long and was broken
};

// Inserts one piece of output; NUL bytes become 0x80 and over-long lines are broken.
void insert_piece(ReadBack &back, const char *piece, std::size_t length) {
    char text[2 * BLKSIZE];
    std::size_t used = 0;
    for (std::size_t i = 0; i < length; i++) {
        char c = piece[i] == '\0' ? '\x80' : piece[i];
        if (c != '\n' && back.line_length == MAX_LINE_TEXT) {
            text[used++] = '\n';
            back.line_length = 0;
            back.cut_lines = true;
        }
        text[used++] = c;
        back.line_length = c == '\n' ? 0 : back.line_length + 1;
    }
    text[used] = '\0';
    add(back.at, text);
    for (std::size_t i = 0; i < used; i++) {
        if (text[i] == '\n') {
            back.lines++;
            back.at = make_pos(pos_line(back.at) + 1, 0);
        } else {
            back.at++;
        }
    }
}

// Waits until the program's output can be read (or has ended). While it waits, an interrupt
// ends the program: what it wrote so far is still read.
void wait_readable(int handle) {
    constexpr int LOOK_MS = 50;  // how long one wait lasts before an interrupt is looked for
    struct pollfd ready {
        handle, POLLIN, 0
    };
    bool ended = false;
    for (;;) {
        int got = poll(&ready, 1, LOOK_MS);
        if (got > 0 || (got < 0 && errno != EINTR)) {
            return;
        }
        if (!ended && interrupted()) {
            if (RunningProgram *program = find_running(handle)) {
                kill(program->pid, SIGTERM);
            }
            ended = true;
        }
    }
}

void read_into_text(int handle, ReadBack &back) {
    char piece[BLKSIZE];
    ssize_t got;
    LongCommand reading;
    while ((wait_readable(handle), got = read(handle, piece, BLKSIZE - 1)) > 0) {
        back.bytes += static_cast<std::size_t>(got);
        insert_piece(back, piece, static_cast<std::size_t>(got));
    }
    if (back.line_length > 0) {
        add(back.at, "\n");  // a last line without its newline is completed
        back.lines++;
    }
}

void write_to_screen(int handle, ReadBack &back) {
    char piece[BLKSIZE];
    ssize_t got;
    LongCommand reading;
    while ((wait_readable(handle), got = read(handle, piece, sizeof piece)) > 0) {
        back.bytes += static_cast<std::size_t>(got);
        for (ssize_t i = 0; i < got; i++) {
            if (piece[i] == '\n') {
                back.lines++;
            }
            faddch(static_cast<unsigned char>(piece[i]));
        }
        exrefresh();
    }
}

void report_filter(long out, long back) {
    long report = o_report[0];
    if (out < report && back < report) {
        return;
    }
    if (out > 0 && back > 0) {
        msg("%ld lines out, %ld lines back", out, back);
    } else if (out == 0) {
        msg("%ld lines read from filter", back);
    } else {
        msg("%ld lines written to filter", out);
    }
}

}  // namespace

int filter(LINEPOS from, LINEPOS to, char *command, bool read_back) {
    int input = 0;
    long lines_out = 0;
    if (to != 0) {
        input = write_filter_input(from, to);
        if (input < 0) {
            return -1;
        }
        lines_out = pos_line(to) - pos_line(from) + 1;
    }
    int handle = rpipe(command, input);
    if (handle < 0) {
        if (input > 0) {
            close(input);
        }
        return -1;
    }
    ReadBack back{make_pos(pos_line(to != 0 ? to : from) + 1, 0)};
    int status;
    if (read_back) {
        beforedo(false);
        read_into_text(handle, back);
        status = rpclose(handle);
        if (to != 0 && (back.bytes > 0 || status == 0)) {
            LINEPOS start = make_pos(pos_line(from), 0), end = make_pos(pos_line(to) + 1, 0);
            cut(start, end);
            del(start, end);
            cursor = pos_line(start) <= nlines ? start : make_pos(nlines, 0);
        } else if (back.lines > 0) {
            cursor = make_pos(pos_line(to != 0 ? to : from) + 1, 0);
        }
        afterdo();
    } else {
        write_to_screen(handle, back);
        status = rpclose(handle);
    }
    if (input > 0) {
        close(input);
    }
    if (back.cut_lines) {
        msg("Newline characters have been inserted to break up long lines");
    }
    if (status != 0) {
        msg("Command exited with status %d", status);
    }
    // Output shown on the screen is not read back into the text.
    report_filter(lines_out, read_back ? back.lines : 0);
    rptlines = 0;
    return 0;
}

namespace {

char *skip_blanks(char *text) {
    while (*text == ' ' || *text == '\t') {
        text++;
    }
    return text;
}

bool is_alphanumeric(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Copies length bytes of text into the term's room (cut short when it does not fit).
void put_term(char *dest, std::size_t room, const char *text, std::size_t length) {
    if (length >= room) {
        length = room - 1;
    }
    std::memcpy(dest, text, length);
    dest[length] = '\0';
}

void put_term(char *dest, std::size_t room, const char *text) {
    put_term(dest, room, text, std::strlen(text));
}

// An option's value as a term; false after a message when there is no such option.
bool option_term(const char *name, char *dest, std::size_t room) {
    int index = findopt(name);
    bool inverted = false;
    if (index < 0 && std::strncmp(name, "no", 2) == 0) {
        index = findopt(name + 2);
        inverted = index >= 0;
        if (inverted && opts[index].type != OPT_BOOLEAN) {
            index = -1;
        }
    }
    if (index < 0) {
        msg("invalid option name \"%s\"", name);
        beep();
        return false;
    }
    const OPTIONS &option = opts[index];
    char number[16];
    if (option.type == OPT_NUMBER) {
        std::snprintf(number, sizeof number, "%d", static_cast<unsigned char>(option.value[0]));
        put_term(dest, room, number);
    } else if (option.type == OPT_STRING) {
        put_term(dest, room, option.value);
    } else {
        bool on = (option.value[0] != 0) != inverted;
        put_term(dest, room, on ? "True" : "False");
    }
    return true;
}

void capability_term(const char *name, char *dest, std::size_t room) {
    char area[BLKSIZE];
    char *next = area;
    if (const char *text = tgetstr(name, &next, area + sizeof area)) {
        put_term(dest, room, text);
        return;
    }
    int number = tgetnum(name);
    if (number >= 0) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", number);
        put_term(dest, room, digits);
        return;
    }
    put_term(dest, room, tgetflag(name) ? "True" : "False");
}

// Reads one term at *scan into dest; false (after a message) when it fails.
bool eval_term(char **scan, char *dest, std::size_t room, bool *star) {
    char *p = skip_blanks(*scan);
    *star = false;
    if (*p == '"') {
        char *end = std::strchr(p + 1, '"');
        std::size_t length =
            end != nullptr ? static_cast<std::size_t>(end - p - 1) : std::strlen(p + 1);
        put_term(dest, room, p + 1, length);
        p += 1 + length + (end != nullptr ? 1 : 0);
    } else if (*p == '$') {
        char *name = ++p;
        while (is_alphanumeric(*p) || *p == '_') {
            p++;
        }
        char saved = *p;
        *p = '\0';
        const char *value = std::getenv(name);
        *p = saved;
        put_term(dest, room, value != nullptr ? value : "False");
    } else if (*p == '*') {
        put_term(dest, room, p + 1);
        p += std::strlen(p);
        *star = true;
    } else if (std::isdigit(static_cast<unsigned char>(*p))) {
        char *start = p;
        while (std::isdigit(static_cast<unsigned char>(*p))) {
            p++;
        }
        put_term(dest, room, start, static_cast<std::size_t>(p - start));
    } else if (*p == ':') {
        char *end = std::strchr(p + 1, ':');
        std::size_t length =
            end != nullptr ? static_cast<std::size_t>(end - p - 1) : std::strlen(p + 1);
        char name[16];
        put_term(name, sizeof name, p + 1, length);
        capability_term(name, dest, room);
        p += 1 + length + (end != nullptr ? 1 : 0);
    } else {
        char *start = p;
        while (is_alphanumeric(*p)) {
            p++;
        }
        char name[32];
        put_term(name, sizeof name, start, static_cast<std::size_t>(p - start));
        if (!option_term(name, dest, room)) {
            return false;
        }
    }
    *scan = skip_blanks(p);
    return true;
}

// The comparison operator at *scan: one of "" "*" "!" "=" "<" "{" (<=) ">" "}" (>=); any other
// character is returned as it is and compares false.
char read_operator(char **scan, bool star) {
    char *p = *scan;
    if (star || *p == '\0') {
        return star ? '*' : '\0';
    }
    char op = *p++;
    if (op == '!' && *p == '=') {
        p++;
    } else if (op == '=' && *p == '=') {
        p++;
    } else if ((op == '<' || op == '>') && *p == '=') {
        op = op == '<' ? '{' : '}';
        p++;
    }
    *scan = p;
    return op;
}

bool ends_with(const char *text, const char *tail) {
    std::size_t length = std::strlen(text), tail_length = std::strlen(tail);
    return tail_length <= length && std::strcmp(text + length - tail_length, tail) == 0;
}

bool compare(char op, const char *left, const char *right) {
    auto number = [](const char *text) { return static_cast<std::int16_t>(std::atol(text)); };
    switch (op) {
    case '\0':
        return std::strcmp(left, "False") != 0;
    case '*':
        return ends_with(text_or_empty(origname.fullpath), left);
    case '!':
        return std::strcmp(left, right) != 0;
    case '=':
        return std::strcmp(left, right) == 0;
    case '<':
        return number(left) < number(right);
    case '{':
        return number(left) <= number(right);
    case '>':
        return number(left) > number(right);
    case '}':
        return number(left) >= number(right);
    default:
        return false;
    }
}

}  // namespace

void cmd_if(LINEPOS, LINEPOS, int id, int, char *extra) {
    constexpr std::size_t HALF = sizeof tmpblk.c / 2;
    char *left = tmpblk.c, *right = tmpblk.c + HALF;
    char *scan = extra;
    bool star = false, right_star = false;
    if (!eval_term(&scan, left, HALF, &star)) {
        return;
    }
    char op = read_operator(&scan, star);
    right[0] = '\0';
    if (op != '\0' && op != '*' && !eval_term(&scan, right, HALF, &right_star)) {
        return;
    }
    bool result = compare(op, left, right);
    if (id == CMD_AND) {
        condition = condition && result;
    } else if (id == CMD_OR) {
        condition = condition || result;
    } else {
        condition = result;
    }
}

void cmd_then(LINEPOS, LINEPOS, int id, int, char *extra) {
    bool run = id == CMD_THEN ? condition != 0 : condition == 0;
    if (run) {
        doexcmd(extra, '\\');
    }
}

void system_reset() {
    previous_command[0] = '\0';
    condition = 0;
    for (RunningProgram &program : running) {
        if (program.handle >= 0) {
            rpclose(program.handle);
        }
    }
}

}  // namespace quill
