// The program's entry: chooses the way to the screen, then hands the command line to the editor.
//
//   --ui=plain          the terminal through its description, or a script on standard input
//   --ui=window         the window system on the best desktop this system has (a terminal
//                       that terminfo knows); without one, the plain screen
//   --ui=gui            the window system in a window of its own on the desktop (X11 or
//                       Wayland); without a desktop, as --ui=window
//   --ui=headless       the window system on a headless desktop; its script on standard input
//   --headless=SCRIPT   the window system on a headless desktop running the script file; the
//                       script's dumps go to standard output
// Without one: started with neither standard input nor output a terminal and no script on
// standard input (a desktop launcher), the desktop window when there is a desktop; standard
// input not a terminal is a batch script (plain); a terminal gets the window system when a
// desktop for it exists, else plain.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ex/lquill.h"
#include "ex/main.h"
#include "platform/backend.h"
#include "platform/clipboard.h"
#include "platform/headless.h"
#include "platform/windows.h"
#include "win/winshell.h"
#include "win/wintop.h"

namespace {

enum class Screen { automatic, plain, window, gui, headless };

// The screen flags: the argument (or, ending in "=", its start) and what --help says of it.
struct ScreenFlag {
    const char *flag;
    Screen screen;
    const char *usage;  // the line of --help
};

constexpr ScreenFlag SCREEN_FLAGS[] = {
    {"--ui=plain", Screen::plain,
     "screens: --ui=plain         the terminal as a plain screen, or a batch script\n"},
    {"--ui=window", Screen::window,
     "         --ui=window        the editor's windows: menus, dialogs, a status bar\n"},
    {"--ui=gui", Screen::gui,
     "         --ui=gui           the editor's windows in a window on the desktop\n"},
    {"--ui=headless", Screen::headless,
     "         --ui=headless      the windows on a headless desktop, script on stdin\n"},
    {"--headless=", Screen::headless,
     "         --headless=SCRIPT  the windows on a headless desktop running SCRIPT\n"},
};

constexpr char MORE_USAGE_END[] =
    "         without one:       batch for a script on stdin, else the windows\n"
    "other:   --help, -?         show this text\n"
    "         --version          show the version\n";

std::string more_usage() {
    std::string text;
    for (const ScreenFlag &flag : SCREEN_FLAGS) {
        text += flag.usage;
    }
    return text + MORE_USAGE_END;
}

struct Choice {
    Screen screen = Screen::automatic;
    const char *script = nullptr;  // --headless=SCRIPT
    bool bad = false;              // an unknown --ui value
};

// The screen a flag names; false when it is no screen flag.
bool screen_flag(char *argument, Choice &choice) {
    for (const ScreenFlag &flag : SCREEN_FLAGS) {
        std::size_t length = std::strlen(flag.flag);
        bool prefix = flag.flag[length - 1] == '=';
        if (prefix ? std::strncmp(argument, flag.flag, length) == 0
                   : std::strcmp(argument, flag.flag) == 0) {
            choice.screen = flag.screen;
            choice.script = prefix ? argument + length : nullptr;
            return true;
        }
    }
    if (std::strncmp(argument, "--ui=", 5) == 0) {
        std::fprintf(stderr, "quill: unknown screen \"%s\" (plain, window, gui or headless)\n",
                     argument + 5);
        choice.bad = true;
        return true;
    }
    return false;
}

// Takes the screen flags out of argv (they must not reach the editor's own flags).
Choice take_screen_flags(std::vector<char *> &arguments) {
    Choice choice;
    std::vector<char *> kept;
    for (std::size_t i = 0; i < arguments.size(); i++) {
        if (i == 0 || !screen_flag(arguments[i], choice)) {
            kept.push_back(arguments[i]);
        }
    }
    arguments = kept;
    return choice;
}

bool read_script(const Choice &choice, quill::HeadlessScript &script) {
    std::string error;
    if (choice.script != nullptr) {
        if (!quill::load_headless_script(choice.script, script, error)) {
            std::fprintf(stderr, "quill: %s\n", error.c_str());
            return false;
        }
        return true;
    }
    if (isatty(0)) {
        return true;  // no script: the desktop just closes
    }
    std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    if (!quill::parse_headless_script(text, script, error)) {
        std::fprintf(stderr, "quill: standard input: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool connect_headless(const Choice &choice) {
    quill::HeadlessScript script;
    if (!read_script(choice, script)) {
        return false;
    }
    auto backend = std::make_unique<quill::HeadlessBackend>(script.columns, script.rows);
    backend->add_script(script);
    if (!backend->error().empty()) {
        std::fprintf(stderr, "quill: %s\n", backend->error().c_str());
        return false;
    }
    quill::desktop_install(std::move(backend));
    return true;
}

// Standard input brings no script: it is closed or a device such as /dev/null, not a pipe or
// a file, as when a desktop launcher starts the program.
bool no_script_on_input() {
    struct stat st;
    return fstat(0, &st) != 0 || (S_ISCHR(st.st_mode) && !isatty(0));
}

bool connect_window() {
    if (quill::desktop_connect(quill::DesktopKind::Best)) {
        return true;
    }
    std::fprintf(stderr, "quill: no desktop for the editor's windows here (they need a "
                         "terminal that terminfo knows): the plain screen is used\n");
    return false;
}

bool connect_gui() {
    if (quill::desktop_connect(quill::DesktopKind::Window)) {
        return true;
    }
    std::fprintf(stderr, "quill: %s: the editor's windows stay in the terminal\n",
                 quill::desktop_connect_error().c_str());
    return connect_window();
}

// The desktop for the window path; false when there is none (plain then).
bool connect(Choice &choice) {
    switch (choice.screen) {
    case Screen::plain:
        return false;
    case Screen::headless:
        return connect_headless(choice);
    case Screen::window:
        return connect_window();
    case Screen::gui:
        return connect_gui();
    case Screen::automatic:
        if (!isatty(0) && !isatty(1) && no_script_on_input() &&
            quill::desktop_available(quill::DesktopKind::Window) &&
            quill::desktop_connect(quill::DesktopKind::Window)) {
            return true;
        }
        return isatty(0) && quill::desktop_available(quill::DesktopKind::Best) &&
               quill::desktop_connect(quill::DesktopKind::Best);
    }
    return false;
}

}  // namespace

int main(int argc, char **argv) {
    quill::winshell_install();
    std::vector<char *> arguments(argv, argv + argc);
    Choice choice = take_screen_flags(arguments);
    if (choice.bad) {
        return 2;
    }
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    // A request for a text is answered before any screen starts, so the text stays readable.
    quill::answer_requests(count, arguments.data(), more_usage().c_str());
    bool windowed = connect(choice);
    if (choice.screen == Screen::headless && !windowed) {
        return 2;  // the script could not be read: nothing was started
    }
    quill::clipboard_connect();
    if (!windowed) {
        quill::win_api_main(count, arguments.data());
        return 0;  // a normal quit; the end of input exits with exitcode
    }
    if (quill::WinMain(nullptr, nullptr, count, arguments.data(), quill::SW_SHOW) == 0 &&
        quill::top_hWnd == nullptr) {
        std::fprintf(stderr, "quill: the editor's windows could not be made\n");
        return 1;
    }
    return 0;
}
