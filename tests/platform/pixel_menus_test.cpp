// Menus on a pixel desktop: the bar and the pull-down laid out in the system font, drawn with
// the 3-D look, and chosen with the mouse at pixel positions.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/menus.h"
#include "platform/windows.h"
#include "support/headless_keys.h"
#include "support/pixel_desktop.h"

namespace quill {
namespace {

constexpr UINT ID_OPEN = 11;
constexpr UINT ID_EXIT = 12;
constexpr UINT ID_UNDO = 21;
constexpr UINT ID_CUT = 22;
constexpr UINT ID_PASTE = 23;

const std::vector<MenuResourceItem> PIXEL_MENU = {
    {"&File", 0, MF_POPUP},          {"&Open...", ID_OPEN, 0},
    {nullptr, 0, MF_SEPARATOR},      {"E&xit", ID_EXIT, MF_END},
    {"&Edit", 0, MF_POPUP | MF_END}, {"&Undo\tCtrl+Z", ID_UNDO, 0},
    {"Cu&t", ID_CUT, MF_GRAYED},     {"&Paste", ID_PASTE, MF_CHECKED | MF_END},
};

std::vector<UINT> commands;  // the ids the frame was sent

LRESULT frame_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        commands.push_back(LOWORD(wParam));
        return 0;
    }
    if (message == WM_CLOSE) {
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

class PixelMenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        windows_reset();
        commands.clear();
        auto made = std::make_unique<FakePixelDesktop>(400, 300);
        desktop = made.get();
        desktop->keep_input_open(false);
        desktop_install(std::move(made));
        register_menu_resource("PixelMenu", PIXEL_MENU);
        WNDCLASS wc{};
        wc.lpfnWndProc = frame_procedure;
        wc.lpszClassName = "Frame";
        ASSERT_TRUE(RegisterClass(&wc));
        menu = LoadMenu(nullptr, "PixelMenu");
        frame = CreateWindow("Frame", "F", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                             menu, nullptr, nullptr);
        ASSERT_NE(frame, nullptr);
        SetFocus(frame);
    }
    void TearDown() override { windows_reset(); }

    void keys(const char *text) { test::push_keys(*desktop, text); }
    void mouse(BackendEvent::Kind kind, int x, int y) { desktop->push_mouse(kind, x, y); }
    void look_then(std::function<void()> check) { desktop->when_waiting(std::move(check)); }
    void run() {
        MSG message;
        while (GetMessage(&message, nullptr, 0, 0)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }
    // The menu row: the frame's client area starts under it.
    int row_bottom() const {
        POINT corner{0, 0};
        ClientToScreen(frame, &corner);
        return corner.y;
    }

    FakePixelDesktop *desktop = nullptr;
    HMENU menu = nullptr;
    HWND frame = nullptr;
};

TEST_F(PixelMenusTest, TheBarShowsItsTitlesInTheSystemFontWithMnemonicsUnderlined) {
    run();
    const int row = GetSystemMetrics(SM_CYMENU);
    EXPECT_EQ(row_bottom(), row);
    EXPECT_EQ(row, 13 + 5);  // an 11-pixel font's line and the padding
    const DrawnText *file = desktop->find_text("File");
    const DrawnText *edit = desktop->find_text("Edit");
    ASSERT_NE(file, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(file->font.fixed_pitch);
    EXPECT_EQ(file->font.height, 11);  // 8 points at 96 dpi
    EXPECT_EQ(file->x, 2 + 7);
    // "File" is 6 + 3 + 3 + 6 wide: the next title starts after it and the padding both sides.
    EXPECT_EQ(edit->x, 2 + 7 + 18 + 7 + 7);
    int text_top = (row - 13) / 2;
    EXPECT_EQ(file->y, text_top);
    // The F is underlined, the i beside it is not; the row is the grey face.
    int underline = text_top + 13 * 4 / 5 + 1;
    EXPECT_EQ(desktop->pixel(file->x + 2, underline), PIXEL_BLACK);
    EXPECT_EQ(desktop->pixel(file->x + 7, underline), PIXEL_FACE);
    EXPECT_EQ(desktop->pixel(1, 1), PIXEL_FACE);
}

TEST_F(PixelMenusTest, APullDownIsARaisedBoxWithItsItemsAndSeparator) {
    bool looked = false;
    keys("<A-f>");
    look_then([&] {
        looked = true;
        const DrawnText *file = desktop->find_text("File");
        const DrawnText *open = desktop->find_text("Open...");
        const DrawnText *exit = desktop->find_text("Exit");
        ASSERT_NE(file, nullptr);
        ASSERT_NE(open, nullptr);
        ASSERT_NE(exit, nullptr);
        int top = row_bottom();
        int left = file->x - 7;  // under its title
        // The box's edges: white inside a black bottom and right.
        EXPECT_EQ(desktop->pixel(left + 1, top + 5), PIXEL_WHITE);
        EXPECT_EQ(desktop->pixel(left + 5, top + 1), PIXEL_WHITE);
        EXPECT_EQ(open->x, left + 3 + 18);
        // The first item is lit: white text on the highlight across the item.
        EXPECT_EQ(open->ink, PIXEL_WHITE);
        EXPECT_EQ(desktop->pixel(left + 4, top + 4), PIXEL_HILITE);
        int item = 13 + 6;
        EXPECT_EQ(open->y, top + 3 + 3);
        // The separator: a dark-grey line with a white one under it, in the middle of its 9.
        int separator = top + 3 + item + 9 / 2 - 1;
        EXPECT_EQ(desktop->pixel(left + 10, separator), PIXEL_SHADOW);
        EXPECT_EQ(desktop->pixel(left + 10, separator + 1), PIXEL_WHITE);
        EXPECT_EQ(exit->y, top + 3 + item + 9 + 3);
        EXPECT_EQ(exit->ink, PIXEL_BLACK);
        // The x of E&xit is underlined.
        int underline = exit->y + 13 * 4 / 5 + 1;
        EXPECT_EQ(desktop->pixel(exit->x + 6 + 3, underline), PIXEL_BLACK);
        EXPECT_EQ(desktop->pixel(exit->x + 1, underline), PIXEL_FACE);
    });
    keys("<Esc><Esc>");
    run();
    EXPECT_TRUE(looked);
    EXPECT_TRUE(commands.empty());
}

TEST_F(PixelMenusTest, AcceleratorsAreRightAlignedGreyedItemsEtchedCheckedItemsMarked) {
    bool looked = false;
    keys("<A-e>");
    look_then([&] {
        looked = true;
        const DrawnText *edit = desktop->find_text("Edit");
        const DrawnText *undo = desktop->find_text("Undo");
        const DrawnText *keys_text = desktop->find_text("Ctrl+Z");
        const DrawnText *cut = desktop->find_text("Cut");
        const DrawnText *paste = desktop->find_text("Paste");
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(undo, nullptr);
        ASSERT_NE(keys_text, nullptr);
        ASSERT_NE(cut, nullptr);
        ASSERT_NE(paste, nullptr);
        int left = edit->x - 7;
        // Widest: check column 18, "Undo" 24, gap 24, "Ctrl+Z" 36, right padding 14.
        int width = 18 + 24 + 24 + 36 + 14 + 2 * 3;
        int right = left + width;
        EXPECT_EQ(desktop->pixel(right - 1, row_bottom() + 5), PIXEL_BLACK);
        EXPECT_EQ(keys_text->x + 36, right - 3 - 14);
        // A greyed item is drawn twice: white, then dark grey a pixel up and left.
        EXPECT_EQ(cut->ink, PIXEL_SHADOW);
        int whites = 0;
        for (const DrawnText &t : desktop->texts()) {
            whites +=
                t.text == "Cut" && t.ink == PIXEL_WHITE && t.x == cut->x + 1 && t.y == cut->y + 1;
        }
        EXPECT_GT(whites, 0);
        // The check mark of Paste sits in the column before its text.
        int item_top = paste->y - 3;
        bool marked = false;
        for (int y = item_top; y < item_top + 19; ++y) {
            for (int x = left + 3; x < paste->x; ++x) {
                marked = marked || desktop->pixel(x, y) == PIXEL_BLACK;
            }
        }
        EXPECT_TRUE(marked);
    });
    keys("<Esc><Esc>");
    run();
    EXPECT_TRUE(looked);
}

// Mouse positions in pixels: a press on a title opens it, a release on an item chooses it; a
// greyed item and a separator choose nothing; a click outside closes the menu.
TEST_F(PixelMenusTest, TheMouseChoosesByPixels) {
    struct Case {
        const char *item;  // where the release happens: an item's text, or "" outside
        int dy;            // pixels below the text's top
        std::vector<UINT> chosen;
    };
    const Case cases[] = {
        {"Paste", 2, {ID_PASTE}},
        {"Undo", 12, {ID_UNDO}},  // the lower part of the item, below its text
        {"Cut", 2, {}},           // greyed
        {"", 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        TearDown();
        SetUp();
        // Once the bar is drawn, press on the Edit title; once its pull-down is open, move to
        // the item and release there.
        look_then([&] {
            const DrawnText *edit = desktop->find_text("Edit");
            ASSERT_NE(edit, nullptr);
            int title_x = edit->x + 4;
            mouse(BackendEvent::Kind::MouseDown, title_x, 5);
            if (std::string(c.item).empty()) {
                mouse(BackendEvent::Kind::MouseUp, title_x, 5);
                mouse(BackendEvent::Kind::MouseDown, 300, 250);
                mouse(BackendEvent::Kind::MouseUp, 300, 250);
                return;
            }
            look_then([&] {
                const DrawnText *t = desktop->find_text(c.item);
                ASSERT_NE(t, nullptr);
                mouse(BackendEvent::Kind::MouseMove, t->x + 2, t->y + c.dy);
                mouse(BackendEvent::Kind::MouseUp, t->x + 2, t->y + c.dy);
            });
        });
        run();
        EXPECT_EQ(commands, c.chosen);
        EXPECT_FALSE(IsWindowEnabled(frame) == FALSE);
    }
}

}  // namespace
}  // namespace quill
