// Runs every case folder tests/e2e/tmux/<case>/: quill started in a detached tmux session of a
// given size, driven by keys, bytes (mouse reports), pastes, resizes and signals, with the pane
// captured and compared, and the terminal checked after quill has ended.
//
// A case folder holds:
//   script    the steps, one a line (below)
//   size      the pane's size as COLUMNSxROWS (default 80x24)
//   args      the command-line arguments, one per line (default: "file")
//   env       environment settings NAME=value, one per line (TERM is tmux-256color)
//   in/       files copied into the working folder first
//   out/      files the working folder must hold at the end, byte for byte
//   <name>    an expected screen, named by a "screen" step
// Steps:
//   type TEXT         TEXT typed as it stands
//   key NAME...       keys by tmux's names (Enter, Escape, C-z, Up, F5, ...)
//   bytes HEX...      bytes sent as they are (mouse reports)
//   click COL ROW     a left click at the cell (from 0), as the xterm mouse reports it
//   wheel up|down COL ROW
//   paste TEXT        TEXT (\n for a line end) pasted into the pane
//   wait TEXT         until the pane shows TEXT
//   pause MS          once quill has read every key sent, MS milliseconds pass before the next
//                     step (a person's pause between keys, which the Escape rule depends on)
//   screen NAME       until the pane is the expected screen NAME (lines compared without their
//                     trailing blanks); with QUILL_TMUX_RECORD set, the screen is written there
//   resize COLSxROWS  the tmux window changes size
//   signal NAME       the signal (TERM, HUP) sent to quill
//   ended [STATUS]    until quill has ended (with that exit status); then the terminal must be
//                     as before it started: the stty settings the same, the normal screen, no
//                     mouse reports, the cursor shown
//   saved TEXT        a file the fatal path saved (under $XDG_STATE_HOME/quill) holds TEXT
//   title TEXT        the pane's title (set by the program) is TEXT
//   cursor COL ROW    the terminal's own cursor is shown on that cell ("cursor hidden": not shown)
//   colours NAME      as screen, with the colours kept (capture-pane -e) as they show: the
//                     foreground of a blank is not compared
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/session.h"
#include "platform/helper_program.h"
#include "support/fixture.h"

namespace quill::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A pane captured with its colours as a user sees it: the foreground of a blank does not show,
// so it is left out; each change of what shows is written as a sequence before its cell.
std::string visible_colours(const std::string &capture) {
    std::string foreground = "39", background = "49", out;
    std::vector<int> attributes;
    std::string shown_foreground = "39", shown_background = "49";
    std::vector<int> shown_attributes;
    auto apply = [&](const std::vector<int> &codes) {
        for (std::size_t k = 0; k < codes.size(); k++) {
            int code = codes[k];
            bool extended = (code == 38 || code == 48) && k + 1 < codes.size();
            if (extended) {
                std::size_t count = codes[k + 1] == 5 ? 3 : 5;
                std::string value;
                for (std::size_t j = k; j < std::min(codes.size(), k + count); j++) {
                    value += (value.empty() ? "" : ";") + std::to_string(codes[j]);
                }
                (code == 38 ? foreground : background) = value;
                k += count - 1;
            } else if (code == 0) {
                foreground = "39";
                background = "49";
                attributes.clear();
            } else if ((code >= 30 && code <= 39) || (code >= 90 && code <= 97)) {
                foreground = std::to_string(code);
            } else if ((code >= 40 && code <= 49) || (code >= 100 && code <= 107)) {
                background = std::to_string(code);
            } else if (code >= 21 && code <= 29) {
                std::erase(attributes, code == 22 ? 1 : code - 20);
                std::erase(attributes, code == 22 ? 2 : code - 20);
            } else if (std::find(attributes.begin(), attributes.end(), code) == attributes.end()) {
                attributes.push_back(code);
                std::sort(attributes.begin(), attributes.end());
            }
        }
    };
    for (std::size_t i = 0; i < capture.size();) {
        if (capture.compare(i, 2, "\033[") == 0 && capture.find('m', i) != std::string::npos) {
            std::size_t end = capture.find('m', i);
            std::vector<int> codes;
            std::stringstream parameters(capture.substr(i + 2, end - i - 2));
            for (std::string code; std::getline(parameters, code, ';');) {
                codes.push_back(code.empty() ? 0 : std::stoi(code));
            }
            apply(codes.empty() ? std::vector<int>{0} : codes);
            i = end + 1;
            continue;
        }
        char c = capture[i++];
        if (c == '\n') {
            if (background != shown_background) {
                out += "\033[" + background + "m";  // the line's trailing blanks
                shown_background = background;
            }
            out += c;
            continue;
        }
        if (attributes != shown_attributes) {
            out += "\033[0";
            for (int a : attributes) {
                out += ";" + std::to_string(a);
            }
            out += "m";
            shown_attributes = attributes;
            shown_foreground = "39";
            shown_background = "49";
        }
        if (background != shown_background) {
            out += "\033[" + background + "m";
            shown_background = background;
        }
        bool blank = c == ' ' && attributes.empty();
        if (!blank && foreground != shown_foreground) {
            out += "\033[" + foreground + "m";
            shown_foreground = foreground;
        }
        out += c;
    }
    return out;
}

// The text with each line's trailing blanks and the trailing empty lines taken away.
std::string trimmed(const std::string &text) {
    std::string out;
    for (std::string line : lines_of(text)) {
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }
    while (out.size() >= 2 && out.ends_with("\n\n")) {
        out.pop_back();
    }
    return out == "\n" ? "" : out;
}

std::string shell_quoted(const std::string &text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// How long one step may take before the test gives up: the program runs under the sanitizers,
// on a machine that may be loaded, so only a hung program takes this long.
constexpr int STEP_SECONDS = 30;

// A name of its own for each session's server: a server that is still going away after the
// previous case, or one left behind by another test process with the same pid, is not reused.
std::string socket_name() {
    static int sessions = 0;
    return "quill-test-" + std::to_string(getpid()) + "-" + std::to_string(++sessions) + "-" +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

// One tmux server of the test's own, with its pane running quill in the working folder.
class TmuxSession {
public:
    TmuxSession(const std::string &tmux, const std::string &folder)
        : tmux_(tmux), folder_(folder), socket_(socket_name()) {}
    ~TmuxSession() { run({"kill-server"}); }

    bool run(const std::vector<std::string> &args, std::string *out = nullptr) {
        std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", folder_ + "/tmux.conf"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string ignored;
        return run_helper(tmux_, argv, "", out != nullptr ? out : &ignored, STEP_SECONDS * 1000) ==
               HelperResult::ok;
    }

    // Starts the pane: a shell that keeps the stty settings from before and after quill.
    bool start(int columns, int rows, const std::vector<std::string> &args,
               const std::vector<std::string> &env) {
        write_file(folder_ + "/tmux.conf",
                   "set -g default-terminal tmux-256color\nset -g status off\n"
                   "set -g escape-time 0\nset -g remain-on-exit on\n");
        // The case's settings go in through the shell, so that TERM too can be set (tmux sets
        // its own in the pane's environment).
        std::string exports;
        for (const std::string &setting : env) {
            std::size_t equals = setting.find('=');
            exports += "export " + setting.substr(0, equals) + "=" +
                       shell_quoted(setting.substr(equals + 1)) + "; ";
        }
        std::string command = exports + "cd " + shell_quoted(folder_) +
                              " && stty -g > stty.before && " + shell_quoted(quill_binary());
        for (const std::string &arg : args) {
            command.append(1, ' ').append(shell_quoted(arg));
        }
        // stty.after appears whole (renamed into place): the test reads it as soon as it exists.
        command +=
            "; echo $? > status; stty -g > stty.next; mv stty.next stty.after; exec sleep 600";
        std::vector<std::string> start = {"new-session",           "-d", "-x",
                                          std::to_string(columns), "-y", std::to_string(rows)};
        std::vector<std::string> settings = {"LANG=C.UTF-8",
                                             "LC_ALL=C.UTF-8",
                                             "HOME=" + folder_ + "/home",
                                             "XDG_STATE_HOME=" + folder_ + "/state",
                                             "TMPDIR=" + folder_ + "/tmp",
                                             "DISPLAY=",
                                             "WAYLAND_DISPLAY=",
                                             "COLORTERM="};
        for (const std::string &setting : settings) {
            start.push_back("-e");
            start.push_back(setting);
        }
        start.push_back("sh -c " + shell_quoted(command));
        return run(start);
    }

    std::string capture(bool colours = false) {
        std::string out;
        if (colours) {
            run({"capture-pane", "-p", "-e"}, &out);
        } else {
            run({"capture-pane", "-p"}, &out);
        }
        return out;
    }

    std::string format(const std::string &text) {
        std::string out;
        run({"display-message", "-p", text}, &out);
        return out.substr(0, out.find('\n'));
    }

    // The pid of quill: the child of the pane's shell.
    int quill_pid() {
        std::string shell = format("#{pane_pid}");
        for (const fs::directory_entry &entry : fs::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            if (!std::getline(stat, line)) {
                continue;
            }
            std::size_t close = line.rfind(')');
            std::istringstream rest(line.substr(close + 2));
            std::string state, parent;
            rest >> state >> parent;
            if (parent == shell && line.find("(quill)") != std::string::npos) {
                return std::stoi(entry.path().filename().string());
            }
        }
        return -1;
    }

    // quill has read every key sent to the pane and neither it nor a program it started runs:
    // it waits for more (or for the rest of a key sequence).
    bool keys_read() {
        int pid = quill_pid();
        if (pid <= 0 || process_busy(pid)) {
            return false;
        }
        int terminal = open(format("#{pane_tty}").c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        if (terminal < 0) {
            return true;  // the pane's terminal cannot be looked at: the state must do
        }
        int unread = 0;
        bool read_all = ioctl(terminal, FIONREAD, &unread) == 0 && unread == 0;
        close(terminal);
        return read_all;
    }

private:
    std::string tmux_;
    std::string folder_;
    std::string socket_;
};

// Polls until check is true or the step's time is up.
template <typename Check>
bool within_seconds(Check check, int seconds = STEP_SECONDS) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!check()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return true;
}

std::string hex_bytes(const std::string &bytes) {
    std::string out;
    char digits[4];
    for (unsigned char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", c);
        out += out.empty() ? "" : " ";
        out += digits;
    }
    return out;
}

std::vector<std::string> words_of(const std::string &text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

class TmuxCases : public ::testing::TestWithParam<CaseFolder> {};

TEST_P(TmuxCases, Run) {
    std::string tmux = find_on_path("tmux");
    if (tmux.empty()) {
        GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
    }
    if (quill_binary().empty()) {
        GTEST_SKIP() << "QUILL_BINARY is not set: run the suite through ctest";
    }
    const CaseFolder &c = GetParam();
    const fs::path folder = c.folder;
    if (fs::exists(folder / "skip")) {
        GTEST_SKIP() << read_file((folder / "skip").string());
    }
    TempDir work;
    for (const char *sub : {"home", "tmp", "state"}) {
        fs::create_directory(work.file(sub));
    }
    if (fs::exists(folder / "in")) {
        fs::copy(folder / "in", work.path(), fs::copy_options::recursive);
    }
    int columns = 80, rows = 24;
    if (fs::exists(folder / "size")) {
        std::sscanf(read_file((folder / "size").string()).c_str(), "%dx%d", &columns, &rows);
    }
    std::vector<std::string> args = {"file"};
    if (fs::exists(folder / "args")) {
        args = file_lines((folder / "args").string());
    }
    std::vector<std::string> env;
    if (fs::exists(folder / "env")) {
        env = file_lines((folder / "env").string());
    }
    TmuxSession session(tmux, work.path());
    ASSERT_TRUE(session.start(columns, rows, args, env)) << "tmux did not start";

    int number = 0;
    for (const std::string &step : file_lines((folder / "script").string())) {
        number++;
        if (step.empty() || step[0] == '#') {
            continue;
        }
        SCOPED_TRACE("step " + std::to_string(number) + ": " + step);
        std::size_t space = step.find(' ');
        std::string verb = step.substr(0, space);
        std::string rest = space == std::string::npos ? "" : step.substr(space + 1);
        std::vector<std::string> words = words_of(rest);
        if (verb == "type") {
            ASSERT_TRUE(session.run({"send-keys", "-l", rest}));
        } else if (verb == "key") {
            std::vector<std::string> send = {"send-keys"};
            send.insert(send.end(), words.begin(), words.end());
            ASSERT_TRUE(session.run(send));
            if (std::find(words.begin(), words.end(), "Escape") != words.end()) {
                // As a person types: a letter at once after Escape would be Alt+letter. The
                // Escape is read first, then the wait for the rest of a key runs out (ESCDELAY).
                within_seconds([&] { return session.keys_read(); });
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
            }
        } else if (verb == "bytes" || verb == "click" || verb == "wheel") {
            std::string bytes;
            if (verb == "click") {
                std::string at = words.at(0) == ""
                                     ? ""
                                     : std::to_string(std::stoi(words.at(0)) + 1) + ";" +
                                           std::to_string(std::stoi(words.at(1)) + 1);
                bytes = "\033[<0;" + at + "M\033[<0;" + at + "m";
            } else if (verb == "wheel") {
                std::string at = std::to_string(std::stoi(words.at(1)) + 1) + ";" +
                                 std::to_string(std::stoi(words.at(2)) + 1);
                bytes = std::string("\033[<") + (words.at(0) == "up" ? "64;" : "65;") + at + "M";
            }
            std::vector<std::string> send = {"send-keys", "-H"};
            for (const std::string &b : verb == "bytes" ? words : words_of(hex_bytes(bytes))) {
                send.push_back(b);
            }
            ASSERT_TRUE(session.run(send));
        } else if (verb == "paste") {
            ASSERT_TRUE(session.run({"set-buffer", replace_all(rest, "\\n", "\n")}));
            ASSERT_TRUE(session.run({"paste-buffer", "-p", "-d"}));
        } else if (verb == "pause") {
            within_seconds([&] { return session.keys_read(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(rest)));
        } else if (verb == "wait") {
            ASSERT_TRUE(within_seconds([&] {
                return session.capture().find(rest) != std::string::npos;
            })) << "the pane never showed \""
                << rest << "\"; it shows:\n"
                << session.capture();
        } else if ((verb == "screen" || verb == "colours") &&
                   std::getenv("QUILL_TMUX_RECORD") != nullptr) {
            // Writing a new case: the screen is recorded once the pane has settled, for review.
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            write_file((folder / rest).string(), trimmed(session.capture(verb == "colours")));
        } else if (verb == "screen" || verb == "colours") {
            bool colours = verb == "colours";
            auto shown = [colours](const std::string &screen) {
                return trimmed(colours ? visible_colours(screen) : screen);
            };
            std::string expected = shown(read_file((folder / rest).string()));
            bool same = within_seconds([&] { return shown(session.capture(colours)) == expected; });
            if (!same) {
                ADD_FAILURE() << "screen " << rest << " differs:\n"
                              << line_diff(expected, shown(session.capture(colours)));
            }
        } else if (verb == "cursor") {
            // The terminal's own cursor: "COL ROW" where it stands, or "hidden".
            std::string wanted = rest == "hidden" ? "0" : "1 " + rest;
            auto where = [&] {
                std::string flag = session.format("#{cursor_flag}");
                return flag == "0" ? flag : flag + " " + session.format("#{cursor_x} #{cursor_y}");
            };
            EXPECT_TRUE(within_seconds([&] { return where() == wanted; }))
                << "the cursor is at \"" << where() << "\", not \"" << wanted << "\"";
        } else if (verb == "title") {
            EXPECT_TRUE(within_seconds([&] { return session.format("#{pane_title}") == rest; }))
                << "the title is \"" << session.format("#{pane_title}") << "\"";
        } else if (verb == "resize") {
            int w = 0, h = 0;
            std::sscanf(rest.c_str(), "%dx%d", &w, &h);
            ASSERT_TRUE(
                session.run({"resize-window", "-x", std::to_string(w), "-y", std::to_string(h)}));
        } else if (verb == "signal") {
            int pid = -1;
            ASSERT_TRUE(within_seconds([&] { return (pid = session.quill_pid()) > 0; }));
            ASSERT_EQ(kill(pid, rest == "HUP" ? SIGHUP : SIGTERM), 0);
        } else if (verb == "ended") {
            ASSERT_TRUE(within_seconds([&] { return fs::exists(work.file("stty.after")); }))
                << "quill did not end; the pane shows:\n"
                << session.capture();
            // tmux may still be reading quill's last output (leaving the alternate screen,
            // mouse reports off, the cursor shown) when the shell has gone on: its view of the
            // pane gets the time to catch up before it is checked.
            within_seconds([&] {
                return session.format("#{alternate_on} #{mouse_any_flag}#{mouse_button_flag}"
                                      "#{mouse_sgr_flag} #{cursor_flag}") == "0 000 1";
            });
            EXPECT_EQ(read_file(work.file("stty.before")), read_file(work.file("stty.after")))
                << "the terminal's settings changed";
            EXPECT_EQ(session.format("#{alternate_on}"), "0") << "still on the alternate screen";
            EXPECT_EQ(session.format("#{mouse_any_flag}#{mouse_button_flag}#{mouse_sgr_flag}"),
                      "000")
                << "mouse reports still on";
            EXPECT_EQ(session.format("#{cursor_flag}"), "1") << "the cursor is still hidden";
            if (!rest.empty()) {
                EXPECT_EQ(read_file(work.file("status")), rest + "\n") << "exit status";
            }
        } else if (verb == "saved") {
            bool found = false;
            if (fs::exists(work.file("state/quill"))) {
                for (const fs::directory_entry &saved :
                     fs::directory_iterator(work.file("state/quill"))) {
                    found =
                        found || read_file(saved.path().string()).find(rest) != std::string::npos;
                }
            }
            EXPECT_TRUE(found) << "no saved file holds \"" << rest << "\"";
        } else {
            FAIL() << "unknown step";
        }
    }
    if (fs::exists(folder / "out")) {
        expect_folder_holds((folder / "out").string(), work.path());
    }
}

INSTANTIATE_TEST_SUITE_P(Tmux, TmuxCases, ::testing::ValuesIn(case_folders("tmux", "script")),
                         [](const ::testing::TestParamInfo<CaseFolder> &info) {
                             std::string name = info.param.name;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char ch) { return !std::isalnum(ch); }, '_');
                             return name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(TmuxCases);

}  // namespace
}  // namespace quill::test
