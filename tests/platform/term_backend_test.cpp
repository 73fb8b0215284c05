/*
 * Drives a terminal backend from the far end of a pseudo-terminal and checks the bytes it writes,
 * the events it reports and the settings it leaves behind. The fixture keeps both ends: the
 * backend reads and writes the slave, while the tests type into the master and collect output from
 * it. Drawing calls change a surface, and present sends the result, so a test draws, presents and
 * then reads. Collecting output also consumes it, which is why several tests read once and drop
 * the result before the step they measure. A test calls start first, because set-up prepares the
 * terminal and the environment but makes no backend.
 */
#include "platform/term_backend.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/tty.h"
#include "support/test_terminal.h"

namespace quill {
namespace {

// Whether the bytes turn reverse video on ("\033[7m", or with other attributes "\033[0;7m").
std::size_t reverse_at(const std::string &bytes, std::size_t before = std::string::npos) {
    // A search backwards finds the last match that starts at or before the given position. A
    // result from the combined form points at its semicolon, not at the escape byte.
    std::size_t plain = bytes.rfind("\033[7m", before);
    std::size_t combined = bytes.rfind(";7m", before);
    if (plain == std::string::npos) {
        // The two misses are sorted out before std::max, since npos is the largest value and would
        // win over a real position.
        return combined;
    }
    return combined == std::string::npos ? plain : std::max(plain, combined);
}

// The backend on a pseudo-terminal that stands in for standard input and output.
class TermBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        struct winsize size {};
        size.ws_row = 24;
        size.ws_col = 80;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0)
            << "no pseudo-terminal: " << std::strerror(errno);
        // Saved before a backend exists, so that later comparisons are against the untouched
        // settings.
        ASSERT_EQ(tcgetattr(slave, &original), 0);
        // The terminal type, colour support and character set are fixed here so that the expected
        // bytes don't depend on the shell that runs the tests.
        setenv("TERM", "xterm-256color", 1);
        unsetenv("COLORTERM");
        setenv("LC_ALL", "C.UTF-8", 1);
    }
    void TearDown() override {
        // The backend goes first: its destructor still writes to the slave and restores its
        // settings, so the descriptors must be open.
        backend.reset();
        close(master);
        close(slave);
        unsetenv("LC_ALL");
    }

    void start(const char *type = "xterm-256color") {
        setenv("TERM", type, 1);
        backend = make_term_backend(slave, slave);
        ASSERT_NE(backend, nullptr);
    }

    // What the terminal received since the last call.
    std::string output() {
        std::string got;
        char buffer[4096];
        struct pollfd wait_for {
            master, POLLIN, 0
        };
        // Reads until the terminal has been quiet for 30 ms. An empty string therefore means that
        // nothing arrived in that time, which is how tests show that nothing was drawn.
        while (poll(&wait_for, 1, 30) > 0) {
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

    void type(const std::string &bytes) {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // The next event within a second.
    BackendEvent next_event() {
        BackendEvent event;
        // EXPECT is used because ASSERT can't stand in a function that returns a value; after a
        // timeout the caller goes on with whatever the event holds.
        EXPECT_TRUE(backend->wait_event(event, 1000));
        return event;
    }

    bool same_settings_as_before() {
        struct termios now {};
        tcgetattr(slave, &now);
        // Compares the local, input and output flags; the control flags and control characters are
        // not looked at.
        return now.c_lflag == original.c_lflag && now.c_iflag == original.c_iflag &&
               now.c_oflag == original.c_oflag;
    }

    // A clip larger than the 80 by 24 and 100 by 30 terminals used here, so it cuts nothing off.
    static constexpr BackendRect everything{0, 0, 1000, 1000};
    static constexpr BackendColour black{0, 0, 0};
    static constexpr BackendColour white{255, 255, 255};

    int master = -1, slave = -1;
    struct termios original {};
    std::unique_ptr<DesktopBackend> backend;
};

TEST_F(TermBackendTest, TakesTheTerminalAndGivesItBackAsItWas) {
    start();
    DesktopMetrics metrics = backend->metrics();
    EXPECT_EQ(metrics.width, 80);
    EXPECT_EQ(metrics.height, 24);
    EXPECT_TRUE(metrics.character_cells);
    EXPECT_TRUE(metrics.frames_fill_desktop);
    backend->present();
    std::string entered = output();
    // The modes are the alternate screen, bracketed paste, mouse reports while a button is held,
    // and the extended mouse format. The message skips the escape byte with mode + 1 so that a
    // failure prints readably.
    for (const char *mode : {"\033[?1049h", "\033[?2004h", "\033[?1002h", "\033[?1006h"}) {
        EXPECT_NE(entered.find(mode), std::string::npos) << "not turned on: " << mode + 1;
    }
    EXPECT_FALSE(same_settings_as_before());

    // Destroying the backend gives the terminal back. The fixture still holds the slave open, so
    // the farewell bytes can be read from the master.
    backend.reset();
    std::string left = output();
    for (const char *mode :
         {"\033[?1049l", "\033[?2004l", "\033[?1002l", "\033[?1006l", "\033[23;0t"}) {
        EXPECT_NE(left.find(mode), std::string::npos) << "not turned off: " << mode + 1;
    }
    EXPECT_TRUE(same_settings_as_before());
}

TEST_F(TermBackendTest, DrawsOncePerPresentAndOnlyWhatChanged) {
    start();
    backend->present();
    output();
    backend->fill_rect({0, 0, 80, 24}, white, everything);
    backend->draw_text(2, 3, "hello", {}, black, white, true, everything);
    backend->draw_text(2, 4, "caf\xe9 \x80 \x01", {}, black, white, true, everything);
    // Two columns remain from column 78 of 80, so "cu" fits. The clip on the next line ends before
    // column 3, which leaves "cli".
    backend->draw_text(78, 5, "cut off", {}, black, white, true, everything);
    backend->draw_text(0, 6, "clipped", {}, black, white, true, {0, 0, 3, 24});
    EXPECT_EQ(output(), "") << "nothing is shown before present";
    backend->present();
    std::string full = output();
    EXPECT_NE(full.find("hello"), std::string::npos);
    EXPECT_NE(full.find("caf\xc3\xa9 \xe2\x82\xac ?"), std::string::npos)
        << "code page 1252 shown as Unicode";
    EXPECT_NE(full.find("cu"), std::string::npos);
    EXPECT_EQ(full.find("cut"), std::string::npos);
    EXPECT_NE(full.find("cli"), std::string::npos);
    EXPECT_EQ(full.find("clip"), std::string::npos);

    backend->present();
    std::string again = output();
    EXPECT_LT(again.size(), 16u) << "an unchanged surface costs (almost) nothing: "
                                 << testing::PrintToString(again);
    backend->draw_text(2, 3, "j", {}, black, white, true, everything);
    backend->present();
    std::string one = output();
    EXPECT_NE(one.find('j'), std::string::npos);
    // Room for a cursor move, colours and one letter, but not for a repainted row of 80 cells.
    EXPECT_LT(one.size(), 48u) << testing::PrintToString(one);
}

TEST_F(TermBackendTest, WhileTypedKeysWaitTheSurfaceIsDrawnOnceTheyAreTaken) {
    start();
    backend->fill_rect({0, 0, 80, 24}, white, everything);
    backend->present();
    output();
    type("ab");
    struct pollfd arrived {
        slave, POLLIN, 0
    };
    // Waits until the keys can be read from the slave, without taking them. Without this the
    // present below could run before they arrive and draw at once.
    ASSERT_EQ(poll(&arrived, 1, 5000), 1) << "the keys did not reach the terminal";
    backend->draw_text(0, 0, "first", {}, black, white, true, everything);
    backend->present();
    backend->draw_text(0, 0, "second", {}, black, white, true, everything);
    backend->present();
    EXPECT_EQ(output(), "") << "drawn while keys were waiting";
    EXPECT_EQ(next_event().character, 'a');
    EXPECT_EQ(next_event().character, 'b');
    BackendEvent none;
    // The burst is over once a wait finds no key; by then the held-back surface must have been
    // sent, in its final state.
    EXPECT_FALSE(backend->wait_event(none, 0));
    std::string drawn = output();
    EXPECT_NE(drawn.find("second"), std::string::npos) << testing::PrintToString(drawn);
    EXPECT_EQ(drawn.find("first"), std::string::npos) << "only the end of the burst is drawn";
}

TEST_F(TermBackendTest, TheTerminalsCursorIsTheBlockAndOtherInvertedCellsSwapTheirColours) {
    start();
    backend->fill_rect({0, 0, 80, 24}, white, everything);
    backend->draw_text(0, 2, "text", {}, black, white, true, everything);
    backend->present();
    test::TestTerminal terminal(24, 80);
    // The model terminal needs all output from the beginning, as its cursor position follows from
    // everything it was fed.
    terminal.feed(output());
    // The last cell inverted is the block: the terminal's cursor shows it, on a letter or a
    // blank. Another inverted cell swaps its colours.
    const std::string swapped = "\033[38;5;231m\033[48;5;16m";  // white on black
    // Column 5 is a blank after "text" and column 2 is its "x". The "e" in column 1 is inverted
    // first each time, so that the block is the last one.
    for (int block : {5, 2}) {
        SCOPED_TRACE(block);
        backend->xor_rect({1, 2, 2, 3}, {255, 0, 255}, everything);
        backend->xor_rect({block, 2, block + 1, 3}, {255, 0, 255}, everything);
        backend->present();
        std::string shown = output();
        terminal.feed(shown);
        EXPECT_NE(shown.find(swapped + "e"), std::string::npos) << testing::PrintToString(shown);
        // Searches again from one byte past the first match; a second match would mean that the
        // block was swapped as well as covered by the cursor.
        EXPECT_EQ(shown.find(swapped, shown.find(swapped) + 1), std::string::npos)
            << "one cell swapped: " << testing::PrintToString(shown);
        EXPECT_NE(shown.find("\033[?25h"), std::string::npos) << "the terminal's cursor shown";
        EXPECT_EQ(terminal.cursor_row(), 2);
        EXPECT_EQ(terminal.cursor_column(), block);
        backend->xor_rect({1, 2, 2, 3}, {255, 0, 255}, everything);
        backend->xor_rect({block, 2, block + 1, 3}, {255, 0, 255}, everything);
        backend->present();
        std::string after = output();
        terminal.feed(after);
        EXPECT_NE(after.find("e"), std::string::npos) << "a second XOR takes it away";
        EXPECT_NE(after.find("\033[?25l"), std::string::npos) << "no block: the cursor is hidden";
    }
}

TEST_F(TermBackendTest, KeysCharactersMouseAndPasteArriveAsEvents) {
    start();
    struct Case {
        std::string bytes;
        BackendEvent::Kind kind;
        BackendKey key;
        unsigned character;
        int modifiers;
    };
    using K = BackendEvent::Kind;
    // In the sequences with a modifier, the number is one more than the modifier bits: 5 gives 4
    // for Ctrl, and 2 gives 1 for Shift. Octal 177 is the delete byte, and octal 032 is 26, the
    // place of z in the alphabet.
    const Case cases[] = {
        {"x", K::Char, BackendKey::Character, 'x', 0},
        {"\xc3\xa9", K::Char, BackendKey::Character, 0xE9, 0},
        {"\033OA", K::Key, BackendKey::Up, 0, 0},  // keypad mode: the description's string
        {"\033[1;5C", K::Key, BackendKey::Right, 0, MOD_CTRL},
        {"\033[15;2~", K::Key, BackendKey::F5, 0, MOD_SHIFT},
        {"\033f", K::Key, BackendKey::Character, 'f', MOD_ALT},
        {"\r", K::Key, BackendKey::Enter, 0, 0},
        {"\177", K::Key, BackendKey::Backspace, 0, 0},
        {"\032", K::Key, BackendKey::Character, 'z', MOD_CTRL},
        {"\033", K::Key, BackendKey::Escape, 0, 0},  // after the wait
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        // Each case is read before the next is typed. A lone escape followed at once by other
        // bytes would be taken as the start of a sequence.
        type(c.bytes);
        BackendEvent event = next_event();
        EXPECT_EQ(event.kind, c.kind);
        EXPECT_EQ(event.key, c.key);
        if (c.character != 0) {
            EXPECT_EQ(event.character, c.character);
        }
        EXPECT_EQ(event.modifiers, c.modifiers);
    }

    // Each report holds button, column and row, counted from 1, so 3;2 becomes x 2, y 1. Adding 32
    // marks movement, 65 is the wheel turned down, and a final small m is a release. All four
    // arrive in one write and must be split.
    type("\033[<0;3;2M\033[<32;4;2M\033[<0;4;2m\033[<65;1;1M");
    // Declarators are evaluated from left to right, so the events are taken in the order they were
    // typed.
    BackendEvent down = next_event(), move = next_event(), up = next_event(), wheel = next_event();
    EXPECT_EQ(down.kind, K::MouseDown);
    EXPECT_EQ(down.button, 1);
    EXPECT_EQ(down.x, 2);
    EXPECT_EQ(down.y, 1);
    EXPECT_EQ(move.kind, K::MouseMove);
    EXPECT_EQ(move.x, 3);
    EXPECT_EQ(up.kind, K::MouseUp);
    EXPECT_EQ(wheel.kind, K::Wheel);
    EXPECT_EQ(wheel.wheel_steps, -1);

    // Text between the paste marks comes as one event and not as keys, with each carriage return
    // turned into a newline.
    type("\033[200~dd\r:q!\r\033[201~");
    BackendEvent paste = next_event();
    EXPECT_EQ(paste.kind, K::Paste);
    EXPECT_EQ(paste.text, "dd\n:q!\n");

    BackendEvent none;
    EXPECT_FALSE(backend->wait_event(none, 0));
    EXPECT_FALSE(backend->input_ended());
}

TEST_F(TermBackendTest, AResizeOfTheTerminalIsTheDesktopsResize) {
    start();
    struct winsize size {};
    size.ws_row = 30;
    size.ws_col = 100;
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
    // Changing the size on the master need not signal this process, as the pseudo-terminal may not
    // be its controlling one. The signal is raised by hand, after the new size can be read.
    raise(SIGWINCH);
    BackendEvent event = next_event();
    EXPECT_EQ(event.kind, BackendEvent::Kind::Resize);
    EXPECT_EQ(event.width, 100);
    EXPECT_EQ(event.height, 30);
    EXPECT_EQ(backend->metrics().width, 100);
    EXPECT_EQ(backend->metrics().height, 30);
    // Row 29 and columns 95 to 98 exist only in the new size, so the surface must have grown too.
    backend->draw_text(95, 29, "edge", {}, black, white, true, everything);
    backend->present();
    EXPECT_NE(output().find("edge"), std::string::npos);
}

TEST_F(TermBackendTest, SuspendGivesTheTerminalBackAndResumeRepaintsAll) {
    start();
    backend->fill_rect({0, 0, 80, 24}, white, everything);
    backend->draw_text(0, 0, "kept on screen", {}, black, white, true, everything);
    backend->present();
    output();
    backend->suspend();
    std::string left = output();
    EXPECT_NE(left.find("\033[?1049l"), std::string::npos);
    EXPECT_NE(left.find("\033[?1006l"), std::string::npos);
    EXPECT_TRUE(same_settings_as_before());
    backend->present();  // nothing is drawn while suspended
    EXPECT_EQ(output(), "");

    backend->resume();
    // Nothing was drawn since the suspend, so the old text can come back only if the whole surface
    // is sent again.
    backend->present();
    std::string back = output();
    EXPECT_NE(back.find("\033[?1049h"), std::string::npos);
    EXPECT_NE(back.find("kept on screen"), std::string::npos) << "a full repaint";
    EXPECT_FALSE(same_settings_as_before());
}

TEST_F(TermBackendTest, TitlesAreSetWithoutControlCharactersAndGivenBack) {
    start();
    backend->present();
    output();
    // A title goes with the next present; of two set before it, only the last.
    backend->set_title("first");
    // The escape and bell bytes are dropped and the rest stays, since either could end the title
    // sequence early. The byte e9 goes out as its two UTF-8 bytes.
    backend->set_title("notes \xe9\033]2;evil\a.txt");
    backend->present();
    EXPECT_EQ(output(), "\033]2;notes \xc3\xa9]2;evil.txt\a");
    backend->set_title("notes \xe9\033]2;evil\a.txt");
    backend->present();
    EXPECT_EQ(output(), "") << "the same title is not sent again";
    backend.reset();
    // The title is emptied and then the saved one is taken back from the terminal's title stack.
    EXPECT_NE(output().find("\033]2;\a\033[23;0t"), std::string::npos);
}

TEST_F(TermBackendTest, WithoutColoursHighlightsAreReversed) {
    start("vt100");
    backend->fill_rect({0, 0, 80, 24}, white, everything);
    backend->draw_text(0, 0, "plain", {}, black, white, true, everything);
    backend->draw_text(0, 1, "marked", {}, black, {0, 220, 200}, true, everything);
    backend->present();
    std::string shown = output();
    std::size_t marked = shown.find("marked");
    ASSERT_NE(marked, std::string::npos);
    EXPECT_NE(reverse_at(shown, marked), std::string::npos) << testing::PrintToString(shown);
    // Looks back from "plain" to the start of the output, so it relies on row 0 being sent before
    // the highlighted row 1.
    EXPECT_EQ(reverse_at(shown, shown.find("plain")), std::string::npos)
        << "plain text is not reversed";
}

TEST_F(TermBackendTest, TheEndOfInputIsSeen) {
    start();
    close(master);
    // Closing the master hangs up the slave. A harmless descriptor takes its place so that
    // TearDown has a valid one to close.
    master = open("/dev/null", O_RDONLY);
    BackendEvent event;
    EXPECT_FALSE(backend->wait_event(event, 500));
    // A wait that times out returns false as well; this flag tells the end of input from mere
    // silence.
    EXPECT_TRUE(backend->input_ended());
}

}  // namespace
}  // namespace quill
