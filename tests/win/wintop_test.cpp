// The frame: its title follows the edited file, and a drag of its border rebuilds the grid once,
// when the drag ends.
#include <string>

#include <gtest/gtest.h>

#include "ex/lquill.h"
#include "support/window_fixture.h"
#include "term/pcwin.h"
#include "win/wintop.h"
#include "win/wqlset.h"

namespace quill::test {
namespace {

// The tests act on the frame of the headless desktop through set_win_title and window messages.
// Between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE a WM_SIZE leaves the grid alone; outside that pair
// it rebuilds the grid at once.
class FrameTest : public WindowTest {};

TEST_F(FrameTest, TheTitleIsTheFileNameOrItsPath) {
    origname.reset();
    set_win_title();
    EXPECT_EQ(desktop->title(), "[NO FILE]");
    origname.set_fullpath("/some/folder/notes.txt");
    set_win_title();
    EXPECT_EQ(desktop->title(), "notes.txt");
    // The setting is global and is put back at the end; the title changes only when set_win_title
    // runs again.
    win_quill_settings.full_path = 1;
    set_win_title();
    EXPECT_EQ(desktop->title(), "/some/folder/notes.txt");
    win_quill_settings.full_path = 0;
}

TEST_F(FrameTest, ADragRebuildsTheGridOnlyWhenItEnds) {
    int columns = v_cols(), rows = v_rows();
    SendMessage(top_hWnd, WM_ENTERSIZEMOVE, 0, 0);
    EXPECT_TRUE(in_sizemove);
    SendMessage(top_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(50, 12));
    EXPECT_EQ(v_cols(), columns) << "no rebuild while the border is dragged";
    EXPECT_EQ(v_rows(), rows);
    // The message sent during the drag did not resize the real window, so at the end the frame
    // still has its old size.
    SendMessage(top_hWnd, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_FALSE(in_sizemove);
    EXPECT_EQ(v_cols(), columns) << "released at the starting size: nothing is rebuilt";
    EXPECT_EQ(v_rows(), rows);
    SendMessage(top_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(50, 12));
    // The grid gives up the scroll bar's columns and the bar_margin rows: a height of 12 leaves 12
    // - bar_margin.
    EXPECT_EQ(v_cols(), 50 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(v_rows(), 12 - bar_margin);
    SendMessage(top_hWnd, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(v_cols(), 50 - GetSystemMetrics(SM_CXVSCROLL)) << "minimising keeps the grid";
}

}  // namespace
}  // namespace quill::test
