/*
 * Drives menus on a 40 by 12 headless desktop with queued keys and mouse events, and checks what
 * the frame window is told and what is drawn. SetUp builds the desktop, the menu and a focused
 * frame; a test queues its input first and then calls run, which dispatches messages until the
 * input ends. The frame's procedure writes the menu messages it gets into a shared journal, which
 * the tests read afterwards. Further tests call the menu functions directly, and the last one
 * moves a child window in a frame that has a menu row.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/menus.h"
#include "platform/windows.h"
#include "support/headless_keys.h"

namespace quill {
namespace {

constexpr UINT ID_OPEN = 11;
constexpr UINT ID_EXIT = 12;
constexpr UINT ID_UNDO = 21;
constexpr UINT ID_CUT = 22;
constexpr UINT ID_PASTE = 23;

// A flat table of nested menus: an MF_POPUP entry is followed by its own items, and MF_END marks
// the last entry of a level. Exit therefore closes the File pull-down, and Edit, with both flags,
// is the last title on the bar, its items running on to Paste. The result is a bar of two titles,
// at positions 0 and 1.
const std::vector<MenuResourceItem> TEST_MENU = {
    {"&File", 0, MF_POPUP},      {"&Open...", ID_OPEN, 0},        {nullptr, 0, MF_SEPARATOR},
    {"E&xit", ID_EXIT, MF_END},  {"&Edit", 0, MF_POPUP | MF_END}, {"&Undo\tu", ID_UNDO, 0},
    {"Cu&t", ID_CUT, MF_GRAYED}, {"&Paste", ID_PASTE, MF_END},
};

std::vector<std::string> journal;  // what the frame was told, in order

// Turns menu messages into journal lines that the tests compare as text, so a change of wording
// here must be made in the tests too.
LRESULT frame_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITMENU:
        journal.push_back("INITMENU");
        return 0;
    case WM_INITMENUPOPUP:
        journal.push_back("INITMENUPOPUP " + std::to_string(LOWORD(lParam)));
        return 0;
    case WM_MENUSELECT:
        // The closing value 0xFFFF has every flag bit set, MF_POPUP among them, so it must be
        // tested first. Selecting a plain item leaves no entry.
        if (LOWORD(lParam) == 0xFFFF)
            journal.push_back("MENUSELECT closed");
        else if (LOWORD(lParam) & MF_POPUP)
            journal.push_back("MENUSELECT popup");
        return 0;
    case WM_COMMAND:
        journal.push_back("COMMAND " + std::to_string(LOWORD(wParam)));
        return 0;
    // Answered here so that it does not reach DefWindowProc, whose usual reply is to destroy the
    // window.
    case WM_CLOSE:
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

class MenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        windows_reset();
        journal.clear();
        auto made = std::make_unique<HeadlessBackend>(40, 12);
        // The plain pointer is taken before the move: ownership goes to desktop_install, and the
        // tests keep this one to queue input and read the screen.
        desktop = made.get();
        desktop_install(std::move(made));
        register_menu_resource("TestMenu", TEST_MENU);
        WNDCLASS wc{};
        wc.lpfnWndProc = frame_procedure;
        wc.lpszClassName = "Frame";
        ASSERT_TRUE(RegisterClass(&wc));
        menu = LoadMenu(nullptr, "TestMenu");
        ASSERT_NE(menu, nullptr);
        frame = CreateWindow("Frame", "F", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 40, 12, nullptr, menu,
                             nullptr, nullptr);
        ASSERT_NE(frame, nullptr);
        SetFocus(frame);
    }
    void TearDown() override { windows_reset(); }

    void keys(const char *text) { test::push_keys(*desktop, text); }
    void mouse(BackendEvent::Kind kind, int x, int y) {
        BackendEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        desktop->push_event(e);
    }
    // Runs messages until the input has ended and everything is handled.
    void run() {
        MSG message;
        while (GetMessage(&message, nullptr, 0, 0)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }
    // Compares the whole entry, so command 1 would not be found in "COMMAND 11".
    bool chosen(UINT id) const {
        for (const std::string &entry : journal)
            if (entry == "COMMAND " + std::to_string(id))
                return true;
        return false;
    }
    int commands() const {
        int n = 0;
        // rfind from position 0 can match only at the start of the entry, which makes this a
        // prefix test.
        for (const std::string &entry : journal)
            n += entry.rfind("COMMAND", 0) == 0;
        return n;
    }

    HeadlessBackend *desktop = nullptr;
    HMENU menu = nullptr;
    HWND frame = nullptr;
};

TEST_F(MenusTest, BarIsDrawnOnTheMenuRow) {
    run();
    EXPECT_EQ(desktop->row_text(0), " File  Edit");
}

TEST_F(MenusTest, AltLetterOpensAndArrowsChoose) {
    keys("<A-e>");
    // The dump is queued between the keys, so it shows the pull-down as it is once opened and
    // before the arrows and Enter act on it. Nothing is handled until run, so the writer can still
    // be set below.
    desktop->push_dump(false);
    keys("<Down><Down><Enter>");
    std::string dumped;
    desktop->set_dump_writer([&dumped](const std::string &d) { dumped += d; });
    run();
    // The highlight passes the greyed Cut and stops on Paste.
    EXPECT_TRUE(chosen(ID_PASTE));
    EXPECT_EQ(commands(), 1);
    // Stops the test here if the journal is short, as the next lines index its first three
    // entries.
    ASSERT_GE(journal.size(), 3u);
    EXPECT_EQ(journal[0], "INITMENU");
    EXPECT_EQ(journal[1], "MENUSELECT popup");
    // The 1 is the position of Edit on the bar, counted from 0.
    EXPECT_EQ(journal[2], "INITMENUPOPUP 1");
    EXPECT_NE(dumped.find("| Undo   u |"), std::string::npos) << dumped;
    EXPECT_NE(dumped.find("| Cut"), std::string::npos) << dumped;
    EXPECT_NE(std::find(journal.begin(), journal.end(), "MENUSELECT closed"), journal.end());
}

TEST_F(MenusTest, GreyedItemsCannotBeChosen) {
    struct Case {
        const char *keys;
        UINT expected;  // 0: nothing chosen
    };
    const Case cases[] = {
        {"<A-e>t", 0},                            // the greyed Cut by its mnemonic
        {"<A-e><Down><Esc><Esc>", 0},             // backed out
        {"<A-e>u", ID_UNDO},                      // a mnemonic chooses at once
        {"<F10><Right><Left><Enter>o", ID_OPEN},  // F10, then along the bar
        {"<A-f>x", ID_EXIT},
        {"<F10><Esc>", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        journal.clear();
        windows_reset();
        // The last run used up its desktop's input, so each case gets a new desktop, menu and
        // frame. The keys must be queued after this call, since it replaces the desktop they go
        // to.
        SetUp();
        keys(c.keys);
        run();
        if (c.expected == 0)
            EXPECT_EQ(commands(), 0);
        else
            EXPECT_TRUE(chosen(c.expected));
    }
}

TEST_F(MenusTest, MouseDragAndReleaseChooses) {
    // "Edit" is at columns 6..10 of row 0; the pull-down's items start on row 2.
    mouse(BackendEvent::Kind::MouseDown, 7, 0);
    // With the button still down the pointer passes over Undo on row 2 and ends on row 4, which is
    // Paste; Cut lies between them on row 3.
    mouse(BackendEvent::Kind::MouseMove, 8, 2);
    mouse(BackendEvent::Kind::MouseMove, 8, 4);
    mouse(BackendEvent::Kind::MouseUp, 8, 4);
    run();
    EXPECT_TRUE(chosen(ID_PASTE));
}

TEST_F(MenusTest, ClickOnTitleKeepsItOpenAndClickOutsideCloses) {
    mouse(BackendEvent::Kind::MouseDown, 2, 0);
    mouse(BackendEvent::Kind::MouseUp, 2, 0);
    // Queued after the release and before the click outside, so finding "Open..." in the dump
    // proves that the release on the title left the pull-down open.
    desktop->push_dump(false);
    mouse(BackendEvent::Kind::MouseDown, 30, 9);
    mouse(BackendEvent::Kind::MouseUp, 30, 9);
    std::string dumped;
    desktop->set_dump_writer([&dumped](const std::string &d) { dumped += d; });
    run();
    EXPECT_NE(dumped.find("| Open..."), std::string::npos) << dumped;
    EXPECT_EQ(commands(), 0);
}

TEST_F(MenusTest, ReleaseOnGreyedItemChoosesNothing) {
    mouse(BackendEvent::Kind::MouseDown, 7, 0);
    mouse(BackendEvent::Kind::MouseMove, 8, 3);
    mouse(BackendEvent::Kind::MouseUp, 8, 3);
    // Backs out of the pull-down and then the bar, in case the release left the menu open.
    keys("<Esc><Esc>");
    run();
    EXPECT_EQ(commands(), 0);
}

TEST_F(MenusTest, StateCalls) {
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    HMENU edit = GetSubMenu(menu, 1);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GetSubMenu(menu, 2), nullptr);
    EXPECT_EQ(GetMenu(frame), menu);
    EXPECT_EQ(GetMenuItemID(edit, 1), ID_CUT);
    // File is a pull-down and has no command of its own, so asking for its id gives the not-found
    // value.
    EXPECT_EQ(GetMenuItemID(menu, 0), MENU_NOT_FOUND);
    // By command, from the bar: pull-downs are searched.
    EXPECT_EQ(GetMenuState(menu, ID_CUT, MF_BYCOMMAND), MF_GRAYED);
    // The call returns the state before the change, so the next line has to read the new one back.
    EXPECT_EQ(EnableMenuItem(menu, ID_CUT, MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(GetMenuState(menu, ID_CUT, MF_BYCOMMAND), MF_ENABLED);
    // Position 0 of the Edit pull-down is Undo; the check set by position is then read back by
    // command from the bar.
    EXPECT_EQ(CheckMenuItem(edit, 0, MF_BYPOSITION | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(menu, ID_UNDO, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION), MF_POPUP);
    EXPECT_EQ(GetMenuState(GetSubMenu(menu, 0), 1, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(EnableMenuItem(menu, 999, MF_GRAYED), MENU_NOT_FOUND);
    EXPECT_EQ(GetMenuState(nullptr, ID_CUT, MF_BYCOMMAND), MENU_NOT_FOUND);

    ASSERT_TRUE(ModifyMenu(menu, ID_OPEN, MF_BYCOMMAND | MF_STRING, ID_OPEN, "&1 /tmp/a.txt"));
    char text[8];
    // The 8-byte buffer holds 7 characters and the terminating null, so "&1 /tmp/a.txt" is cut to
    // "&1 /tmp" and 7 is returned.
    EXPECT_EQ(GetMenuString(menu, ID_OPEN, text, sizeof text, MF_BYCOMMAND), 7);
    EXPECT_STREQ(text, "&1 /tmp");
    EXPECT_FALSE(ModifyMenu(menu, 999, MF_BYCOMMAND, 1, "x"));

    std::string accelerator;
    char mnemonic = 0;
    // The text is split at the tab, the ampersand is dropped and the letter after it comes back in
    // lower case: S gives 's'.
    EXPECT_EQ(menu_shown_text("&Search again\tF3", &accelerator, &mnemonic), "Search again");
    EXPECT_EQ(accelerator, "F3");
    EXPECT_EQ(mnemonic, 's');
    // A doubled ampersand shows as one and marks no mnemonic, so the C of Chips is the one found.
    // The accelerator pointer may be null.
    EXPECT_EQ(menu_shown_text("Fish && &Chips", nullptr, &mnemonic), "Fish & Chips");
    EXPECT_EQ(mnemonic, 'c');

    EXPECT_EQ(LoadMenu(nullptr, "NoSuchMenu"), nullptr);
    // Destroying the bar destroys its pull-downs too, so this comes last: the handles are of no
    // use after it.
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(edit));
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

LRESULT painted_child(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        // BeginPaint marks the window's update area as painted; without it WM_PAINT would keep
        // coming and the loops that drain the queue would not end.
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        TextOut(dc, 0, 0, "child", 5);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(MenusTest, WhatAMovedChildLeavesIsErasedUnderTheMenuRow) {
    desktop->keep_input_open(true);
    WNDCLASS wc{};
    wc.lpfnWndProc = painted_child;
    wc.lpszClassName = "Child";
    ASSERT_TRUE(RegisterClass(&wc));
    WNDCLASS white{};
    white.lpfnWndProc = DefWindowProc;
    // The frame needs a background brush, because it is the frame's erasing that must clear the
    // row the child leaves.
    white.hbrBackground = GetStockObject(WHITE_BRUSH);
    white.lpszClassName = "WhiteFrame";
    ASSERT_TRUE(RegisterClass(&white));
    HWND big = CreateWindow("WhiteFrame", "W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 40, 12,
                            nullptr, LoadMenu(nullptr, "TestMenu"), nullptr, nullptr);
    HWND child = CreateWindow("Child", "", WS_CHILD | WS_VISIBLE, 0, 10, 10, 1, big, nullptr,
                              nullptr, nullptr);
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&message);
    // The menu takes row 0 of the screen, so client row 10 is screen row 11, and client row 4
    // below is screen row 5.
    EXPECT_EQ(desktop->row_text(11), "child");
    SetWindowPos(child, nullptr, 0, 4, 10, 1, SWP_NOZORDER);
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&message);
    EXPECT_EQ(desktop->row_text(5), "child");
    EXPECT_EQ(desktop->row_text(11), "");
}

}  // namespace
}  // namespace quill
