// The desktop window end to end: quill --ui=gui on a virtual X display (Xvfb), driven with
// xdotool as a user would drive it, both as a pixel desktop and as a window of character cells
// (QUILL_GUI_PIXELS=0). Skipped when either program is missing.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/session.h"
#include "support/fixture.h"

namespace quill::test {
namespace {

bool on_path(const std::string &program) {
    const char *path = std::getenv("PATH");
    std::string rest = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t end = rest.find(':', start);
        std::string dir = rest.substr(start, end == std::string::npos ? end : end - start);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

bool exists(const std::string &path) {
    return access(path.c_str(), F_OK) == 0;
}

void sleep_ms(int ms) {
    usleep(static_cast<useconds_t>(ms) * 1000);
}

// Starts argv with env added; standard input from /dev/null, output to out_file (or nowhere).
pid_t spawn(const std::vector<std::string> &argv, const std::vector<std::string> &env,
            const std::string &out_file, int keep_fd = -1, const std::string &folder = "") {
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (!folder.empty() && chdir(folder.c_str()) != 0)
        _exit(127);
    for (const std::string &setting : env)
        putenv(const_cast<char *>(setting.c_str()));
    int in = open("/dev/null", O_RDONLY);
    int out =
        open(out_file.empty() ? "/dev/null" : out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    if (keep_fd >= 0 && keep_fd != 3) {
        dup2(keep_fd, 3);
    }
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Waits for pid to end; its exit status, or -1 after the limit (then it is killed).
int wait_exit(pid_t pid, int seconds) {
    for (int waited = 0; waited < seconds * 20; waited++) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        sleep_ms(50);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// Asks the window to close as a window manager does (WM_DELETE_WINDOW, the desktop's close
// button); false when Xlib cannot be had. The request reaches the window before anything sent
// after it returns.
bool ask_to_close(const std::string &display, const std::string &window) {
    // Xlib's client message as its header lays it out (its header's macros clash with the
    // test framework's names), in the 24 longs of an event.
    struct ClientMessage {
        int type;
        unsigned long serial;
        int send_event;
        void *display;
        unsigned long window;
        unsigned long message_type;
        int format;
        long data[5];
    };
    union Event {
        ClientMessage message;
        long pad[24];
    };
    constexpr int CLIENT_MESSAGE = 33;
    void *x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr) {
        return false;
    }
    auto open_display = reinterpret_cast<void *(*)(const char *)>(dlsym(x11, "XOpenDisplay"));
    auto intern =
        reinterpret_cast<unsigned long (*)(void *, const char *, int)>(dlsym(x11, "XInternAtom"));
    auto send = reinterpret_cast<int (*)(void *, unsigned long, int, long, Event *)>(
        dlsym(x11, "XSendEvent"));
    auto close_display = reinterpret_cast<int (*)(void *)>(dlsym(x11, "XCloseDisplay"));
    void *d = open_display != nullptr ? open_display(display.c_str()) : nullptr;
    if (d == nullptr || intern == nullptr || send == nullptr || close_display == nullptr) {
        dlclose(x11);
        return false;
    }
    Event event{};
    event.message.type = CLIENT_MESSAGE;
    event.message.window = std::stoul(window);
    event.message.message_type = intern(d, "WM_PROTOCOLS", 0);
    event.message.format = 32;
    event.message.data[0] = static_cast<long>(intern(d, "WM_DELETE_WINDOW", 0));
    send(d, event.message.window, 0, 0, &event);
    close_display(d);  // flushes and waits for the server
    dlclose(x11);
    return true;
}

// The parameter: the window is a pixel desktop (else a window of cells).
class DesktopWindow : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!on_path("Xvfb") || !on_path("xdotool"))
            GTEST_SKIP() << "Xvfb and xdotool are needed for the desktop window's tests";
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // Xvfb picks a free display and writes its number on descriptor 3.
        xvfb_ =
            spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                  {}, "", fds[1]);
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display_ = "DISPLAY=:" + number;
        mkdir((dir_.path() + "/home").c_str(), 0700);
        mkdir((dir_.path() + "/tmp").c_str(), 0700);
    }
    void TearDown() override {
        if (quill_ > 0) {
            kill(quill_, SIGKILL);
            waitpid(quill_, nullptr, 0);
        }
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
        }
    }

    std::vector<std::string> env() const {
        return {display_,
                GetParam() ? "QUILL_GUI_PIXELS=1" : "QUILL_GUI_PIXELS=0",
                "QUILL_TEST_DROPS=" + dir_.path() + "/drops",
                "HOME=" + dir_.path() + "/home",
                "TMPDIR=" + dir_.path() + "/tmp",
                "XDG_CONFIG_HOME=" + dir_.path() + "/home/.config",
                "XDG_STATE_HOME=" + dir_.path() + "/home/.state",
                "WAYLAND_DISPLAY="};
    }

    // Runs xdotool with args; its output.
    std::string xdotool(const std::vector<std::string> &args) {
        std::vector<std::string> argv = {"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string out = dir_.path() + "/xdotool.out";
        pid_t pid = spawn(argv, {display_}, out);
        EXPECT_NE(wait_exit(pid, SESSION_SECONDS), -1) << "xdotool hung";
        return read_file(out);
    }

    // Starts quill --ui=gui with args in the folder; the window's id once it is shown with a
    // title naming title (a click goes nowhere before), empty when none came.
    std::string start(const std::vector<std::string> &args, const std::string &title,
                      const char *screen = "--ui=gui") {
        std::vector<std::string> argv = {quill_binary()};
        if (screen != nullptr)
            argv.push_back(screen);
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> settings = env();
        // The desktop's own libraries (SDL's D-Bus link, fontconfig's caches) keep memory to
        // the end; the leak check is for Quill's code, which other sessions cover.
        const char *asan = std::getenv("ASAN_OPTIONS");
        settings.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                           ":detect_leaks=0");
        settings.push_back("PWD=" + dir_.path());
        quill_ = spawn(argv, settings, dir_.path() + "/quill.out", -1, dir_.path());
        for (int waited = 0; waited < SESSION_SECONDS * 10; waited++) {
            std::string found = xdotool({"search", "--onlyvisible", "--name", title});
            if (!found.empty())
                return found.substr(0, found.find('\n'));
            if (waitpid(quill_, nullptr, WNOHANG) == quill_) {
                quill_ = -1;
                return "";
            }
            sleep_ms(100);
        }
        return "";
    }
    void type(const std::string &window, const std::string &text) {
        xdotool({"type", "--window", window, "--delay", "10", text});
    }
    void key(const std::string &window, const std::string &keys) {
        xdotool({"key", "--window", window, keys});
    }
    int quill_status() {
        int status = wait_exit(quill_, SESSION_SECONDS);
        quill_ = -1;
        return status;
    }
    std::string output() { return read_file(dir_.path() + "/quill.out"); }

    TempDir dir_;
    std::string display_;
    pid_t xvfb_ = -1;
    pid_t quill_ = -1;
};

TEST_P(DesktopWindow, OpensTitledWithTheFileAndTypedKeysEditAndSave) {
    write_file(dir_.file("notes.txt"), "old line\n");
    std::string window = start({"notes.txt"}, "notes.txt");
    ASSERT_FALSE(window.empty()) << output();
    type(window, "Onew line");
    key(window, "Escape");
    type(window, ":wq");
    key(window, "Return");
    EXPECT_EQ(quill_status(), 0) << output();
    EXPECT_EQ(read_file(dir_.file("notes.txt")), "new line\nold line\n");
}

TEST_P(DesktopWindow, AltFOpensTheFileMenuAndItsMnemonicExits) {
    write_file(dir_.file("menu.txt"), "text\n");
    std::string window = start({"menu.txt"}, "menu.txt");
    ASSERT_FALSE(window.empty()) << output();
    key(window, "alt+f");
    type(window, "x");
    EXPECT_EQ(quill_status(), 0) << output();
    EXPECT_EQ(read_file(dir_.file("menu.txt")), "text\n");
}

// The grid follows the window's size: L (the last line on the screen) finds an earlier line
// once the window is shorter.
TEST_P(DesktopWindow, AResizeReflowsTheGrid) {
    std::string text;
    for (int i = 1; i <= 100; i++)
        text += std::to_string(i) + "\n";
    write_file(dir_.file("lines.txt"), text);
    std::string window = start({"lines.txt"}, "lines.txt");
    ASSERT_FALSE(window.empty()) << output();
    std::string geometry = xdotool({"getwindowgeometry", "--shell", window});
    std::size_t w = geometry.find("WIDTH=");
    std::size_t h = geometry.find("HEIGHT=");
    ASSERT_NE(h, std::string::npos) << geometry;
    int width = std::atoi(geometry.c_str() + w + 6);
    int height = std::atoi(geometry.c_str() + h + 7);
    ASSERT_GT(height, 0);
    type(window, "Lyy1Gp");  // the last line on the screen goes below line 1
    xdotool({"windowsize", window, std::to_string(width), std::to_string(height / 2)});
    type(window, "Lyy1Gp");
    type(window, ":wq");
    key(window, "Return");
    ASSERT_EQ(quill_status(), 0) << output();
    std::string saved = read_file(dir_.file("lines.txt"));
    int shorter = std::atoi(saved.c_str() + saved.find('\n') + 1);
    std::size_t third = saved.find('\n', saved.find('\n') + 1) + 1;
    int taller = std::atoi(saved.c_str() + third);
    EXPECT_GT(taller, 15) << saved.substr(0, 20);
    EXPECT_LT(shorter, taller - 5) << saved.substr(0, 20);
}

// Settings, Font lists the fixed-pitch faces; OK keeps the one chosen for the next start and
// the window goes on working in it.
TEST_P(DesktopWindow, TheFontChooserKeepsTheFaceChosen) {
    write_file(dir_.file("font.txt"), "text\n");
    std::string window = start({"font.txt"}, "font.txt");
    ASSERT_FALSE(window.empty()) << output();
    key(window, "alt+t");
    key(window, "Return");  // Font...
    key(window, "Return");  // OK: the first face, which fonts-dejavu-core brings
    type(window, "Anew");
    key(window, "Escape");
    type(window, ":wq");
    key(window, "Return");
    EXPECT_EQ(quill_status(), 0) << output();
    EXPECT_EQ(read_file(dir_.file("font.txt")), "textnew\n");
    std::string settings = read_file(dir_.path() + "/home/.config/quill/quill.ini");
    EXPECT_NE(settings.find("[DefaultFont]\nFaceName="), std::string::npos) << settings;
    EXPECT_EQ(settings.find("FaceName=Fixedsys"), std::string::npos) << settings;
}

// A line yanked in one window is pasted in another through the desktop clipboard.
TEST_P(DesktopWindow, CopyAndPasteGoThroughTheDesktopClipboard) {
    write_file(dir_.file("from.txt"), "shared words\n");
    write_file(dir_.file("to.txt"), "mine\n");
    std::string from = start({"from.txt"}, "from.txt");
    ASSERT_FALSE(from.empty()) << output();
    pid_t first = quill_;
    type(from, "yy");
    // The clipboard has the line once the window waits for its next key: the write after it
    // shows that it has.
    type(from, ":w copy.txt");
    key(from, "Return");
    for (int waited = 0; waited < SESSION_SECONDS * 20 && !exists(dir_.file("copy.txt")); waited++)
        sleep_ms(50);
    std::string to = start({"to.txt"}, "to.txt");
    ASSERT_FALSE(to.empty()) << output();
    key(to, "alt+e");
    type(to, "p");  // Edit, Paste
    type(to, ":wq");
    key(to, "Return");
    EXPECT_EQ(quill_status(), 0) << output();
    EXPECT_EQ(read_file(dir_.file("to.txt")), "mine\nshared words\n");
    quill_ = first;
    type(from, ":q");
    key(from, "Return");
    EXPECT_EQ(quill_status(), 0);
}

// When the display goes away (the X server ends) nobody can be asked: the unsaved text is kept
// where preserved texts go, as on a hang-up.
TEST_P(DesktopWindow, LosingTheDisplayKeepsTheUnsavedText) {
    write_file(dir_.file("kept.txt"), "base\n");
    std::string window = start({"kept.txt"}, "kept.txt");
    ASSERT_FALSE(window.empty()) << output();
    type(window, "Aunsaved");
    key(window, "Escape");
    type(window, ":!touch marker.txt");  // made once the typing before it was taken
    key(window, "Return");
    for (int waited = 0; waited < SESSION_SECONDS * 20 && !exists(dir_.file("marker.txt"));
         waited++)
        sleep_ms(50);
    ASSERT_TRUE(exists(dir_.file("marker.txt"))) << output();
    kill(xvfb_, SIGTERM);
    waitpid(xvfb_, nullptr, 0);
    xvfb_ = -1;
    EXPECT_NE(quill_status(), -1) << "the program hung once the display was gone";
    EXPECT_EQ(read_file(dir_.file("kept.txt")), "base\n");
    std::string folder = dir_.path() + "/home/.state/quill";
    std::string kept;
    if (DIR *d = opendir(folder.c_str())) {
        while (dirent *entry = readdir(d))
            if (std::string(entry->d_name).rfind("kept.txt.", 0) == 0)
                kept = read_file(folder + "/" + entry->d_name);
        closedir(d);
    }
    EXPECT_EQ(kept, "baseunsaved\n") << output();
}

// Started as a desktop launcher starts it (no terminal, nothing on standard input, no --ui),
// Quill opens its window.
TEST_P(DesktopWindow, ALauncherStartOpensTheWindow) {
    write_file(dir_.file("launched.txt"), "text\n");
    std::string window = start({"launched.txt"}, "launched.txt", nullptr);
    ASSERT_FALSE(window.empty()) << output();
    type(window, "x:wq");
    key(window, "Return");
    EXPECT_EQ(quill_status(), 0) << output();
    EXPECT_EQ(read_file(dir_.file("launched.txt")), "ext\n");
}

// The File menu pulled down by a click on its title; its mnemonic then exits.
TEST_P(DesktopWindow, AClickOnTheMenuBarOpensAMenu) {
    write_file(dir_.file("mouse.txt"), "text\n");
    std::string window = start({"mouse.txt"}, "mouse.txt");
    ASSERT_FALSE(window.empty()) << output();
    // "File" is at the menu bar's left on both desktops: a cell in, half a cell down. The
    // mnemonic goes the click's way (the device's queue, to the window under the pointer): a
    // key sent to the window itself could overtake the click.
    xdotool({"mousemove", "--window", window, "12", "8", "click", "1", "type", "x"});
    EXPECT_EQ(quill_status(), 0) << output();
    EXPECT_EQ(read_file(dir_.file("mouse.txt")), "text\n");
}

// Search, Find: the pattern typed into the dialog and OK pressed with Enter finds the line.
TEST_P(DesktopWindow, ADialogFilledInAndAcceptedDoesItsWork) {
    write_file(dir_.file("find.txt"), "alpha\nbeta\ngamma\n");
    std::string window = start({"find.txt"}, "find.txt");
    ASSERT_FALSE(window.empty()) << output();
    key(window, "alt+s");
    type(window, "f");
    type(window, "gam");
    key(window, "Return");
    type(window, "x:wq");
    key(window, "Return");
    EXPECT_EQ(quill_status(), 0) << output();
    EXPECT_EQ(read_file(dir_.file("find.txt")), "alpha\nbeta\namma\n");
}

// A file dropped on the window opens in it (the drop comes through the backend's test hook:
// no tool drops files under a virtual display).
TEST_P(DesktopWindow, ADroppedFileOpens) {
    write_file(dir_.file("first.txt"), "first\n");
    write_file(dir_.file("dropped.txt"), "dropped\n");
    std::string window = start({"first.txt"}, "first.txt");
    ASSERT_FALSE(window.empty()) << output();
    write_file(dir_.file("drops.new"), dir_.file("dropped.txt") + "\n");
    ASSERT_EQ(rename(dir_.file("drops.new").c_str(), dir_.file("drops").c_str()), 0);
    std::string found;
    for (int waited = 0; waited < SESSION_SECONDS * 10 && found.empty(); waited++) {
        found = xdotool({"search", "--name", "dropped.txt"});
        if (found.empty()) {
            sleep_ms(100);
        }
    }
    ASSERT_FALSE(found.empty()) << "the dropped file did not open: " << output();
    type(window, "x:wq");
    key(window, "Return");
    EXPECT_EQ(quill_status(), 0) << output();
    EXPECT_EQ(read_file(dir_.file("dropped.txt")), "ropped\n");
    EXPECT_EQ(read_file(dir_.file("first.txt")), "first\n");
}

// The desktop's close button with unsaved text asks first: Cancel keeps the editor and its
// text, No ends the program without saving.
TEST_P(DesktopWindow, ClosingTheWindowWithUnsavedTextAsks) {
    write_file(dir_.file("ask.txt"), "words\n");
    std::string window = start({"ask.txt"}, "ask.txt");
    ASSERT_FALSE(window.empty()) << output();
    type(window, "x");
    std::string display = display_.substr(display_.find('=') + 1);
    ASSERT_TRUE(ask_to_close(display, window)) << "Xlib is needed to close the window";
    key(window, "Escape");  // Cancel
    type(window, "Amore");
    key(window, "Escape");
    type(window, ":w");
    key(window, "Return");
    type(window, "x");
    ASSERT_TRUE(ask_to_close(display, window));
    type(window, "n");  // No: the last change is dropped
    EXPECT_EQ(quill_status(), 0) << output();
    EXPECT_EQ(read_file(dir_.file("ask.txt")), "ordsmore\n");
}

// Closing a window whose text is saved ends the program at once.
TEST_P(DesktopWindow, ClosingTheWindowWithNothingUnsavedEndsTheProgram) {
    write_file(dir_.file("done.txt"), "done\n");
    std::string window = start({"done.txt"}, "done.txt");
    ASSERT_FALSE(window.empty()) << output();
    std::string display = display_.substr(display_.find('=') + 1);
    ASSERT_TRUE(ask_to_close(display, window)) << "Xlib is needed to close the window";
    EXPECT_EQ(quill_status(), 0) << output();
    EXPECT_EQ(read_file(dir_.file("done.txt")), "done\n");
}

// :set lines= and columns= size the pixel desktop's window to the grid they ask for; L then
// finds the last of the fewer lines shown.
TEST_P(DesktopWindow, SettingLinesAndColumnsSizesTheWindow) {
    if (!GetParam()) {
        GTEST_SKIP() << "a window of cells keeps its grid to the window's size";
    }
    std::string text;
    for (int i = 1; i <= 50; i++) {
        text += std::to_string(i) + "\n";
    }
    write_file(dir_.file("sized.txt"), text);
    std::string window = start({"sized.txt"}, "sized.txt");
    ASSERT_FALSE(window.empty()) << output();
    std::string before = xdotool({"getwindowgeometry", window});
    type(window, ":set lines=10 columns=40");
    key(window, "Return");
    std::string after = before;
    for (int waited = 0; waited < SESSION_SECONDS * 10 && after == before; waited++) {
        sleep_ms(100);
        after = xdotool({"getwindowgeometry", window});
    }
    EXPECT_NE(after, before) << "the window kept its size";
    type(window, "Lyy1GP:wq");
    key(window, "Return");
    EXPECT_EQ(quill_status(), 0) << output();
    std::string saved = read_file(dir_.file("sized.txt"));
    EXPECT_EQ(saved.substr(0, saved.find('\n')), "9");  // nine rows of text, the tenth for messages
}

INSTANTIATE_TEST_SUITE_P(Desktop, DesktopWindow, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "Pixels" : "Cells");
                         });

TEST(DesktopWindowChoice, WithoutADesktopItSaysSoAndTheScriptStillRuns) {
    TempDir work;
    mkdir(work.file("home").c_str(), 0700);
    mkdir(work.file("tmp").c_str(), 0700);
    BatchResult result = run_batch(work.path(), {"--ui=gui", "made.txt"}, "c\nhello\n.\nwq\n",
                                   {"DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("No desktop here"), std::string::npos) << result.err;
    EXPECT_EQ(read_file(work.file("made.txt")), "hello\n");
}

}  // namespace
}  // namespace quill::test
