/*
 * Checks which command is chosen for opening the program in a new window, given the variables that
 * describe the session. Each case builds an Environment in its own block, so its destructor
 * restores the old variables before the next case begins.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/programs.h"

namespace quill {
namespace {

// Sets the variables of one case and puts the old values back after it.
class Environment {
public:
    explicit Environment(std::vector<std::pair<const char *, const char *>> values) {
        for (const char *name : {"TMUX", "DISPLAY", "WAYLAND_DISPLAY", "TERMINAL"}) {
            const char *old = std::getenv(name);
            // The one-character string marks a variable that was not set, so the destructor can
            // unset it again; an empty string stands for one that was set but empty.
            saved_.emplace_back(name, old != nullptr ? std::string(old) : std::string("\x01"));
            unsetenv(name);
        }
        for (const auto &[name, value] : values)
            setenv(name, value, 1);
    }
    ~Environment() {
        for (const auto &[name, value] : saved_)
            value == "\x01" ? unsetenv(name) : setenv(name, value.c_str(), 1);
    }

private:
    std::vector<std::pair<const char *, std::string>> saved_;
};

TEST(NewWindowCommand, TmuxThenAGraphicalTerminalElseNone) {
    using Args = std::vector<std::string>;
    const Args program{"/usr/bin/quill", "a file; rm -rf $HOME"};
    {
        Environment env({{"TMUX", "/tmp/tmux-1/default,1,0"}, {"DISPLAY", ":0"}});
        // With both variables set, tmux wins over the display. The arguments stay separate
        // elements, so the semicolon and $HOME in the file name reach the program unchanged.
        EXPECT_EQ(new_window_command(program),
                  (Args{"tmux", "new-window", "--", "/usr/bin/quill", "a file; rm -rf $HOME"}));
    }
    {
        // An empty TERMINAL counts as unset, and the general terminal command is used.
        Environment env({{"DISPLAY", ":0"}, {"TERMINAL", ""}});
        EXPECT_EQ(new_window_command(program),
                  (Args{"x-terminal-emulator", "-e", "/usr/bin/quill", "a file; rm -rf $HOME"}));
    }
    {
        Environment env({{"WAYLAND_DISPLAY", "wayland-0"}, {"TERMINAL", "foot"}});
        EXPECT_EQ(new_window_command(program)[0], "foot");
    }
    {
        // Even an empty list clears the four variables, so the result doesn't depend on where the
        // tests run.
        Environment env(std::vector<std::pair<const char *, const char *>>{});
        EXPECT_TRUE(new_window_command(program).empty());
        EXPECT_EQ(WinExec(program, SW_SHOW), 0u);  // no way to show another window here
    }
}

}  // namespace
}  // namespace quill
