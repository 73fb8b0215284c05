// The status bar: the label of each key context and the line and column fields.
#include <string>

#include <gtest/gtest.h>

#include "support/window_fixture.h"
#include "term/tio.h"
#include "visual/vi.h"
#include "win/winbar.h"

namespace quill::test {
namespace {

// The combined flags pin the order of the tests: command comes before input, input before the ex
// line, and the ex line before mark. Flags that match no context give the question marks, which
// are seven characters like the other labels.
TEST(StatusBarLabels, EachContextHasItsSevenCharacterLabel) {
    struct LabelCase {
        int flags;
        const char *label;
    };
    const LabelCase cases[] = {
        {KC_COMMAND, "Command"},
        {KC_INPUT, " Input "},
        {KC_REPLACE, "Replace"},
        {KC_COMMAND | KC_INPUT, "Command"},
        {KC_EXLINE, "ex cmd "},
        {BAR_LABEL_PROMPT, "Message"},
        {KC_POPUP, "Popup  "},
        {BAR_LABEL_MOVE, "vi move"},
        {KC_REPLACE_ONE, "Replc 1"},
        {KC_BUFFER, "Buffer "},
        {KC_MARK, " Mark  "},
        {KC_DEST_CHAR, "Dest Ch"},
        {KC_INPUT | KC_EXLINE, " Input "},
        {KC_EXLINE | KC_MARK, "ex cmd "},
        {0, "???????"},
        {0x0800, "???????"},
    };
    V_from = 0;
    for (const LabelCase &c : cases) {
        EXPECT_STREQ(win_mode_label(c.flags), c.label) << std::hex << c.flags;
        EXPECT_EQ(std::string(win_mode_label(c.flags)).size(), 7u);
    }
    // A nonzero V_from overrides the context, so two different flags give the same label. It is a
    // global and is put back to 0 for the tests that follow.
    V_from = 2048;
    EXPECT_STREQ(win_mode_label(KC_INPUT), "Select!");
    EXPECT_STREQ(win_mode_label(KC_MARK), "Select!");
    V_from = 0;
}

class StatusBarTest : public WindowTest {};

TEST_F(StatusBarTest, TheFieldsShowTheModeTheLineAndTheColumn) {
    win_set_mode(KC_MARK);
    EXPECT_EQ(vi_mode, KC_MARK);
    EXPECT_STREQ(bar_label_text(), " Mark  ");
    bar_nlines = 3;
    bar_current_line = 2;
    bar_current_col = 5;
    // Painting builds the field texts from the bar_ globals, so these can be checked at once. The
    // desktop row is read only after the messages are pumped and the window is updated.
    paint_status_window(0);
    EXPECT_STREQ(bar_line_text(), "2:3");
    EXPECT_STREQ(bar_column_text(), "5");
    pump();
    UpdateWindow(bar_hWnd);
    RECT bar;
    GetWindowRect(bar_hWnd, &bar);
    std::string shown = desktop_row(bar.top);
    EXPECT_NE(shown.find("Mark"), std::string::npos) << shown;
    EXPECT_NE(shown.find("2:3"), std::string::npos) << shown;
    EXPECT_NE(shown.find("5"), std::string::npos) << shown;
}

// Going from 100:100 to 9:100 must blank the two leading digits, and column 10 must become a blank
// and a 9. A 1 left over from the old column would show as 19, which the search for that text
// catches.
TEST_F(StatusBarTest, AShorterValueLeavesNoDigitOfTheLongerOne) {
    RECT bar;
    GetWindowRect(bar_hWnd, &bar);
    bar_nlines = 100;
    bar_current_line = 100;
    bar_current_col = 10;
    paint_status_window(0);
    pump();
    std::string before = desktop_row(bar.top);
    EXPECT_NE(before.find("100:100"), std::string::npos) << before;
    bar_current_line = 9;
    bar_current_col = 9;
    paint_status_window(0);
    pump();
    std::string after = desktop_row(bar.top);
    EXPECT_NE(after.find(" 9:100 "), std::string::npos) << after;
    EXPECT_EQ(after.find("19"), std::string::npos) << after;
    EXPECT_EQ(after.substr(after.size() - 2), " 9") << after;
}

}  // namespace
}  // namespace quill::test
