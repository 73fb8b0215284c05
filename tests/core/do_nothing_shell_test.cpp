// The core under its do-nothing shell, as it runs without the windows: the environment read
// directly, boxes and failures on the message line, the option defaults kept, and no keys
// behind a screen image that no window shows.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "ex/opts.h"
#include "ex/optvar.h"
#include "ex/shell.h"
#include "support/fixture.h"
#include "term/curses.h"
#include "term/pcwin.h"
#include "term/tio.h"

namespace quill::test {
namespace {

class DoNothingShellTest : public EditorTest {
protected:
    void TearDown() override {
        unsetenv("QUILL_SHELL_TEST");
        EditorTest::TearDown();
    }
};

TEST_F(DoNothingShellTest, TheEnvironmentIsReadDirectlyAndCutToItsRoom) {
    struct Case {
        const char *name;
        const char *value;     // set before the call; null: unset
        const char *expected;  // null: no value
        bool cut;
    };
    const std::string longest(WIN_GETENV_SIZE - 1, 'v');
    const std::string too_long(WIN_GETENV_SIZE + 40, 'w');
    const Case cases[] = {
        {"QUILL_SHELL_TEST", "/home/someone", "/home/someone", false},
        {"QUILL_SHELL_TEST", nullptr, nullptr, false},
        {"QUILL_SHELL_TEST", longest.c_str(), longest.c_str(), false},
        {"QUILL_SHELL_TEST", too_long.c_str(), longest.c_str(), true},
        {"LINES", "50", nullptr, false},  // the screen size never comes from the environment
        {"COLUMNS", "132", nullptr, false},
    };
    for (const Case &c : cases) {
        std::string saved = std::getenv(c.name) != nullptr ? std::getenv(c.name) : "";
        bool had = std::getenv(c.name) != nullptr;
        if (c.value != nullptr) {
            setenv(c.name, c.value, 1);
        } else {
            unsetenv(c.name);
        }
        bool cut = !c.cut;
        const char *got = editor_shell().getenv(c.name, &cut);
        if (c.expected == nullptr) {
            EXPECT_EQ(got, nullptr) << c.name;
        } else {
            ASSERT_NE(got, nullptr) << c.name;
            EXPECT_EQ(std::string(got).size(), std::string(c.expected).size()) << c.name;
            EXPECT_EQ(std::string(got), std::string(c.value).substr(0, WIN_GETENV_SIZE - 1));
        }
        EXPECT_EQ(cut, c.cut) << c.name;
        if (had) {
            setenv(c.name, saved.c_str(), 1);
        } else {
            unsetenv(c.name);
        }
    }
}

TEST_F(DoNothingShellTest, BoxesAndFailuresGoToTheMessageLine) {
    msg_history_clear();
    editor_shell().message_box("] missing");
    editor_shell().show_failure("Cannot go on");
    EXPECT_EQ(msg_history(), (std::vector<std::string>{"] missing", "Cannot go on"}));
}

TEST_F(DoNothingShellTest, StartUpKeepsTheOptionDefaults) {
    std::snprintf(termtype, sizeof termtype, "xterm");
    LINES = 24;
    COLS = 80;
    initopts();
    EXPECT_EQ(o_controlz[0], 1) << "no program settings replace the default";
}

TEST_F(DoNothingShellTest, AnImageWithNoWindowHasTheStartSizeAndNoKeys) {
    init_pcwin();
    EXPECT_EQ(v_cols(), 80);
    EXPECT_EQ(v_rows(), 24);
    char key[2];
    EXPECT_EQ(ttyread(key, sizeof key, 0), 0) << "the end of input";
    EXPECT_EQ(ttyread_ready(key, sizeof key), 0);
}

}  // namespace
}  // namespace quill::test
