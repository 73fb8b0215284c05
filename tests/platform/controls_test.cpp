#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/headless.h"
#include "platform/windows.h"
#include "support/headless_keys.h"

namespace quill {
namespace {

constexpr int ID_COMBO = 101;
constexpr int ID_LIST = 102;
constexpr int ID_CHECK = 103;
constexpr int ID_RADIO_A = 104;
constexpr int ID_RADIO_B = 105;
constexpr int ID_EDIT = 106;

DialogTemplate test_template() {
    DialogTemplate t;
    t.caption = "Test";
    t.width = 200;
    t.height = 96;
    t.style = DS_MODALFRAME | DS_CENTER;
    // Each row gives class, text, id, position, size and style, and the order of the rows is the
    // Tab order. WS_GROUP opens a group that lasts until the next one, so Beta, which lacks it,
    // shares Alpha's group. Beta has no WS_TABSTOP either and is reached by arrow, mnemonic or
    // mouse.
    t.items = {
        {"STATIC", "&Pattern:", -1, 4, 0, 60, 8, SS_LEFT},
        {"COMBOBOX", "", ID_COMBO, 4, 8, 120, 40, WS_TABSTOP | WS_GROUP | CBS_DROPDOWN},
        {"LISTBOX", "", ID_LIST, 4, 24, 60, 24, WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_SORT},
        {"BUTTON", "&Ignore", ID_CHECK, 80, 24, 60, 8, WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX},
        {"BUTTON", "&Alpha", ID_RADIO_A, 80, 32, 60, 8, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
        {"BUTTON", "&Beta", ID_RADIO_B, 80, 40, 60, 8, BS_AUTORADIOBUTTON},
        {"EDIT", "", ID_EDIT, 4, 56, 40, 8, WS_TABSTOP | WS_GROUP},
        {"BUTTON", "OK", IDOK, 40, 80, 40, 8, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
        {"BUTTON", "Cancel", IDCANCEL, 100, 80, 40, 8, WS_TABSTOP},
    };
    return t;
}

// What the dialog saw at OK: filled in by the procedure.
struct Outcome {
    std::string combo;
    std::string edit;
    // The starting values here and below are ones the controls do not report: a list with no
    // selection gives -1 and these buttons give 0 or 1. A field the procedure never filled
    // therefore fails its comparison.
    int list = -2;
    UINT check = 9;
    UINT radio_a = 9;
    UINT radio_b = 9;
    std::vector<std::string> notes;  // "id:code" of the notifications
};

// These are globals because the dialog procedure is a plain function and cannot reach the fixture.
Outcome outcome;
std::function<void(HWND)> on_init;

BOOL test_procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        SendDlgItemMessage(dialog, ID_EDIT, EM_LIMITTEXT, 5, 0);
        // The items are added out of order, so the indexes the tests expect (apple 0, banana 1,
        // cherry 2, pear 3, plum 4) hold only if LBS_SORT works.
        for (const char *item : {"pear", "apple", "plum", "banana", "cherry"})
            SendDlgItemMessage(dialog, ID_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        for (const char *item : {"newest", "older"})
            SendDlgItemMessage(dialog, ID_COMBO, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        // Alpha starts checked, so a case that leaves the radio buttons alone expects radio_a 1
        // and radio_b 0.
        CheckRadioButton(dialog, ID_RADIO_A, ID_RADIO_B, ID_RADIO_A);
        // Called last, so that the hook finds the lists filled and the radio button set.
        if (on_init)
            on_init(dialog);
        // TRUE leaves the first focus to the dialog manager, which gives it to the first tab stop,
        // here the combo box. The key sequences below count their Tabs from there.
        return TRUE;
    case WM_COMMAND: {
        // The low word of wParam is the control's id and the high word its notification code.
        // Commands other than OK and Cancel are only noted, and the dialog stays up.
        int id = LOWORD(wParam);
        if (id != IDOK && id != IDCANCEL) {
            outcome.notes.push_back(std::to_string(id) + ":" + std::to_string(HIWORD(wParam)));
            return TRUE;
        }
        char text[64];
        // The controls are read before EndDialog, while their windows still exist.
        GetDlgItemText(dialog, ID_COMBO, text, sizeof text);
        outcome.combo = text;
        GetDlgItemText(dialog, ID_EDIT, text, sizeof text);
        outcome.edit = text;
        outcome.list = static_cast<int>(SendDlgItemMessage(dialog, ID_LIST, LB_GETCURSEL, 0, 0));
        outcome.check = IsDlgButtonChecked(dialog, ID_CHECK);
        outcome.radio_a = IsDlgButtonChecked(dialog, ID_RADIO_A);
        outcome.radio_b = IsDlgButtonChecked(dialog, ID_RADIO_B);
        EndDialog(dialog, id);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        windows_reset();
        clipboard_reset();
        outcome = Outcome{};
        on_init = nullptr;
        auto made = std::make_unique<HeadlessBackend>(60, 16);
        desktop = made.get();
        desktop_install(std::move(made));
    }
    void TearDown() override {
        on_init = nullptr;
        windows_reset();
        clipboard_reset();
    }
    // Runs the dialog over the keys (headless key syntax); its result.
    int run(const char *keys) {
        test::push_keys(*desktop, keys);
        return DialogBoxIndirectParam(nullptr, test_template(), nullptr, test_procedure, 0);
    }
    HeadlessBackend *desktop = nullptr;
};

TEST_F(ControlsTest, TypingGoesToTheFocusedFieldAndEnterPressesTheDefault) {
    EXPECT_EQ(run("find me<Enter>"), IDOK);
    EXPECT_EQ(outcome.combo, "find me");
}

TEST_F(ControlsTest, KeyboardRules) {
    struct Case {
        const char *keys;
        const char *combo;
        const char *edit;
        int list;
        UINT check;
        UINT radio_b;
        int result;
    };
    // In the second row three Downs go from no selection to 0, 1 and 2, and Up returns to 1. In
    // the edit row three Shift+Tabs go back from the combo box over Cancel and OK to the edit
    // field. The limit of 5 keeps "abcde", Home and Del leave "bcde", End and Backspace leave
    // "bcd", and Z makes "bcdZ".
    const Case cases[] = {
        // Tab reaches the list; type-to-find and arrows select in it.
        {"<Tab>c<Enter>", "", "", 2, 0, 0, IDOK},  // sorted: apple banana cherry pear plum
        {"<Tab><Down><Down><Down><Up><Enter>", "", "", 1, 0, 0, IDOK},  // from none
        {"<Tab>pp<Enter>", "", "", 4, 0, 0, IDOK},                      // p: pear, p again: plum
        // Space on a check box ticks it; arrows move inside a radio group and check.
        {"<Tab><Tab> <Enter>", "", "", -1, 1, 0, IDOK},
        {"<Tab><Tab><Tab><Down><Enter>", "", "", -1, 0, 1, IDOK},
        // Tab back into the group lands on the checked button, so Up checks the other one.
        {"<Tab><Tab><Tab><Down><Tab><S-Tab><Up><Enter>", "", "", -1, 0, 0, IDOK},
        // Alt+mnemonic: a button's clicks it, a label's focuses the control after it.
        {"<A-i><A-b><A-p>x<Enter>", "x", "", -1, 1, 1, IDOK},
        // The edit field keeps its limit and its cursor keys.
        {"<S-Tab><S-Tab><S-Tab>abcdefg<Home><Del><End><BS>Z<Enter>", "", "bcdZ", -1, 0, 0, IDOK},
        {"<Esc>", "", "", -1, 0, 0, IDCANCEL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        // Gives each row a new desktop and a blank outcome, since the fixture's own SetUp runs
        // only once for the whole table.
        SetUp();
        EXPECT_EQ(run(c.keys), c.result);
        // For the Escape row only the result counts.
        if (c.result != IDOK)
            continue;
        EXPECT_EQ(outcome.combo, c.combo);
        EXPECT_EQ(outcome.edit, c.edit);
        EXPECT_EQ(outcome.list, c.list);
        EXPECT_EQ(outcome.check, c.check);
        EXPECT_EQ(outcome.radio_b, c.radio_b);
        // One button of the pair must be checked and the other not, so Alpha's expected state
        // follows from Beta's.
        EXPECT_EQ(outcome.radio_a, c.radio_b ? 0u : 1u);
    }
}

// An edit field holds characters: the cursor keys, Backspace and Delete move over and take
// whole characters, wide ones included, and the limit never cuts one in half.
TEST_F(ControlsTest, AnEditFieldEditsWholeCharacters) {
    struct Case {
        const char *keys;
        const char *combo;
        const char *edit;
    };
    const Case cases[] = {
        {"caf\xc3\xa9<BS>e<Enter>", "cafe", ""},
        {"\xe6\x97\xa5\xe6\x9c\xac<Left><BS>x<Enter>", "x\xe6\x9c\xac", ""},
        {"a\xf0\x9f\x98\x80"
         "b<Home><Right><Del><Enter>",
         "ab", ""},
        {"e\xcc\x81t\xc3\xa9<Home><Del><Enter>", "t\xc3\xa9", ""},  // e and its mark go as one
        {"na\xc3\xafve<Left><Left><Left><BS>\xc3\xaf<Enter>", "n\xc3\xaf\xc3\xafve", ""},
        // The edit field holds 5 bytes: the third "é" does not fit and is refused whole.
        {"<S-Tab><S-Tab><S-Tab>\xc3\xa9\xc3\xa9\xc3\xa9<Enter>", "", "\xc3\xa9\xc3\xa9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        SetUp();
        EXPECT_EQ(run(c.keys), IDOK);
        EXPECT_EQ(outcome.combo, c.combo);
        EXPECT_EQ(outcome.edit, c.edit);
    }
}

// The terminal's own cursor stands on the caret of the focused field, and nowhere while a control
// without one (a list, a button) has the focus in a dialog.
TEST_F(ControlsTest, TheDesktopCursorFollowsTheFocusedFieldsCaret) {
    struct Seen {
        DesktopBackend::CursorPlace place;
        POINT at;
        POINT expected;
    };
    std::vector<Seen> seen;
    desktop->set_dump_writer([&](const std::string &) {
        Seen s{};
        int column = 0, row = 0;
        s.place = desktop->cursor_place(&column, &row);
        s.at = POINT{column, row};
        RECT r{};
        GetWindowRect(GetFocus(), &r);
        char text[32] = "";
        GetWindowText(GetFocus(), text, sizeof text);
        s.expected = POINT{r.left + static_cast<int>(std::strlen(text)), r.top};
        seen.push_back(s);
    });
    for (const char *step : {"ab", "<Left>", "<Tab>", "<Tab><Tab><Tab>xyz", "<Tab>"}) {
        test::push_keys(*desktop, step);
        desktop->push_dump(false);
    }
    BackendEvent escape;
    escape.kind = BackendEvent::Kind::Key;
    escape.key = BackendKey::Escape;
    desktop->push_event(escape);
    DialogBoxIndirectParam(nullptr, test_template(), nullptr, test_procedure, 0);
    ASSERT_EQ(seen.size(), 5u);
    using Place = DesktopBackend::CursorPlace;
    EXPECT_EQ(seen[0].place, Place::at);  // after "ab" in the combo's field
    EXPECT_EQ(seen[0].at.x, seen[0].expected.x);
    EXPECT_EQ(seen[0].at.y, seen[0].expected.y);
    EXPECT_EQ(seen[1].place, Place::at);  // one cell back
    EXPECT_EQ(seen[1].at.x, seen[0].expected.x - 1);
    EXPECT_EQ(seen[2].place, Place::hidden);  // the list box
    EXPECT_EQ(seen[3].place, Place::at);      // the edit field, after "xyz"
    EXPECT_EQ(seen[3].at.x, seen[3].expected.x);
    EXPECT_EQ(seen[3].at.y, seen[3].expected.y);
    EXPECT_EQ(seen[4].place, Place::hidden);  // OK
}

TEST_F(ControlsTest, ComboListChoosesAndTellsItsDialog) {
    // Down in a drop-down combo box takes the next entry of its list.
    EXPECT_EQ(run("<Down><Down><Enter>"), IDOK);
    EXPECT_EQ(outcome.combo, "older");  // sorted? no: in the order added
    // The notes may hold other notifications too, so it is enough that one of them is the combo
    // box's selection change.
    bool told = false;
    for (const std::string &note : outcome.notes)
        told = told || note == std::to_string(ID_COMBO) + ":" + std::to_string(CBN_SELCHANGE);
    EXPECT_TRUE(told);
}

TEST_F(ControlsTest, ClipboardKeysInAnEditField) {
    // Ctrl+A and Ctrl+C copy "hello", End drops the selection so that the space is appended
    // instead of replacing it, and Ctrl+V adds the copy.
    EXPECT_EQ(run("<A-p>hello<C-a><C-c><End> <C-v><Enter>"), IDOK);
    EXPECT_EQ(outcome.combo, "hello hello");
}

TEST_F(ControlsTest, MouseOnControls) {
    // Coordinates are found from the controls themselves, so the test follows the layout.
    on_init = [this](HWND dialog) {
        // Queues a press and a release at an offset from the control's corner in screen
        // coordinates. This happens during WM_INITDIALOG, so the clicks wait in the queue until
        // the dialog starts to take input.
        auto click_on = [this](HWND control, int dx, int dy) {
            RECT r;
            GetWindowRect(control, &r);
            for (BackendEvent::Kind kind :
                 {BackendEvent::Kind::MouseDown, BackendEvent::Kind::MouseUp}) {
                BackendEvent e;
                e.kind = kind;
                e.x = r.left + dx;
                e.y = r.top + dy;
                desktop->push_event(e);
            }
        };
        click_on(GetDlgItem(dialog, ID_CHECK), 1, 0);
        click_on(GetDlgItem(dialog, ID_RADIO_B), 1, 0);
        click_on(GetDlgItem(dialog, ID_LIST), 1, 1);  // the second row: banana
        // The click on OK ends the dialog, which is why run can be given no keys.
        click_on(GetDlgItem(dialog, IDOK), 2, 0);
    };
    EXPECT_EQ(run(""), IDOK);
    EXPECT_EQ(outcome.check, 1u);
    EXPECT_EQ(outcome.radio_b, 1u);
    EXPECT_EQ(outcome.radio_a, 0u);
    EXPECT_EQ(outcome.list, 1);
}

// A button is clicked only when the mouse goes down and comes up on it: let go elsewhere, a
// check box and a radio button keep their state and a push button does nothing.
TEST_F(ControlsTest, APressLetGoOffTheButtonClicksNothing) {
    on_init = [this](HWND dialog) {
        auto mouse = [this](BackendEvent::Kind kind, HWND on) {
            RECT r;
            GetWindowRect(on, &r);
            BackendEvent e;
            e.kind = kind;
            e.x = r.left + 1;
            e.y = r.top;
            desktop->push_event(e);
        };
        auto press_and_let_go = [&mouse](HWND down_on, HWND up_on) {
            mouse(BackendEvent::Kind::MouseDown, down_on);
            mouse(BackendEvent::Kind::MouseUp, up_on);
        };
        HWND elsewhere = GetDlgItem(dialog, ID_EDIT);
        press_and_let_go(GetDlgItem(dialog, ID_CHECK), elsewhere);
        press_and_let_go(GetDlgItem(dialog, ID_RADIO_B), elsewhere);
        press_and_let_go(GetDlgItem(dialog, IDCANCEL), elsewhere);
        press_and_let_go(GetDlgItem(dialog, IDOK), GetDlgItem(dialog, IDOK));
    };
    EXPECT_EQ(run(""), IDOK);
    EXPECT_EQ(outcome.check, 0u);
    EXPECT_EQ(outcome.radio_a, 1u);
    EXPECT_EQ(outcome.radio_b, 0u);
}

TEST_F(ControlsTest, ListAndComboMessages) {
    on_init = [](HWND dialog) {
        HWND list = GetDlgItem(dialog, ID_LIST);
        EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 5);
        // A start of -1 searches from the top. The match is by prefix and ignores case, so "CH"
        // finds cherry at 2, while the exact search below refuses "plu" for plum.
        EXPECT_EQ(SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>("CH")),
                  2);
        EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>("plu")),
                  LB_ERR);
        EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 9, 0), LB_ERR);
        EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 3, 0), 4);
        // Deleting returns the number of items left. The later ones move up, so index 0 now holds
        // banana, six characters long.
        EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 0, 0), 4);
        char text[16];
        EXPECT_EQ(SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text)), 6);
        EXPECT_STREQ(text, "banana");
        EXPECT_EQ(SendMessage(list, LB_GETTEXT, 7, reinterpret_cast<LPARAM>(text)), LB_ERR);
        HWND combo = GetDlgItem(dialog, ID_COMBO);
        EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
        // Selecting an entry also puts its text in the field: entry 1 is "older", hence the length
        // of 5 below.
        EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 1, 0), 1);
        EXPECT_EQ(GetWindowTextLength(combo), 5);
        SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
        EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
        SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
        EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
        SetDlgItemInt(dialog, ID_EDIT, 42, FALSE);
        BOOL ok = FALSE;
        EXPECT_EQ(GetDlgItemInt(dialog, ID_EDIT, &ok, FALSE), 42u);
        EXPECT_TRUE(ok);
        // One trailing letter makes the whole text invalid. The value is then 0, which a real zero
        // would give too, so only the flag tells them apart.
        SetDlgItemText(dialog, ID_EDIT, "4x");
        EXPECT_EQ(GetDlgItemInt(dialog, ID_EDIT, &ok, FALSE), 0u);
        EXPECT_FALSE(ok);
        SetDlgItemText(dialog, ID_EDIT, "far too long");  // cut at the limit of 5
        EXPECT_EQ(GetWindowTextLength(GetDlgItem(dialog, ID_EDIT)), 5);
        // Ended from within initialisation, so the dialog returns without needing any input.
        EndDialog(dialog, IDCANCEL);
    };
    EXPECT_EQ(run(""), IDCANCEL);
}

// Each combo box message that belongs to its list acts on the list, and what the list chooses
// shows in the field.
TEST_F(ControlsTest, ComboBoxMessagesActOnItsList) {
    on_init = [](HWND dialog) {
        HWND combo = GetDlgItem(dialog, ID_COMBO);  // holds "newest", "older", unsorted
        struct Step {
            UINT message;
            WPARAM wParam;
            const char *text;  // lParam (null: 0)
            LRESULT result;
            const char *field;  // the field's text after the step (null: not looked at)
        };
        const WPARAM top = static_cast<WPARAM>(-1);
        const Step steps[] = {
            {CB_INSERTSTRING, 0, "first", 0, nullptr},  // first newest older
            {CB_ADDSTRING, 0, "last", 3, nullptr},      // first newest older last
            {CB_GETCOUNT, 0, nullptr, 4, nullptr},
            {CB_FINDSTRING, top, "OL", 2, nullptr},  // a prefix, in any case
            {CB_FINDSTRINGEXACT, top, "old", CB_ERR, nullptr},
            {CB_FINDSTRINGEXACT, top, "LAST", 3, nullptr},
            {CB_GETLBTEXTLEN, 1, nullptr, 6, nullptr},
            {CB_DELETESTRING, 0, nullptr, 3, nullptr},  // newest older last
            {CB_SELECTSTRING, top, "la", 2, "last"},
            {CB_GETCURSEL, 0, nullptr, 2, nullptr},
            {CB_SETCURSEL, 0, nullptr, 0, "newest"},
            {CB_RESETCONTENT, 0, nullptr, 0, nullptr},
            {CB_GETCOUNT, 0, nullptr, 0, nullptr},
        };
        for (const Step &step : steps) {
            if (step.message == CB_RESETCONTENT) {
                char item[16] = {};
                EXPECT_EQ(SendMessage(combo, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(item)), 4);
                EXPECT_STREQ(item, "last");
                EXPECT_EQ(SendMessage(combo, CB_SETEDITSEL, 0, MAKELPARAM(1, 3)), TRUE);
                EXPECT_EQ(SendMessage(combo, CB_GETEDITSEL, 0, 0), MAKELONG(1, 3));
            }
            LPARAM lParam = step.text != nullptr ? reinterpret_cast<LPARAM>(step.text) : 0;
            EXPECT_EQ(SendMessage(combo, step.message, step.wParam, lParam), step.result)
                << "message 0x" << std::hex << step.message;
            if (step.field != nullptr) {
                char field[16] = {};
                GetWindowText(combo, field, sizeof field);
                EXPECT_STREQ(field, step.field) << "message 0x" << std::hex << step.message;
            }
        }
        EndDialog(dialog, IDCANCEL);
    };
    EXPECT_EQ(run(""), IDCANCEL);
}

}  // namespace
}  // namespace quill
