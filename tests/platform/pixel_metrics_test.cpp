// The sizes of the window system on a pixel desktop: from the system font and the cell font the
// desktop measures, scaled by the display's scale factor.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/menus.h"
#include "platform/windows.h"
#include "support/pixel_desktop.h"

namespace quill {
namespace {

struct ScaleCase {
    double scale;
    int scroll_bar;   // SM_CXVSCROLL
    int menu_row;     // SM_CYMENU: a line of the system font and the padding
    int border;       // SM_CXBORDER
    int status_bar;   // status_bar_height()
    int font_height;  // the system font's em in pixels (8 points)
    int base_across;  // GetDialogBaseUnits: the mean letter width
    int base_down;    // the system font's line
    int cell_width;   // the fixed stock font's "W"
    int cell_height;
};

const ScaleCase SCALES[] = {
    {1, 16, 13 + 5, 1, 25, 11, 6, 13, 8, 16},
    {2, 32, 25 + 10, 2, 50, 21, 12, 25, 16, 32},
    {1.5, 24, 19 + 8, 2, 38, 16, 9, 19, 12, 24},
};

TEST(PixelMetricsTest, SizesFollowTheFontsAndTheScale) {
    for (const ScaleCase &c : SCALES) {
        SCOPED_TRACE("scale " + std::to_string(c.scale));
        windows_reset();
        desktop_install(std::make_unique<FakePixelDesktop>(800, 600, c.scale));
        EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), c.scroll_bar);
        EXPECT_EQ(GetSystemMetrics(SM_CYVTHUMB), c.scroll_bar);
        EXPECT_EQ(GetSystemMetrics(SM_CYMENU), c.menu_row);
        EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), c.border);
        EXPECT_EQ(status_bar_height(), c.status_bar);

        HDC dc = GetDC(nullptr);
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        EXPECT_EQ(tm.tmAveCharWidth, c.base_across);
        EXPECT_EQ(tm.tmHeight, c.base_down);
        LONG units = GetDialogBaseUnits();
        EXPECT_EQ(LOWORD(units), c.base_across);
        EXPECT_EQ(HIWORD(units), c.base_down);
        RECT button{0, 0, 40, 14};  // dialog units
        MapDialogRect(nullptr, &button);
        EXPECT_EQ(button.right, 40 * c.base_across / 4);
        EXPECT_EQ(button.bottom, 14 * c.base_down / 8);

        // The status bar's and the dialogs' "MS Sans Serif" is the system font at 8 points.
        LOGFONT found{};
        EnumFonts(
            dc, "MS Sans Serif",
            [](const LOGFONT *font, const TEXTMETRIC *, int, LPARAM data) {
                *reinterpret_cast<LOGFONT *>(data) = *font;
                return 0;
            },
            reinterpret_cast<LPARAM>(&found));
        EXPECT_STREQ(found.lfFaceName, "MS Sans Serif");
        EXPECT_EQ(found.lfHeight, -c.font_height);
        HFONT bar_font = CreateFontIndirect(&found);
        HGDIOBJ old = SelectObject(dc, bar_font);
        SIZE size{};
        GetTextExtentPoint(dc, "Command", 7, &size);
        EXPECT_EQ(size.cy, c.base_down);
        SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
        GetTextExtentPoint(dc, "W", 1, &size);
        EXPECT_EQ(size.cx, c.cell_width);
        EXPECT_EQ(size.cy, c.cell_height);
        SelectObject(dc, old);
        DeleteObject(bar_font);
        ReleaseDC(nullptr, dc);
    }
    windows_reset();
}

// A sizeable frame on a pixel desktop that is a window of the user's desktop has the desktop's
// own border and caption: its client area is all of it but the menu row.
TEST(PixelMetricsTest, AFrameFillingTheDesktopWindowLeavesItsDecorationToTheDesktop) {
    windows_reset();
    desktop_install(std::make_unique<FakePixelDesktop>(640, 480, 1, true));
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Plain";
    RegisterClass(&wc);
    HMENU menu = CreateMenu();
    AppendMenu(menu, MF_STRING, 1, "&File");
    HWND frame = CreateWindow("Plain", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, 0,
                              CW_USEDEFAULT, 0, nullptr, menu, nullptr, nullptr);
    RECT client{};
    GetClientRect(frame, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480 - GetSystemMetrics(SM_CYMENU));
    // A dialog inside it keeps a caption and a frame of its own.
    HWND popup = CreateWindow("Plain", "D", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 200, 100,
                              frame, nullptr, nullptr, nullptr);
    GetClientRect(popup, &client);
    EXPECT_LT(client.bottom, 100 - GetSystemMetrics(SM_CYCAPTION) + 1);
    windows_reset();
}

}  // namespace
}  // namespace quill
