// The program's entry: chooses the way to the screen, then hands the command line to the editor.
//
//   --ui=plain          the terminal through its description, or a script on standard input
//   --ui=window         the window system on the best desktop this system has (a terminal
//                       that terminfo knows); without one, the plain screen
//   --ui=headless       the window system on a headless desktop; its script on standard input
//   --headless=SCRIPT   the window system on a headless desktop running the script file; the
//                       script's dumps go to standard output
// Without one: standard input not a terminal is a batch script (plain); a terminal gets the
// window system when a desktop for it exists, else plain.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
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

enum class Screen { automatic, plain, window, headless };

struct Choice {
    Screen screen = Screen::automatic;
    const char *script = nullptr;  // --headless=SCRIPT
    bool bad = false;              // an unknown --ui value
};

// Takes the screen flags out of argv (they must not reach the editor's own flags).
Choice take_screen_flags(std::vector<char *> &arguments) {
    Choice choice;
    std::vector<char *> kept;
    for (std::size_t i = 0; i < arguments.size(); i++) {
        char *argument = arguments[i];
        if (i > 0 && std::strncmp(argument, "--ui=", 5) == 0) {
            const char *value = argument + 5;
            if (std::strcmp(value, "plain") == 0) {
                choice.screen = Screen::plain;
            } else if (std::strcmp(value, "window") == 0) {
                choice.screen = Screen::window;
            } else if (std::strcmp(value, "headless") == 0) {
                choice.screen = Screen::headless;
            } else {
                std::fprintf(stderr, "quill: unknown screen \"%s\" (plain, window or headless)\n",
                             value);
                choice.bad = true;
            }
        } else if (i > 0 && std::strncmp(argument, "--headless=", 11) == 0) {
            choice.screen = Screen::headless;
            choice.script = argument + 11;
        } else {
            kept.push_back(argument);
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
    quill::desktop_install(std::move(backend));
    return true;
}

// The desktop for the window path; false when there is none (plain then).
bool connect(Choice &choice) {
    switch (choice.screen) {
    case Screen::plain:
        return false;
    case Screen::headless:
        return connect_headless(choice);
    case Screen::window:
        if (quill::desktop_connect(quill::DesktopKind::Best)) {
            return true;
        }
        std::fprintf(stderr, "quill: no desktop for the editor's windows here (they need a "
                             "terminal that terminfo knows): the plain screen is used\n");
        return false;
    case Screen::automatic:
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
    bool windowed = connect(choice);
    if (choice.screen == Screen::headless && !windowed) {
        return 2;  // the script could not be read: nothing was started
    }
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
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
