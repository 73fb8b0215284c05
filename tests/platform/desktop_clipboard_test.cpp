/*
 * Checks how clipboard text travels between the editor and the desktop: a tool is chosen from the
 * environment, run as a helper process and fed text with converted line ends, or a terminal
 * sequence is sent instead. The fixture puts shell scripts at the head of PATH that log their
 * arguments and input to files, and the tests judge the traffic from those files. Scripts and
 * display variables must be in place before clipboard_connect() or find_clipboard_tool() looks for
 * them. Text put on the clipboard is also kept in the process, which is what a paste falls back
 * on.
 */
#include "platform/desktop_clipboard.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/clipboard_support.h"
#include "platform/helper_program.h"

namespace quill {
namespace {

// An environment variable set (or unset, for a null value) for one test.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value) : name_(name) {
        const char *old = std::getenv(name);
        had_ = old != nullptr;
        // Copied into a string, because a later setenv or unsetenv may invalidate the pointer
        // getenv gave.
        old_ = had_ ? old : "";
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // had_ tells a variable that was set but empty from one that was not set, so each is put
        // back as it was.
        if (had_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Not copied: the name must outlive the object, as the string literals used here do.
    const char *name_;
    bool had_;
    std::string old_;
};

// Fake clipboard tools in a folder of their own that heads PATH. Each records its arguments in
// "<name>.args" and what it was given in "<name>.in", and prints the file "desktop" when asked
// for the clipboard.
class DesktopClipboardTest : public ClipboardTest {
protected:
    void SetUp() override {
        ClipboardTest::SetUp();
        tools = dir.file("bin");
        mkdir(tools.c_str(), 0700);
        // The system folders stay on PATH because the scripts themselves call cat and sleep.
        path.emplace("PATH", (tools + ":/usr/bin:/bin").c_str());
    }
    void TearDown() override {
        path.reset();
        ClipboardTest::TearDown();
    }

    // Writes one script. body runs after the arguments are logged and before any text is read or
    // printed, so "exit 1" or "sleep 10" gives a tool that fails or hangs but still leaves a trace
    // of the call. Arguments are appended, one line a call, while the input file is overwritten
    // and holds the last copy.
    void fake_tool(const std::string &name, const std::string &body = "") {
        std::string script = "#!/bin/sh\n"
                             "printf '%s\\n' \"$*\" >> '" +
                             dir.file(name + ".args") + "'\n" + body +
                             "case \"$*\" in\n"
                             "  *-in*|*--input*|*text/plain*) cat > '" +
                             dir.file(name + ".in") +
                             "' ;;\n"
                             "  *) cat '" +
                             dir.file("desktop") +
                             "' 2>/dev/null ;;\n"
                             "esac\n";
        test::write_file(tools + "/" + name, script);
        chmod((tools + "/" + name).c_str(), 0700);
    }
    std::string recorded(const std::string &file) {
        return access(dir.file(file).c_str(), F_OK) == 0 ? test::read_file(dir.file(file))
                                                         : "<none>";
    }

    std::string tools;
    // Optional so that PATH can be changed after the base SetUp, when the folder is known, and put
    // back before the base TearDown.
    std::optional<ScopedEnv> path;
};

TEST_F(DesktopClipboardTest, TheToolFollowsTheDesktop) {
    struct Case {
        const char *what;
        const char *wayland;
        const char *display;
        std::vector<std::string> programs;
        std::string copy;   // the copying tool's argv, "" when none is chosen
        std::string paste;  // the pasting tool's program name
    };
    // A null display variable is unset and "" is set but empty; the "no display" row shows that
    // empty values choose no tool even with programs installed. A Wayland desktop needs both
    // wl-copy and wl-paste: with one missing, the X11 tools are tried.
    const Case cases[] = {
        {"wayland",
         "wayland-0",
         ":0",
         {"wl-copy", "wl-paste", "xclip"},
         "wl-copy --type text/plain;charset=utf-8",
         "wl-paste"},
        {"wayland without wl-paste falls to X11",
         "wayland-0",
         ":0",
         {"wl-copy", "xclip"},
         "xclip -selection clipboard -t UTF8_STRING -in",
         "xclip"},
        {"X11 with xclip",
         nullptr,
         ":0",
         {"xclip", "xsel"},
         "xclip -selection clipboard -t UTF8_STRING -in",
         "xclip"},
        {"X11 with xsel", nullptr, ":0", {"xsel"}, "xsel --clipboard --input", "xsel"},
        {"no display", "", "", {"wl-copy", "wl-paste", "xclip"}, "", ""},
        {"a display but no tool", nullptr, ":0", {}, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one folder, so the scripts of the case before are removed first.
        for (const char *name : {"wl-copy", "wl-paste", "xclip", "xsel"}) {
            unlink((tools + "/" + name).c_str());
        }
        for (const std::string &name : c.programs) {
            fake_tool(name);
        }
        // Both variables are put back at the end of each round, also when continue leaves it
        // early.
        ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        ScopedEnv display("DISPLAY", c.display);
        ClipboardTool tool;
        bool found = find_clipboard_tool(&tool);
        EXPECT_EQ(found, !c.copy.empty());
        if (!found) {
            continue;
        }
        std::string argv;
        for (const std::string &arg : tool.copy_args) {
            argv += (argv.empty() ? "" : " ") + arg;
        }
        EXPECT_EQ(argv, c.copy);
        // The full path shows that the script in the test's folder was found.
        EXPECT_EQ(tool.copy_path, tools + "/" + tool.copy_args[0]);
        EXPECT_EQ(tool.paste_path, tools + "/" + c.paste);
    }
}

TEST_F(DesktopClipboardTest, TextGoesOutWithNewlinesAndComesBackWithCarriageReturns) {
    fake_tool("xclip");
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnv display("DISPLAY", ":0");
    clipboard_connect();

    ASSERT_TRUE(put_text("one\r\ntwo\r\n"));
    EXPECT_EQ(recorded("xclip.in"), "one\ntwo\n");
    // Opening the clipboard asks the desktop first; then the text goes out.
    EXPECT_EQ(recorded("xclip.args"), "-selection clipboard -t UTF8_STRING -out\n"
                                      "-selection clipboard -t UTF8_STRING -in\n");

    // Our own text read back from the desktop keeps the in-process copy as it is.
    test::write_file(dir.file("desktop"), "one\ntwo\n");
    EXPECT_EQ(clipboard_text(), "one\r\ntwo\r\n");

    // Another program's text replaces it, with carriage returns added (none doubled).
    test::write_file(dir.file("desktop"), "from\nelse\r\nwhere");
    EXPECT_EQ(clipboard_text(), "from\r\nelse\r\nwhere");
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));

    // An empty desktop clipboard or a failing tool leaves the in-process copy.
    test::write_file(dir.file("desktop"), "");
    EXPECT_EQ(clipboard_text(), "from\r\nelse\r\nwhere");
    // The new script stops before its cat, so "unseen" is not printed and the earlier text is
    // pasted.
    fake_tool("xclip", "exit 1\n");
    test::write_file(dir.file("desktop"), "unseen");
    EXPECT_EQ(clipboard_text(), "from\r\nelse\r\nwhere");
}

// The desktop's clipboard is asked for UTF-8 and given the UTF-8 bytes as they are.
TEST_F(DesktopClipboardTest, TextGoesBothWaysAsUtf8) {
    fake_tool("xclip");
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnv display("DISPLAY", ":0");
    clipboard_connect();
    ASSERT_TRUE(put_text("caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xe2\x86\x92\r\n"));
    EXPECT_EQ(recorded("xclip.in"), "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xe2\x86\x92\n");
    test::write_file(dir.file("desktop"), "na\xc3\xafve \xf0\x9f\x98\x80");
    EXPECT_EQ(clipboard_text(), "na\xc3\xafve \xf0\x9f\x98\x80");
    // The two bytes C3 A9 become three base64 digits, "w6k", and one "=" of padding.
    EXPECT_EQ(osc52_sequence("\xc3\xa9"), "\033]52;c;w6k=\a") << "OSC 52 carries the UTF-8 bytes";
}

TEST_F(DesktopClipboardTest, AHangingToolBlocksOnlyForAMomentAndIsNotAskedAgain) {
    fake_tool("xclip", "sleep 10\n");
    ClipboardTool tool;
    ScopedEnv display("DISPLAY", ":0");
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    ASSERT_TRUE(find_clipboard_tool(&tool));
    // Built by hand to give the tool a limit of 200 instead of going through clipboard_connect().
    set_clipboard_backend(make_tool_clipboard(tool, 200));

    auto started = std::chrono::steady_clock::now();
    // Opening the clipboard asks the tool for text first, and that call hangs until the limit. The
    // text is still put on the in-process clipboard, and no "-in" call follows.
    ASSERT_TRUE(put_text("kept\r\n"));
    EXPECT_EQ(clipboard_text(), "kept\r\n");
    EXPECT_EQ(clipboard_text(), "kept\r\n");
    auto took = std::chrono::steady_clock::now() - started;
    // Well below the script's 10 seconds, so waiting for even one call to finish would fail here.
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_EQ(recorded("xclip.args"),
              "-selection clipboard -t UTF8_STRING -out\n");  // given up after one try
}

TEST(HelperProgram, RunsWithoutAShellAndReportsHowItEnded) {
    std::string out;
    // Arguments reach the program as they are: no shell expands or splits them.
    ASSERT_EQ(run_helper("/bin/echo", {"echo", "$HOME", "a;b", "*"}, "", &out, 2000),
              HelperResult::ok);
    EXPECT_EQ(out, "$HOME a;b *\n");

    out.clear();
    // cat writes back while it is still being fed, so input and output must be moved in turns:
    // sending everything before reading would leave both sides blocked on full pipes.
    std::string big(300000, 'x');  // more than a pipe holds, both ways
    ASSERT_EQ(run_helper("/bin/cat", {"cat"}, big, &out, 5000), HelperResult::ok);
    EXPECT_EQ(out.size(), big.size());

    EXPECT_EQ(run_helper("/bin/false", {"false"}, "", nullptr, 2000), HelperResult::failed);
    // A program that cannot be started gives the same result as one that exits with an error.
    EXPECT_EQ(run_helper("/nonexistent/tool", {"tool"}, "", nullptr, 2000), HelperResult::failed);
    // A program that stops reading early brings no SIGPIPE to the editor.
    EXPECT_EQ(run_helper("/bin/true", {"true"}, big, nullptr, 2000), HelperResult::ok);
    EXPECT_EQ(run_helper("/bin/sleep", {"sleep", "10"}, "", &out, 100), HelperResult::timed_out);

    EXPECT_EQ(find_on_path("sh").empty(), false);
    EXPECT_EQ(find_on_path("no-such-program-here"), "");
    // A name that is already a path gives "", although /bin/sh exists.
    EXPECT_EQ(find_on_path("/bin/sh"), "");
}

TEST(ClipboardText, LineEndsAndTheTerminalSequence) {
    // Just the carriage return directly before a newline is dropped: a lone one stays, and
    // "\r\r\n" keeps its first.
    const std::pair<std::string, std::string> line_ends[] = {
        {"", ""}, {"a\r\nb\r\n", "a\nb\n"}, {"lone\rcr", "lone\rcr"}, {"\r\r\n", "\r\n"}};
    for (const auto &[inside, outside] : line_ends) {
        SCOPED_TRACE(inside);
        EXPECT_EQ(crlf_to_lf(inside), outside);
    }
    // The last newline follows another newline, so it gets a carriage return of its own, while the
    // "\r\n" before it is not doubled.
    EXPECT_EQ(lf_to_crlf("a\nb\r\n\n"), "a\r\nb\r\n\r\n");

    // The lengths cover each padding case: one byte ends in "==", two in "=", three in none. The
    // bytes FF FE check that values above 7F are encoded unsigned and that "/" is used as a digit.
    const std::pair<std::string, std::string> sequences[] = {
        {"", "\033]52;c;\a"},         {"f", "\033]52;c;Zg==\a"},
        {"fo", "\033]52;c;Zm8=\a"},   {"foo", "\033]52;c;Zm9v\a"},
        {"a\nb", "\033]52;c;YQpi\a"}, {"\xff\xfe", "\033]52;c;//4=\a"}};
    for (const auto &[text, sequence] : sequences) {
        SCOPED_TRACE(text);
        EXPECT_EQ(osc52_sequence(text), sequence);
    }
}

TEST_F(ClipboardTest, WithoutAToolTheTerminalGetsTheTextAndPastingStaysInside) {
    // The pipe takes the terminal's place; what is sent is short enough to wait in it until it is
    // read below.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    set_clipboard_backend(make_osc52_clipboard(ends[1]));
    ASSERT_TRUE(put_text("a\r\nb"));
    // put_text still succeeds, because the in-process clipboard takes the text though no sequence
    // is sent.
    ASSERT_TRUE(put_text(std::string(OSC52_TEXT_MAX + 1, 'x')));  // too big to send
    ASSERT_TRUE(put_text("c"));
    // With the writing end open, the read loop would not see the end of the data and would block.
    close(ends[1]);
    std::string sent;
    char chunk[256];
    for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;) {
        sent.append(chunk, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    // Two sequences for three copies: "a\nb" with its carriage return gone, then "c".
    EXPECT_EQ(sent, "\033]52;c;YQpi\a\033]52;c;Yw==\a");
    EXPECT_EQ(clipboard_text(), "c");
    // The backend holds a descriptor that is closed by now, so it is removed before another test
    // copies text.
    set_clipboard_backend(nullptr);
}

}  // namespace
}  // namespace quill
