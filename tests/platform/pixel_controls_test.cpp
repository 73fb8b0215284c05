// A dialog's controls on a pixel desktop: the grey 3-D look of each kind, and the mouse acting
// on them at pixel positions.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/headless.h"
#include "platform/windows.h"
#include "support/pixel_desktop.h"

namespace quill {
namespace {

constexpr int ID_GROUP = 100;
constexpr int ID_CHECK = 101;
constexpr int ID_RADIO_ONE = 102;
constexpr int ID_RADIO_TWO = 103;
constexpr int ID_FIELD = 104;
constexpr int ID_LIST = 105;
constexpr int ID_LABEL = 106;

HWND shown_dialog = nullptr;  // the dialog under test, set by its WM_INITDIALOG

BOOL test_dialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        shown_dialog = dialog;
        CheckDlgButton(dialog, ID_CHECK, BST_CHECKED);
        CheckRadioButton(dialog, ID_RADIO_ONE, ID_RADIO_TWO, ID_RADIO_TWO);
        SendDlgItemMessage(dialog, ID_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("alpha"));
        SendDlgItemMessage(dialog, ID_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("beta"));
        SendDlgItemMessage(dialog, ID_LIST, LB_SETCURSEL, 1, 0);
        return TRUE;  // the focus goes to the first tab stop: the field
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
        }
        return TRUE;
    default:
        return FALSE;
    }
}

DialogTemplate controls_template() {
    DialogTemplate t = modal_dialog_template("Look", 200, 150);
    t.items = {
        {"EDIT", "some text", ID_FIELD, 8, 8, 100, 12, WS_TABSTOP | WS_BORDER},
        {"STATIC", "&Name:", ID_LABEL, 112, 10, 40, 8, SS_LEFT},
        {"BUTTON", "Options", ID_GROUP, 8, 26, 100, 60, BS_GROUPBOX},
        {"BUTTON", "&Match case", ID_CHECK, 16, 38, 80, 12, WS_TABSTOP | BS_AUTOCHECKBOX},
        {"BUTTON", "&Up", ID_RADIO_ONE, 16, 52, 80, 12, WS_TABSTOP | BS_AUTORADIOBUTTON},
        {"BUTTON", "&Down", ID_RADIO_TWO, 16, 66, 80, 12, BS_AUTORADIOBUTTON},
        {"LISTBOX", "", ID_LIST, 120, 26, 70, 40, WS_TABSTOP | WS_BORDER | LBS_NOTIFY},
        {"BUTTON", "OK", IDOK, 40, 120, 40, 14, WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"BUTTON", "Cancel", IDCANCEL, 100, 120, 40, 14, WS_TABSTOP | BS_PUSHBUTTON},
    };
    return t;
}

class PixelControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        windows_reset();
        shown_dialog = nullptr;
        auto made = std::make_unique<FakePixelDesktop>(640, 480);
        desktop = made.get();
        desktop->keep_input_open(false);
        desktop_install(std::move(made));
    }
    void TearDown() override { windows_reset(); }

    void look_then(std::function<void()> check) { desktop->when_waiting(std::move(check)); }
    void push(BackendEvent::Kind kind, int x, int y) { desktop->push_mouse(kind, x, y); }
    void click(int x, int y) {
        push(BackendEvent::Kind::MouseDown, x, y);
        push(BackendEvent::Kind::MouseUp, x, y);
    }
    void key(BackendKey which) { desktop->push_key(which); }
    int run() {
        return DialogBoxIndirectParam(nullptr, controls_template(), nullptr, test_dialog, 0);
    }
    RECT where(int id) const {
        RECT r{};
        GetWindowRect(GetDlgItem(shown_dialog, id), &r);
        return r;
    }
    BackendColour at(int x, int y) const { return desktop->pixel(x, y); }

    FakePixelDesktop *desktop = nullptr;
};

TEST_F(PixelControlsTest, PushButtonsHaveWhiteAndDarkGreyEdgesAndTheDefaultAThickerFrame) {
    look_then([&] {
        RECT ok = where(IDOK);
        RECT cancel = where(IDCANCEL);
        int ok_middle = (ok.top + ok.bottom) / 2;
        int cancel_middle = (cancel.top + cancel.bottom) / 2;
        // The default button: two black lines, then its white edge.
        EXPECT_EQ(at(ok.left, ok_middle), PIXEL_BLACK);
        EXPECT_EQ(at(ok.left + 1, ok_middle), PIXEL_BLACK);
        EXPECT_EQ(at(ok.left + 2, ok_middle), PIXEL_WHITE);
        EXPECT_EQ(at(ok.right - 3, ok_middle), PIXEL_SHADOW);
        // Another button: one black line, white left, dark grey two lines right; its corner
        // is left out, so it looks rounded.
        EXPECT_EQ(at(cancel.left, cancel_middle), PIXEL_BLACK);
        EXPECT_EQ(at(cancel.left + 1, cancel_middle), PIXEL_WHITE);
        EXPECT_EQ(at(cancel.right - 2, cancel_middle), PIXEL_SHADOW);
        EXPECT_EQ(at(cancel.right - 3, cancel_middle), PIXEL_SHADOW);
        EXPECT_EQ(at(cancel.right - 1, cancel_middle), PIXEL_BLACK);
        EXPECT_EQ(at(cancel.left, cancel.top), PIXEL_FACE);
        EXPECT_EQ(at(cancel.left + 5, cancel.top + 5), PIXEL_FACE);
        // The labels are centred in the system font.
        const DrawnText *label = desktop->find_text("Cancel");
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->font.fixed_pitch);
        EXPECT_NEAR(label->x + 36 / 2, (cancel.left + cancel.right) / 2, 1);
        key(BackendKey::Escape);
    });
    EXPECT_EQ(run(), IDCANCEL);
}

TEST_F(PixelControlsTest, CheckBoxesRadioButtonsGroupBoxesFieldsAndListsLookSunkenOrEtched) {
    look_then([&] {
        RECT check = where(ID_CHECK);
        int box = (check.bottom - check.top - 13) / 2 + check.top;
        // The sunken square: dark grey and black edges, white inside, the check mark black.
        EXPECT_EQ(at(check.left, box + 6), PIXEL_SHADOW);
        EXPECT_EQ(at(check.left + 1, box + 6), PIXEL_BLACK);
        EXPECT_EQ(at(check.left + 12, box + 6), PIXEL_WHITE);
        EXPECT_EQ(at(check.left + 3, box + 3), PIXEL_WHITE);
        EXPECT_EQ(at(check.left + 3, box + 5), PIXEL_BLACK);  // the mark's left arm
        const DrawnText *label = desktop->find_text("Match case");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->x, check.left + 13 + 4);

        // The chosen radio button has its dot; the other has not.
        RECT up = where(ID_RADIO_ONE);
        RECT down = where(ID_RADIO_TWO);
        int up_y = (up.bottom - up.top - 13) / 2 + up.top;
        int down_y = (down.bottom - down.top - 13) / 2 + down.top;
        EXPECT_EQ(at(down.left + 5, down_y + 5), PIXEL_BLACK);
        EXPECT_EQ(at(up.left + 5, up_y + 5), PIXEL_WHITE);
        EXPECT_EQ(at(up.left + 4, up_y), PIXEL_SHADOW);  // the ring's top

        // The group box: a dark-grey line with a white one inside, its label over the line.
        RECT group = where(ID_GROUP);
        const DrawnText *caption = desktop->find_text("Options");
        ASSERT_NE(caption, nullptr);
        int line = group.top + 13 / 2;
        EXPECT_EQ(at(group.right - 20, line), PIXEL_SHADOW);
        EXPECT_EQ(at(group.right - 20, line + 1), PIXEL_WHITE);
        EXPECT_EQ(at(caption->x + 5, line), PIXEL_FACE);  // behind the label
        EXPECT_EQ(caption->x, group.left + 8);

        // The field has the focus: its caret is after the text it shows.
        const DrawnText *text = desktop->find_text("some text");
        ASSERT_NE(text, nullptr);
        RECT field = where(ID_FIELD);
        EXPECT_EQ(at(field.left + 1, (field.top + field.bottom) / 2), PIXEL_WHITE);
        // The list shows its chosen row with the focus rectangle, not lit (no focus).
        const DrawnText *beta = desktop->find_text("beta");
        ASSERT_NE(beta, nullptr);
        EXPECT_EQ(beta->ink, PIXEL_BLACK);
        RECT list = where(ID_LIST);
        EXPECT_EQ(at(list.right - 10, beta->y + 2), PIXEL_FACE);  // grey: the list has no focus
        // The label's mnemonic is underlined.
        const DrawnText *name = desktop->find_text("Name:");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(at(name->x + 3, name->y + 13 * 4 / 5 + 1), PIXEL_BLACK);
        key(BackendKey::Escape);
    });
    EXPECT_EQ(run(), IDCANCEL);
}

// The mouse at pixel positions: a click on a check box's label clears it, on the other radio
// button chooses it, on a list's row selects it, in the field puts the caret there; a click on
// OK ends the dialog with OK.
TEST_F(PixelControlsTest, TheMouseActsOnControlsAtPixelPositions) {
    WPARAM check = BST_CHECKED;
    bool up_chosen = false;
    LRESULT list_choice = -1;
    LRESULT caret = -1;
    look_then([&] {
        RECT box = where(ID_CHECK);
        click(box.left + 30, (box.top + box.bottom) / 2);
        RECT up = where(ID_RADIO_ONE);
        click(up.left + 5, (up.top + up.bottom) / 2);
        RECT list = where(ID_LIST);
        click(list.left + 10, list.top + 1 + 13 / 2);  // the first row, inside its border
        RECT field = where(ID_FIELD);
        // After "some" (4 letters of 6 pixels and the margin): the caret goes before the blank.
        click(field.left + 1 + 2 + 24 + 1, (field.top + field.bottom) / 2);
        look_then([&] {
            check = SendDlgItemMessage(shown_dialog, ID_CHECK, BM_GETCHECK, 0, 0);
            up_chosen = IsDlgButtonChecked(shown_dialog, ID_RADIO_ONE) == BST_CHECKED;
            list_choice = SendDlgItemMessage(shown_dialog, ID_LIST, LB_GETCURSEL, 0, 0);
            caret = HIWORD(SendDlgItemMessage(shown_dialog, ID_FIELD, EM_GETSEL, 0, 0));
            RECT ok = where(IDOK);
            click((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
        });
    });
    EXPECT_EQ(run(), IDOK);
    EXPECT_EQ(check, BST_UNCHECKED);
    EXPECT_TRUE(up_chosen);
    EXPECT_EQ(list_choice, 0);
    EXPECT_EQ(caret, 4);
}

// The pointer is an I-beam over a field's text and an arrow over the other controls.
TEST_F(PixelControlsTest, ThePointerIsAnIBeamOverAFieldOnly) {
    std::vector<DesktopBackend::Pointer> seen;
    look_then([&] {
        RECT field = where(ID_FIELD);
        RECT ok = where(IDOK);
        push(BackendEvent::Kind::MouseMove, field.left + 10, field.top + 5);
        look_then([&, ok] {
            seen.push_back(desktop->pointer());
            push(BackendEvent::Kind::MouseMove, ok.left + 10, ok.top + 5);
            look_then([&] {
                seen.push_back(desktop->pointer());
                key(BackendKey::Escape);
            });
        });
    });
    EXPECT_EQ(run(), IDCANCEL);
    EXPECT_EQ(seen, (std::vector<DesktopBackend::Pointer>{DesktopBackend::Pointer::ibeam,
                                                          DesktopBackend::Pointer::arrow}));
}

}  // namespace
}  // namespace quill
