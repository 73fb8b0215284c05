// The scroll bar on a pixel desktop: raised arrows with their triangles, the thumb where the
// position is, and an arrow held down stepping again and again until it is released.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/gdi.h"
#include "platform/windows.h"
#include "support/pixel_desktop.h"

namespace quill {
namespace {

std::vector<WPARAM> scroll_codes;  // the WM_VSCROLL codes the window received

LRESULT scrolled_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_VSCROLL) {
        scroll_codes.push_back(LOWORD(wParam));
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

class PixelScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        windows_reset();
        scroll_codes.clear();
        auto made = std::make_unique<FakePixelDesktop>(320, 240);
        desktop = made.get();
        desktop_install(std::move(made));
        WNDCLASS wc{};
        wc.lpfnWndProc = scrolled_procedure;
        wc.lpszClassName = "Scrolled";
        ASSERT_TRUE(RegisterClass(&wc));
        window = CreateWindow("Scrolled", "", WS_VISIBLE | WS_VSCROLL, 10, 10, 200, 160, nullptr,
                              nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        SetScrollRange(window, SB_VERT, 1, 101, FALSE);
        SetScrollPos(window, SB_VERT, 51, TRUE);
        drain();
    }
    void TearDown() override { windows_reset(); }

    void drain() {
        MSG message;
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessage(&message);
        }
    }
    void mouse(BackendEvent::Kind kind, int x, int y) { desktop->push_mouse(kind, x, y); }
    int count(WPARAM code) const {
        int n = 0;
        for (WPARAM c : scroll_codes) {
            n += c == code;
        }
        return n;
    }

    FakePixelDesktop *desktop = nullptr;
    HWND window = nullptr;
    // The column: 16 pixels right of the client area, which ends at 10 + 200 - 16.
    const int left = 10 + 200 - 16;
    const int top = 10;
    const int bottom = 10 + 160;
};

TEST_F(PixelScrollBarTest, ArrowsAreRaisedButtonsAndTheThumbSitsAtThePosition) {
    EXPECT_EQ(desktop->pixel(left, top), PIXEL_WHITE);             // the up arrow's light edge
    EXPECT_EQ(desktop->pixel(left + 15, top + 8), PIXEL_BLACK);    // its dark edge
    EXPECT_EQ(desktop->pixel(left + 7, top + 6), PIXEL_BLACK);     // its triangle
    EXPECT_EQ(desktop->pixel(left + 7, bottom - 8), PIXEL_BLACK);  // the down arrow's
    EXPECT_EQ(desktop->pixel(left + 7, top + 16 + 5), (BackendColour{224, 224, 224}));  // track
    // Half way down a track of 160 - 32 pixels, less the thumb's own 16.
    int thumb_top = top + 16 + (160 - 32 - 16) / 2;
    EXPECT_EQ(desktop->pixel(left, thumb_top), PIXEL_WHITE);
    EXPECT_EQ(desktop->pixel(left + 5, thumb_top + 5), PIXEL_FACE);
    EXPECT_EQ(desktop->pixel(left + 5, thumb_top - 1), (BackendColour{224, 224, 224}));
}

TEST_F(PixelScrollBarTest, AnArrowHeldDownRepeatsUntilReleased) {
    mouse(BackendEvent::Kind::MouseDown, left + 7, top + 7);
    drain();
    EXPECT_EQ(count(SB_LINEUP), 1);
    EXPECT_EQ(desktop->pixel(left, top), PIXEL_SHADOW);  // pressed in
    // Held: more steps come in time (waiting for them, with a generous limit).
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (count(SB_LINEUP) < 4 && std::chrono::steady_clock::now() < limit) {
        WaitMessageTimeout(100);
        drain();
    }
    EXPECT_GE(count(SB_LINEUP), 4);
    mouse(BackendEvent::Kind::MouseUp, left + 7, top + 7);
    drain();
    ASSERT_FALSE(scroll_codes.empty());
    EXPECT_EQ(scroll_codes.back(), static_cast<WPARAM>(SB_ENDSCROLL));
    int steps = count(SB_LINEUP);
    // Released: no more steps, and the arrow is out again.
    WaitMessageTimeout(200);
    drain();
    EXPECT_EQ(count(SB_LINEUP), steps);
    EXPECT_EQ(desktop->pixel(left, top), PIXEL_WHITE);
}

}  // namespace
}  // namespace quill
