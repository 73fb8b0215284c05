// Dialogs on a pixel desktop: the frame and caption of a dialog, and message boxes with their
// icons, text in the system font and buttons of the usual size.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/dialogs.h"
#include "platform/headless.h"
#include "platform/windows.h"
#include "support/pixel_desktop.h"

namespace quill {
namespace {

class PixelDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        windows_reset();
        auto made = std::make_unique<FakePixelDesktop>(640, 480);
        desktop = made.get();
        desktop->keep_input_open(false);
        desktop_install(std::move(made));
    }
    void TearDown() override { windows_reset(); }

    void look_then(std::function<void()> check) { desktop->when_waiting(std::move(check)); }
    void type(char c) { desktop->push_character(c); }
    RECT box() const {
        RECT r{};
        GetWindowRect(GetActiveWindow(), &r);
        return r;
    }

    FakePixelDesktop *desktop = nullptr;
};

TEST_F(PixelDialogsTest, AMessageBoxHasAFramedCaptionItsIconTextAndButtons) {
    look_then([&] {
        RECT r = box();
        int middle = (r.top + r.bottom) / 2;
        // The frame: a black line round a raised edge.
        EXPECT_EQ(desktop->pixel(r.left, middle), PIXEL_BLACK);
        EXPECT_EQ(desktop->pixel(r.left + 1, middle), PIXEL_WHITE);
        EXPECT_EQ(desktop->pixel(r.right - 2, middle), PIXEL_SHADOW);
        // The caption: white bold text centred on the highlight.
        const DrawnText *caption = desktop->find_text("Save File");
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->font.weight, 700);
        EXPECT_EQ(caption->ink, PIXEL_WHITE);
        EXPECT_EQ(desktop->pixel(r.left + 4, r.top + 4), PIXEL_HILITE);
        int caption_width = caption->x - r.left;
        EXPECT_NEAR(caption_width, r.right - (caption->x + 48), 2);  // 9 letters, "i" and "l"
        // The question icon at the client's corner and a margin, its glyph a question mark.
        const DrawnText *mark = desktop->find_text("?");
        ASSERT_NE(mark, nullptr);
        int client_x = r.left + 3;
        int client_y = r.top + 3 + GetSystemMetrics(SM_CYCAPTION);
        int icon_x = client_x + 8 * 6 / 4;
        int icon_y = client_y + 8 * 13 / 8;
        EXPECT_EQ(desktop->pixel(icon_x + 16, icon_y + 1), PIXEL_BLACK);  // its outline
        EXPECT_EQ(desktop->pixel(icon_x + 16, icon_y + 3), PIXEL_WHITE);  // its face
        const DrawnText *text = desktop->find_text("The current file has changed.  Save changes?");
        ASSERT_NE(text, nullptr);
        EXPECT_GT(text->x, icon_x + 32);
        EXPECT_FALSE(text->font.fixed_pitch);
        // Three buttons in a row, each 40 by 14 dialog units at least.
        const DrawnText *yes = desktop->find_text("Yes");
        const DrawnText *no = desktop->find_text("No");
        const DrawnText *cancel = desktop->find_text("Cancel");
        ASSERT_NE(yes, nullptr);
        ASSERT_NE(no, nullptr);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(yes->y, no->y);
        EXPECT_EQ(no->y, cancel->y);
        EXPECT_GE(no->x - yes->x, 40 * 6 / 4);
        type('n');
    });
    EXPECT_EQ(MessageBox(nullptr, "The current file has changed.  Save changes?", "Save File",
                         MB_YESNOCANCEL | MB_ICONQUESTION),
              IDNO);
}

TEST_F(PixelDialogsTest, EachIconShowsItsKind) {
    struct Case {
        UINT type;
        const char *glyph;   // drawn on it, or null
        BackendColour face;  // a colour inside it
        BackendColour glyph_ink;
    };
    const Case cases[] = {
        {MB_ICONSTOP, nullptr, {255, 0, 0}, {}},
        {MB_ICONEXCLAMATION, "!", {255, 255, 0}, PIXEL_BLACK},
        {MB_ICONINFORMATION, "i", PIXEL_WHITE, {0, 0, 255}},
        {MB_ICONQUESTION, "?", PIXEL_WHITE, PIXEL_BLACK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        TearDown();
        SetUp();
        bool looked = false;
        look_then([&] {
            looked = true;
            RECT r = box();
            int icon_x = r.left + 3 + 8 * 6 / 4;
            int icon_y = r.top + 3 + GetSystemMetrics(SM_CYCAPTION) + 8 * 13 / 8;
            bool seen = false;
            for (int y = icon_y; y < icon_y + 32; ++y) {
                for (int x = icon_x; x < icon_x + 32; ++x) {
                    seen = seen || desktop->pixel(x, y) == c.face;
                }
            }
            EXPECT_TRUE(seen);
            if (c.glyph != nullptr) {
                const DrawnText *glyph = desktop->find_text(c.glyph);
                ASSERT_NE(glyph, nullptr);
                EXPECT_EQ(glyph->ink, c.glyph_ink);
                EXPECT_GE(glyph->x, icon_x);
                EXPECT_LT(glyph->x, icon_x + 32);
            }
            type('\r');
        });
        EXPECT_EQ(MessageBox(nullptr, "Text", "Kind", MB_OK | c.type), IDOK);
        EXPECT_TRUE(looked);
    }
}

}  // namespace
}  // namespace quill
