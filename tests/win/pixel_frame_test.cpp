// The frame on a pixel desktop that is a window of the user's desktop: the window is asked for
// the size of a whole grid of cells, when the frame is made, when the grid is set from the
// editor and after the user resized it.
#include <memory>

#include <gtest/gtest.h>

#include "ex/optvar.h"
#include "platform/windows.h"
#include "support/fixture.h"
#include "support/pixel_desktop.h"
#include "term/pcwin.h"
#include "win/winchr.h"
#include "win/wintop.h"

namespace quill::test {
namespace {

// Grants every size asked for, as a window manager does: the desktop's resize follows.
class ResizableDesktop : public FakePixelDesktop {
public:
    ResizableDesktop() : FakePixelDesktop(1000, 700, 1, true) {}
    DesktopMetrics metrics() const override {
        DesktopMetrics m = FakePixelDesktop::metrics();
        m.size_requestable = true;
        return m;
    }
    void request_size(int width, int height) override {
        ++requests;
        BackendEvent e;
        e.kind = BackendEvent::Kind::Resize;
        e.width = width;
        e.height = height;
        push_event(e);
    }
    int requests = 0;
};

class PixelFrameTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        restart();
        auto backend = std::make_unique<ResizableDesktop>();
        desktop = backend.get();
        desktop_install(std::move(backend));
        ASSERT_TRUE(register_char_class(nullptr));
        ASSERT_NE(create_top_window(nullptr, nullptr, SW_SHOW), nullptr);
        o_pcbios[0] = 1;
        pump();
    }
    void TearDown() override {
        windows_reset();
        EditorTest::TearDown();
    }
    void pump() {
        MSG message;
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }
    // The window is exactly the grid, its scroll bar, the menu row and the status bar.
    void expect_window_fits_the_grid() {
        int width = v_cols() * char_space + GetSystemMetrics(SM_CXVSCROLL) +
                    4 * GetSystemMetrics(SM_CXBORDER);
        int height = GetSystemMetrics(SM_CYMENU) + v_rows() * line_space + bar_margin;
        EXPECT_EQ(desktop->columns(), width);
        EXPECT_EQ(desktop->rows(), height);
        RECT client{};
        GetClientRect(top_hWnd, &client);
        EXPECT_EQ(client.right, width);
        EXPECT_EQ(client.bottom, height - GetSystemMetrics(SM_CYMENU));
    }

    ResizableDesktop *desktop = nullptr;
};

TEST_F(PixelFrameTest, TheWindowIsSizedToAWholeGridOfCells) {
    EXPECT_EQ(char_space, 8);
    EXPECT_EQ(line_space, 16);
    EXPECT_EQ(bar_margin, 25);
    EXPECT_GT(desktop->requests, 0);
    expect_window_fits_the_grid();

    win_set_char_size(100, 30);  // as :set columns=100 lines=30 does
    pump();
    EXPECT_EQ(v_cols(), 100);
    EXPECT_EQ(v_rows(), 30);
    expect_window_fits_the_grid();

    // The user makes the window 700 by 500: the grid takes what fits, the window snaps to it.
    BackendEvent e;
    e.kind = BackendEvent::Kind::Resize;
    e.width = 700;
    e.height = 500;
    desktop->push_event(e);
    pump();
    EXPECT_EQ(v_cols(), (700 - 16) / 8);
    EXPECT_EQ(v_rows(), (500 - 18 - 25) / 16);
    expect_window_fits_the_grid();
}

}  // namespace
}  // namespace quill::test
