// The incremental redraw against a full one: after each series of commands the text rows must
// already show what ^L (which draws every row afresh) shows, on an xterm through the plain path.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/session.h"
#include "support/fixture.h"
#include "support/test_terminal.h"

namespace quill::test {
namespace {

constexpr int ROWS = 24, COLUMNS = 80;

// The text rows (the bottom row holds messages and is left out).
std::string text_rows(const TestTerminal &terminal) {
    std::string rows;
    for (int r = 0; r < terminal.rows() - 1; r++) {
        rows += terminal.text(r) + "\n";
    }
    return rows;
}

struct Series {
    const char *name;
    const char *keys;
};

class RedrawConsistency : public ::testing::TestWithParam<Series> {};

TEST_P(RedrawConsistency, TheScreenNeedsNoFullRedraw) {
    if (quill_binary().empty()) {
        GTEST_SKIP() << "QUILL_BINARY is not set: run the suite through ctest";
    }
    TempDir work;
    std::filesystem::create_directory(work.file("home"));
    std::filesystem::create_directory(work.file("tmp"));
    std::string text;
    for (int i = 1; i <= 60; i++) {
        text += (i % 7 == 0 ? "\tindented " : "line ") + std::to_string(i) +
                (i % 5 == 0 ? " with a few more words on it" : "") + "\n";
    }
    write_file(work.file("file"), text);
    PtySession session;
    ASSERT_TRUE(session.start(work.path(), {"file"}, {}, ROWS, COLUMNS));
    ASSERT_TRUE(session.wait_for_output());
    ASSERT_TRUE(session.wait_quiet(300));
    TestTerminal terminal(ROWS, COLUMNS);
    std::size_t fed = 0;
    auto catch_up = [&] {
        session.wait_quiet(300);
        terminal.feed(session.output().substr(fed));
        fed = session.output().size();
    };
    const Series &series = GetParam();
    for (const char *key = series.keys; *key != '\0'; key++) {
        session.send(std::string(1, *key));
    }
    catch_up();
    std::string incremental = text_rows(terminal);
    session.send("\014");
    catch_up();
    EXPECT_EQ(incremental, text_rows(terminal)) << "after " << series.keys;
    // The Escape may beep, which drops keys typed ahead: the command follows once it is read
    // and the key reader's wait for the rest of a key sequence has run out.
    session.send("\033");
    session.wait_quiet(300);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    session.wait_quiet(300);
    session.send(":q!\r");
    EXPECT_NE(session.wait_exit(), -1);
}

// Each series changes the text or the view in several of the ways the redraw shifts, scrolls or
// rewrites rows.
const Series all_series[] = {
    {"deletions", "5dd10jdd3jx2dwGddkdd"},
    {"insertions", "onew line\033yyp5jP3ko\033"},
    {"joins_and_shifts", "3J>>j>>5j<<Jx"},
    {"scrolling_with_changes", "30jdd5kyy10jp20kdd"},
    {"undo_and_redo", "5dduu10jouu\033"},
    {"selection", "vjjlld5jVjjd"},
    {"numbers_and_list", ":set number\rdd5jp:set list\rjx"},
    {"long_lines", "20jA and a very long tail that runs past the right edge of the screen, far"
                   " beyond it\0330x"},
    {"search_and_change", "/line 40\rddnx?line 3\rcwX\033"},
    {"pages_and_jumps", "\006\006\0025jG\0021G"},
    {"typing_past_the_right_edge",
     "3jA and then a good deal more text that runs on past the right edge of"
     " the screen, and on\033jx0"},
    {"typing_inside_a_line_then_moving", "2jwiinserted \033jjx$ahere\033kkdd"},
};

INSTANTIATE_TEST_SUITE_P(Series, RedrawConsistency, ::testing::ValuesIn(all_series),
                         [](const ::testing::TestParamInfo<Series> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quill::test
