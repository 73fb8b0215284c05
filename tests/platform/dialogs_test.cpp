/*
 * Checks message boxes and template dialogs on a character desktop: which button a key or click
 * chooses, how the box is drawn, and what happens to its owner. The calls are modal, so a test
 * queues all its input first and then makes the call, which returns when a button answers or the
 * input ends. The ask helper does this for message boxes and keeps the first screen drawn. The
 * later tests run a dialog with its own procedure and check dialog units and access to items by
 * id.
 */
#include "platform/dialogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "platform/wsys_support.h"

namespace quill {
namespace {

class DialogsTest : public WsysTest {
protected:
    // Runs a message box with the events queued first; the screen while it was up is kept.
    int ask(UINT type, const std::vector<BackendEvent> &events, const char *text = "Save?",
            HWND owner = nullptr) {
        // Queued ahead of the events, so the picture is taken before any key or click can change
        // or close the box.
        desktop->push_dump(false);
        for (const BackendEvent &e : events)
            push(e);
        // Without this, a box that its events do not close would wait for input for ever.
        desktop->keep_input_open(false);  // once the events are used up, input ends
        desktop->set_dump_writer([this](const std::string &d) {
            if (shown.empty())
                shown = d;
        });
        return MessageBox(owner, text, "vi", type);
    }
    std::string shown;
};

struct KeyCase {
    const char *what;
    UINT type;
    std::vector<BackendEvent> keys;
    int answer;
};

TEST_F(DialogsTest, MessageBoxKeys) {
    const BackendEvent enter = key(BackendKey::Enter);
    const BackendEvent escape = key(BackendKey::Escape);
    const BackendEvent tab = key(BackendKey::Tab);
    const BackendEvent back_tab = key(BackendKey::Tab, MOD_SHIFT);
    const BackendEvent right = key(BackendKey::Right);
    // Escape and the end of input give the same answer: Cancel where there is such a button,
    // otherwise No. A box with only OK gives OK for Escape. A letter chooses its button in either
    // case, with or without Alt. The focus starts on the first button unless the type names
    // another, and Tab goes round: in an OK/Cancel box two Tabs lead back to OK.
    const KeyCase cases[] = {
        {"OK: Enter", MB_OK, {enter}, IDOK},
        {"OK: Escape", MB_OK, {escape}, IDOK},
        {"OK/Cancel: Enter takes the first", MB_OKCANCEL, {enter}, IDOK},
        {"OK/Cancel: Escape", MB_OKCANCEL, {escape}, IDCANCEL},
        {"OK/Cancel: Tab then Enter", MB_OKCANCEL, {tab, enter}, IDCANCEL},
        {"OK/Cancel: Tab wraps", MB_OKCANCEL, {tab, tab, enter}, IDOK},
        {"OK/Cancel: Shift+Tab goes back", MB_OKCANCEL, {back_tab, enter}, IDCANCEL},
        {"OK/Cancel: second default", MB_OKCANCEL | MB_DEFBUTTON2, {enter}, IDCANCEL},
        {"Yes/No: Enter", MB_YESNO, {enter}, IDYES},
        {"Yes/No: Escape is No", MB_YESNO, {escape}, IDNO},
        {"Yes/No: the arrow moves", MB_YESNO, {right, enter}, IDNO},
        {"Yes/No: n", MB_YESNO, {typed('n')}, IDNO},
        {"Yes/No: Y", MB_YESNO, {typed('Y')}, IDYES},
        {"Yes/No: Alt+n", MB_YESNO, {letter('n', MOD_ALT)}, IDNO},
        {"Yes/No/Cancel: Escape is Cancel", MB_YESNOCANCEL, {escape}, IDCANCEL},
        {"Yes/No/Cancel: third default", MB_YESNOCANCEL | MB_DEFBUTTON3, {enter}, IDCANCEL},
        {"OK/Cancel: Space presses the focused button", MB_OKCANCEL, {tab, typed(' ')}, IDCANCEL},
        {"Yes/No: other keys do nothing", MB_YESNO, {typed('x'), typed('q'), enter}, IDYES},
        {"Yes/No: a closed desktop answers No", MB_YESNO, {}, IDNO},
        {"Yes/No/Cancel: a closed desktop cancels", MB_YESNOCANCEL, {}, IDCANCEL},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Sets up again for each row, because ask leaves the desktop with its input closed.
        SetUp();
        EXPECT_EQ(ask(c.type, c.keys), c.answer);
        EXPECT_EQ(FindWindow("QuillDialog", nullptr), nullptr);  // the box is gone
    }
}

TEST_F(DialogsTest, MessageBoxShowsCaptionTextAndButtons) {
    use_desktop(40, 12);
    EXPECT_EQ(ask(MB_YESNOCANCEL, {key(BackendKey::Enter)},
                  "Two messages\nand a long third one that must be wrapped somewhere"),
              IDYES);
    // The widest line has 33 characters; a blank and a border on each side make 37, which leaves 3
    // of the 40 columns, one of them on the left. Three lines of text make a box of 8 rows, which
    // leaves 2 above and 2 below. The angle brackets mark the button that has the focus.
    EXPECT_EQ(shown, "--- screen 40x12, no cursor, title \"\"\n"
                     "\n"
                     "\n"
                     " +--------------- vi ----------------+\n"
                     " |                                   |\n"
                     " | Two messages                      |\n"
                     " | and a long third one that must be |\n"
                     " | wrapped somewhere                 |\n"
                     " |                                   |\n"
                     " |  < Yes  >  [  No  ]  [ Cancel ]   |\n"
                     " +-----------------------------------+\n"
                     "\n"
                     "\n");
    // After the box the desktop beneath is shown again.
    drain();
    EXPECT_EQ(desktop->row_text(2), "");
}

TEST_F(DialogsTest, ABoxLargerThanTheDesktopStillAnswers) {
    use_desktop(12, 4);
    std::string text(300, 'x');
    for (int i = 0; i < 30; ++i)
        text += "\nline";
    // The box cannot fit, so the test asks only that it still takes its key and that the picture
    // keeps the size of the desktop.
    EXPECT_EQ(ask(MB_YESNO, {typed('n')}, text.c_str()), IDNO);
    EXPECT_EQ(shown.substr(0, shown.find('\n')), "--- screen 12x4, no cursor, title \"\"");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 5);  // the header and four rows
}

TEST_F(DialogsTest, TheOwnerIsDisabledWhileTheBoxIsUp) {
    HWND frame = make("Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 40, 12);
    HWND inside = make("", WS_CHILD | WS_VISIBLE, 0, 0, 40, 11, frame);
    SetFocus(inside);
    drain();
    static bool enabled_during = true;
    static HWND watched = nullptr;
    watched = frame;
    // A click on the owner while the box is up goes nowhere; the box then takes Enter.
    BackendEvent probe = mouse(BackendEvent::Kind::MouseDown, 1, 11);
    // Clears what creation and focus produced, so that only messages from the time of the box are
    // checked below.
    received().clear();
    // The child is passed as the owner, while the test watches its top-level frame.
    EXPECT_EQ(ask(MB_OKCANCEL,
                  {probe, mouse(BackendEvent::Kind::MouseUp, 1, 11), key(BackendKey::Escape)},
                  "Busy", inside),
              IDCANCEL);
    enabled_during = IsWindowEnabled(watched) != FALSE;
    EXPECT_TRUE(enabled_during);  // enabled again afterwards
    for (const Received &r : received())
        EXPECT_NE(r.message, WM_LBUTTONDOWN) << "the owner heard a click";
    EXPECT_EQ(GetFocus(), inside);  // the focus comes back
    // The owner's child paints what the box covered.
    received().clear();
    // The ask helper closed the input, so it is opened again before the remaining paint messages
    // are drained.
    desktop->keep_input_open(true);
    drain();
    EXPECT_EQ(names_for(inside), (std::vector<std::string>{"NCPAINT", "PAINT", "ERASE"}));
}

TEST_F(DialogsTest, AClickOnAButtonAnswers) {
    // The Cancel button of an OK/Cancel box "Save?" on a 40x12 desktop sits on row 7.
    std::vector<BackendEvent> clicks;
    // Only column 22 adds events, so the list ends up as one press and one release there. With a
    // single line of text the box has 6 rows and starts on row 3, below which come a blank, the
    // text, another blank and then the buttons on row 7.
    for (int column = 0; column < 40; ++column)
        if (column == 22) {
            clicks.push_back(mouse(BackendEvent::Kind::MouseDown, column, 7));
            clicks.push_back(mouse(BackendEvent::Kind::MouseUp, column, 7));
        }
    EXPECT_EQ(ask(MB_OKCANCEL, clicks), IDCANCEL) << shown;
    // Pressing on a button and releasing elsewhere does nothing; Enter then answers.
    SetUp();
    // The release at column 2, row 2 is outside the button, so the click itself does not answer.
    // Cancel and not OK as the result shows that the press alone had moved the focus.
    EXPECT_EQ(ask(MB_OKCANCEL, {mouse(BackendEvent::Kind::MouseDown, 22, 7),
                                mouse(BackendEvent::Kind::MouseUp, 2, 2), key(BackendKey::Enter)}),
              IDCANCEL);  // the press moved the focus to Cancel
}

TEST_F(DialogsTest, AQuitEndsTheBoxAndIsKeptForTheCaller) {
    // The quit is already waiting when the box opens, so the box ends at once with No, the answer
    // that Escape would give. GetMessage then still returns FALSE with the code 5, which shows
    // that the box passed the quit on.
    PostQuitMessage(5);
    EXPECT_EQ(MessageBox(nullptr, "text", nullptr, MB_YESNO), IDNO);
    MSG m;
    EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.wParam, 5u);
}

// A dialog of the template kind later dialogs use: its procedure sees the usual messages.
std::vector<std::string> dialog_log;

BOOL logging_dialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        dialog_log.push_back("init " + std::to_string(lParam));
        SetDlgItemText(dialog, 10, "changed");
        return TRUE;
    case WM_COMMAND:
        dialog_log.push_back("command " + std::to_string(LOWORD(wParam)));
        // The results 40 and 41 differ from the button ids, so the value the caller gets must come
        // from EndDialog.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            EndDialog(dialog, LOWORD(wParam) == IDOK ? 40 : 41);
        return TRUE;
    default:
        return FALSE;
    }
}

TEST_F(DialogsTest, TemplatesControlsAndTheDialogProcedure) {
    DialogTemplate t;
    t.caption = "Test";
    // Sizes are in dialog units, 4 to a column and 8 to a row, so this is 30 columns by 4 rows.
    t.width = 30 * 4;
    t.height = 4 * 8;
    t.style = DS_CENTER;
    t.items = {{"STATIC", "label", 10, 4, 0, 20 * 4, 8, SS_LEFT},
               {"BUTTON", "&Apply", 11, 4, 16, 10 * 4, 8, WS_TABSTOP | BS_PUSHBUTTON},
               {"BUTTON", "OK", IDOK, 60, 16, 10 * 4, 8, WS_TABSTOP | BS_DEFPUSHBUTTON}};
    register_dialog_template("TestDialog", t);
    dialog_log.clear();
    // A plain letter works as a mnemonic here because the focus is on a button and not in a field
    // that takes text.
    push(typed('a'));              // the mnemonic of Apply
    push(key(BackendKey::Enter));  // the focus is on Apply now: Enter presses it
    push(key(BackendKey::Tab));    // to OK
    push(key(BackendKey::Enter));
    desktop->push_dump(false);
    std::string seen;
    desktop->set_dump_writer([&seen](const std::string &d) { seen = d; });
    EXPECT_EQ(DialogBoxParam(nullptr, "TestDialog", nullptr, logging_dialog, 7), 40);
    // The 7 is the parameter handed to WM_INITDIALOG. The letter and the first Enter each press
    // Apply, giving 11 twice, and Enter after Tab presses OK, giving 1.
    EXPECT_EQ(dialog_log,
              (std::vector<std::string>{"init 7", "command 11", "command 11", "command 1"}));
    EXPECT_EQ(DialogBox(nullptr, "NoSuchDialog", nullptr, logging_dialog), -1);
    // One control of an unknown class makes the whole dialog fail with -1, and the check below
    // shows that no half-built window is left behind.
    t.items.push_back({"NOSUCHCLASS", "", 12, 0, 0, 4, 8, 0});
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, t, nullptr, logging_dialog, 0), -1);
    EXPECT_EQ(FindWindow("QuillDialog", nullptr), nullptr);
}

TEST_F(DialogsTest, DialogUnitsAndItemAccess) {
    RECT r{0, 0, 40, 16};
    MapDialogRect(nullptr, &r);
    // 40 units divided by 4 are 10 columns, and 16 divided by 8 are 2 rows.
    EXPECT_EQ(r.right, 10);  // 4 units a column, 8 a row on a character desktop
    EXPECT_EQ(r.bottom, 2);
    EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(1, 1));
    HWND parent = make("", WS_VISIBLE, 0, 0, 20, 5);
    // The lower-case class name shows that the lookup ignores case. For a child window the menu
    // argument carries the control id, here 5.
    HWND label = CreateWindow("static", "text", WS_CHILD | WS_VISIBLE | SS_CENTER, 0, 0, 10, 1,
                              parent, reinterpret_cast<HMENU>(5), nullptr, nullptr);
    ASSERT_NE(label, nullptr);  // the control classes are always there
    // Room for two characters and the terminator, so "text" is cut to "te" and the returned length
    // leaves out the terminator.
    char buffer[3];
    EXPECT_EQ(GetDlgItemText(parent, 5, buffer, sizeof buffer), 2u);
    EXPECT_STREQ(buffer, "te");
    // No control has the id 6: the length is 0 and the buffer is emptied, so the earlier "te" does
    // not remain.
    EXPECT_EQ(GetDlgItemText(parent, 6, buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "");
    drain();
    // Four characters in a label ten wide leave 6 columns, 3 of them before the text.
    EXPECT_EQ(desktop->row_text(0), "   text");  // centred
}

}  // namespace
}  // namespace quill
