/*
 * Runs the window layer against a test desktop and checks which messages reach window procedures,
 * in what order, and what ends up in the character cells. A typical test creates windows with
 * make, pushes backend events or calls the API, lets drain work through the queue, then compares
 * the log in received() with the expected names. That log is shared by the windows of a test, so
 * it is cleared before the step under test; otherwise creation and first-paint messages would be
 * counted too. Creating a visible window does not paint it, so tests that look at the desktop or
 * expect a quiet queue drain first.
 */
#include "platform/windows.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clipboard.h"
#include "platform/gdi.h"
#include "platform/wsys_support.h"

namespace quill {
namespace {

using Names = std::vector<std::string>;

class WindowsTest : public WsysTest {};

TEST_F(WindowsTest, LifeOfAWindowInOrder) {
    // At 20 by 5 with no border or scroll bar, the client area equals the window, so the WM_SIZE
    // at index 2 carries 20 in its low word and 5 in its high word.
    HWND w = make("Title", WS_OVERLAPPED | WS_VISIBLE, 2, 1, 20, 5);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(names_for(w), (Names{"NCCREATE", "CREATE", "SIZE"}));
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(received()[2].lParam)), 20);
    EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(received()[2].lParam)), 5);
    received().clear();

    // Painting waits for the queue. The window stands at column 2 of row 1, so text painted at its
    // client origin appears after two blanks.
    drain();
    EXPECT_EQ(names_for(w), (Names{"NCPAINT", "PAINT", "ERASE"}));
    EXPECT_EQ(desktop->row_text(1), "  hello");
    EXPECT_EQ(desktop->title(), "Title");
    received().clear();

    // A resize tells the new client size, and the window paints once more.
    MoveWindow(w, 0, 6, 30, 6, TRUE);
    // Both messages are sent inside MoveWindow, before the queue runs, with the size ahead of the
    // move. The repaint only follows in the drain.
    EXPECT_EQ(names_for(w), (Names{"SIZE", "MOVE"}));
    drain();
    EXPECT_EQ(desktop->row_text(6), "hello");
    EXPECT_EQ(desktop->row_text(1), "");  // the old place is the desktop's again
    received().clear();

    HWND child = make("", WS_CHILD | WS_VISIBLE, 0, 0, 5, 2, w);
    received().clear();
    EXPECT_TRUE(DestroyWindow(w));
    // Without a window, names_for lists the messages of both windows. WM_DESTROY runs from the
    // parent down and WM_NCDESTROY from the child up, so a parent can still reach its children
    // while it handles WM_DESTROY.
    EXPECT_EQ(names_for(), (Names{"DESTROY", "DESTROY", "NCDESTROY", "NCDESTROY"}));
    EXPECT_EQ(received()[0].window, w);      // the parent hears first
    EXPECT_EQ(received()[2].window, child);  // and is gone last
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(DestroyWindow(w));
    // A dead handle must fail quietly: a send gives 0 and a post reports FALSE, with no procedure
    // called.
    EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
}

// Answers WM_CREATE with -1, which makes CreateWindow give up and return null. CreationFailures
// registers it as the procedure of its own class.
LRESULT refusing(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE)
        return -1;
    return DefWindowProc(window, message, wParam, lParam);
}

// Destruction has to tolerate being entered again from the handlers it calls.
TEST_F(WindowsTest, DestroyingFromInsideTheDestructionIsHarmless) {
    HWND w = make("", WS_VISIBLE, 0, 0, 5, 5);
    HWND child = make("", WS_CHILD | WS_VISIBLE, 0, 0, 2, 2, w);
    // The new procedure replaces the recording one, so it has to log the child's messages itself
    // or the expected list would lack them.
    SetWindowProc(child, [](HWND self, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        received().push_back(Received{self, m, wp, lp});
        if (m == WM_DESTROY) {
            // Both windows are already being destroyed when these calls arrive. The expected list
            // shows one WM_DESTROY and one WM_NCDESTROY for each window, so the nested calls start
            // no second round.
            DestroyWindow(self);
            DestroyWindow(GetParent(self));
        }
        return DefWindowProc(self, m, wp, lp);
    });
    received().clear();
    PostMessage(w, WM_CLOSE, 0, 0);  // the default closing destroys the window
    drain();
    EXPECT_EQ(names_for(), (Names{"CLOSE", "DESTROY", "DESTROY", "NCDESTROY", "NCDESTROY"}));
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(WindowsTest, CreationFailures) {
    EXPECT_EQ(CreateWindow("NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(make("", WS_CHILD, 0, 0, 1, 1, nullptr), nullptr);  // a child needs a parent
    WNDCLASS wc{};
    wc.lpfnWndProc = refusing;
    wc.lpszClassName = "Refuser";
    ASSERT_TRUE(RegisterClass(&wc));
    EXPECT_FALSE(RegisterClass(&wc));  // the name is taken (without regard to case)
    wc.lpszClassName = "REFUSER";
    EXPECT_FALSE(RegisterClass(&wc));
    // Lower case still finds the class registered as "Refuser". The null therefore comes from the
    // procedure refusing WM_CREATE, not from a failed lookup as in the first call above.
    EXPECT_EQ(
        CreateWindow("refuser", "", WS_VISIBLE, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    // The refused window was to be visible at the origin, so an empty first row after the queue
    // has run shows that nothing of it was left to paint.
    drain();
    EXPECT_EQ(desktop->row_text(0), "");
}

TEST_F(WindowsTest, SendRunsAtOncePostWaitsItsTurn) {
    HWND w = make("", WS_VISIBLE, 0, 0, 10, 3);
    drain();
    received().clear();
    PostMessage(w, WM_USER, 1, 0);
    PostMessage(w, WM_USER + 1, 2, 0);
    // The send calls the procedure directly, so USER+2 is logged while the two earlier posts still
    // wait. They follow in posting order once the queue runs.
    EXPECT_EQ(SendMessage(w, WM_USER + 2, 3, 0), 0);
    EXPECT_EQ(names_for(w), (Names{"USER+2"}));
    drain();
    EXPECT_EQ(names_for(w), (Names{"USER+2", "USER", "USER+1"}));

    // A filter takes only what it asks for and leaves the rest in order.
    received().clear();
    PostMessage(w, WM_USER, 0, 0);
    PostMessage(w, WM_USER + 2, 0, 0);
    MSG m;
    // With both ends of the filter at WM_USER + 2, the peek passes over the WM_USER posted before
    // it. The second peek finds nothing, and the skipped message is still there for the unfiltered
    // one.
    ASSERT_TRUE(PeekMessage(&m, w, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 2u);
    EXPECT_FALSE(PeekMessage(&m, w, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    // PM_NOREMOVE only looks, so the next peek gets the same message again and the one after that
    // finds the queue empty.
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 0u);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));

    // Messages for a window that is destroyed go with it; the quit comes after posted ones.
    PostMessage(w, WM_USER, 0, 0);
    // The quit is requested before the post to the other window, yet GetMessage hands out that
    // post first. It also comes ahead of painting: the other window has not had its first paint
    // when GetMessage returns FALSE.
    PostQuitMessage(3);
    HWND other = make("", WS_VISIBLE, 0, 5, 10, 3);
    PostMessage(other, WM_USER + 1, 0, 0);
    // Takes the WM_USER still queued for this window with it; otherwise the GetMessage below would
    // return that older message first.
    DestroyWindow(w);
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.hwnd, other);
    EXPECT_EQ(m.message, WM_USER + 1u);
    EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(WindowsTest, ATimedWaitEndsWithTheFirstMessageOrWithNone) {
    HWND w = make("", WS_VISIBLE, 0, 0, 10, 3);
    SetFocus(w);
    // Uses up the first paint, which could otherwise end the wait below before its 20 ms are over.
    // The focus set above makes this window the target of the typed q.
    drain();
    EXPECT_FALSE(WaitMessageTimeout(20)) << "nothing came";
    PostMessage(w, WM_USER, 0, 0);
    EXPECT_TRUE(WaitMessageTimeout(20)) << "a posted message";
    drain();
    push(typed('q'));
    EXPECT_TRUE(WaitMessageTimeout(20)) << "input from the desktop";
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.hwnd, w) << "the wait leaves the message to be taken";
}

TEST_F(WindowsTest, InvalidationMakesOnePaintPerUpdate) {
    HWND w = make("", WS_VISIBLE, 0, 0, 20, 6);
    drain();
    received().clear();
    // The update area is one rectangle around everything invalidated. Columns 1 to 3 and 5 to 8
    // with rows 1 to 2 and 3 to 5 give 1, 1, 8, 5, and adding the first rectangle again changes
    // nothing.
    RECT a{1, 1, 3, 2};
    RECT b{5, 3, 8, 5};
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, FALSE);
    InvalidateRect(w, &a, FALSE);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(w, &update, FALSE));
    EXPECT_EQ(update.left, 1);
    EXPECT_EQ(update.top, 1);
    EXPECT_EQ(update.right, 8);
    EXPECT_EQ(update.bottom, 5);
    drain();
    EXPECT_EQ(names_for(w), (Names{"PAINT"}));  // not erased: nobody asked for it
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));

    // UpdateWindow paints at once, and only when there is something to paint.
    received().clear();
    UpdateWindow(w);
    EXPECT_TRUE(names_for(w).empty());
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
    EXPECT_EQ(names_for(w), (Names{"PAINT", "ERASE"}));
    // The paint made by UpdateWindow has already validated the area, so the queue has no second
    // one to deliver and the list stays the same.
    drain();
    EXPECT_EQ(names_for(w), (Names{"PAINT", "ERASE"}));

    // A rectangle outside the client area is no update; a hidden window is not painted.
    received().clear();
    // The client area is 20 by 6, so this rectangle shares no cell with it and leaves the update
    // area empty.
    RECT outside{30, 30, 40, 40};
    InvalidateRect(w, &outside, FALSE);
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
    ShowWindow(w, SW_HIDE);
    InvalidateRect(w, nullptr, FALSE);
    drain();
    EXPECT_TRUE(names_for(w).empty());
    // Showing the window brings back a full repaint with frame and erasing, although the
    // invalidation made while it was hidden asked for no erasing.
    ShowWindow(w, SW_SHOW);
    drain();
    EXPECT_EQ(names_for(w), (Names{"NCPAINT", "PAINT", "ERASE"}));
}

// Takes WM_PAINT without validating anything, so the update area is still set when it returns. The
// test below expects a single paint all the same; if the area alone decided, the queue would offer
// WM_PAINT again and again.
LRESULT lazy_painter(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        received().push_back(Received{window, message, wParam, lParam});
        return 0;  // never calls BeginPaint
    }
    return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(WindowsTest, APaintThatValidatesNothingIsNotRepeated) {
    WNDCLASS wc{};
    wc.lpfnWndProc = lazy_painter;
    wc.lpszClassName = "Lazy";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND w = CreateWindow("Lazy", "", WS_VISIBLE, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    drain();
    EXPECT_EQ(names_for(w), (Names{"PAINT"}));
}

TEST_F(WindowsTest, ChildrenAndSiblingsClipEachOther) {
    HWND parent = make("", WS_VISIBLE, 0, 0, 20, 4);
    // The text is shared by the recording windows and read when they paint. It must be set before
    // the drain that paints the window it is meant for.
    set_recorder_paint_text("PPPPPPPPPPPPPPPPPPPP");
    drain();
    set_recorder_paint_text("cc");
    // The child covers columns 3 to 6 and paints two characters, so columns 5 and 6 still show the
    // parent's P. When the parent repaints with Q, those four columns are left out.
    HWND child = make("", WS_CHILD | WS_VISIBLE, 3, 0, 4, 2, parent);
    drain();
    // The child's cells it does not paint keep what was there (it has no background brush).
    EXPECT_EQ(desktop->row_text(0), "PPPccPPPPPPPPPPPPPPP");
    // The parent repainting does not draw over its child.
    set_recorder_paint_text("QQQQQQQQQQQQQQQQQQQQ");
    InvalidateRect(parent, nullptr, FALSE);
    drain();
    EXPECT_EQ(desktop->row_text(0), "QQQccPPQQQQQQQQQQQQQ");
    // Nor does a window beneath draw over one above it.
    set_recorder_paint_text("top");
    HWND above = make("", WS_VISIBLE | WS_POPUP, 10, 0, 3, 1);
    drain();
    // Only the parent is invalidated, so only it paints the R text. Columns 3 to 6 belong to the
    // child and 10 to 12 to the popup, and both ranges keep their cells.
    set_recorder_paint_text("RRRRRRRRRRRRRRRRRRRR");
    InvalidateRect(parent, nullptr, FALSE);
    drain();
    EXPECT_EQ(desktop->row_text(0), "RRRccPPRRRtopRRRRRRR");
    RECT r;
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 3);
    POINT p{1, 1};
    // The child's client origin is at 3, 0 on the screen, so its point 1, 1 becomes 4, 1. Seen
    // from the popup at column 10, that is 4 - 10 = -6.
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 4);
    ScreenToClient(above, &p);
    EXPECT_EQ(p.x, -6);
}

TEST_F(WindowsTest, ScrollBarColumnAndClientArea) {
    HWND w = make("", WS_VISIBLE | WS_VSCROLL, 0, 0, 10, 6);
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 9);  // the column is the window's, not the client's
    EXPECT_EQ(client.bottom, 6);
    // Of the six rows the arrows take the first and last, leaving rows 1 to 4 as the track.
    // Position 1 puts the thumb on row 1 and position 5 on row 4.
    SetScrollRange(w, SB_VERT, 1, 5, FALSE);
    SetScrollPos(w, SB_VERT, 1, FALSE);
    drain();
    std::string column;
    for (int row = 0; row < 6; ++row)
        column += static_cast<char>(desktop->cell(9, row).character);
    EXPECT_EQ(column, "^#   v");
    SetScrollPos(w, SB_VERT, 5, TRUE);  // drawn at once
    column.clear();
    for (int row = 0; row < 6; ++row)
        column += static_cast<char>(desktop->cell(9, row).character);
    EXPECT_EQ(column, "^   #v");
    // The return value is the previous position, which is 5 here. The 99 is cut to the top of the
    // range, so the position read back is 5 as well.
    EXPECT_EQ(SetScrollPos(w, SB_VERT, 99, FALSE), 5);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 5);  // kept inside the range
    SetScrollRange(w, SB_VERT, 3, 3, TRUE);  // an empty range: no thumb
    column.clear();
    for (int row = 0; row < 6; ++row)
        column += static_cast<char>(desktop->cell(9, row).character);
    EXPECT_EQ(column, "^    v");
}

// One press and release on the scroll bar column, with the WM_VSCROLL codes expected from it in
// order. The sign of release_row tells whether the pointer moves first.
struct ScrollCase {
    const char *what;
    int press_row;
    int release_row;
    std::vector<WPARAM> codes;
};

// The track has eight rows, so the thumb has seven steps for the range of 70, ten positions to a
// row. Position 30 is three rows below row 1, and row 8 stands for 70.
TEST_F(WindowsTest, ScrollBarClicksBecomeScrollCodes) {
    // Rows: 0 up arrow, 1..8 track, 9 down arrow; range 0..70, thumb at position 30 is on row 4.
    const ScrollCase cases[] = {
        {"up arrow", 0, 0, {SB_LINEUP, SB_ENDSCROLL}},
        {"down arrow", 9, 9, {SB_LINEDOWN, SB_ENDSCROLL}},
        {"track above the thumb", 2, 2, {SB_PAGEUP, SB_ENDSCROLL}},
        {"track below the thumb", 7, 7, {SB_PAGEDOWN, SB_ENDSCROLL}},
        {"thumb released where it was", 4, 4, {SB_THUMBPOSITION, SB_ENDSCROLL}},
        {"thumb dragged to the end", 4, 8, {SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}},
        {"thumb let go at the end", 4, -8, {SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}},
    };
    for (const ScrollCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no windows or classes left over, so the same class name can be
        // registered again and the thumb is back at position 30.
        windows_reset();
        received().clear();
        use_desktop(40, 12);
        WNDCLASS wc{};
        wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            // Nothing but WM_VSCROLL is logged, so the wParam values collected below are the
            // scroll codes themselves.
            if (m == WM_VSCROLL)
                received().push_back(Received{w, m, wp, lp});
            return DefWindowProc(w, m, wp, lp);
        };
        wc.lpszClassName = "Scrolled";
        RegisterClass(&wc);
        HWND w = CreateWindow("Scrolled", "", WS_VISIBLE | WS_VSCROLL, 0, 0, 10, 10, nullptr,
                              nullptr, nullptr, nullptr);
        SetScrollRange(w, SB_VERT, 0, 70, FALSE);
        SetScrollPos(w, SB_VERT, 30, FALSE);
        drain();
        // Confirms the layout the press rows rely on. If the thumb stood elsewhere, the cases
        // would press the wrong part of the bar.
        ASSERT_EQ(desktop->cell(9, 4).character, '#');
        // A negative release row: the button comes up there without a move before it.
        int release_row = c.release_row < 0 ? -c.release_row : c.release_row;
        push(mouse(BackendEvent::Kind::MouseDown, 9, c.press_row));
        if (c.release_row > 0 && c.release_row != c.press_row)
            push(mouse(BackendEvent::Kind::MouseMove, 9, c.release_row));
        push(mouse(BackendEvent::Kind::MouseUp, 9, release_row));
        drain();
        std::vector<WPARAM> codes;
        for (const Received &r : received())
            codes.push_back(r.wParam);
        EXPECT_EQ(codes, c.codes);
        // In both cases that end on row 8, entry 1 is SB_THUMBPOSITION, whose low word carries the
        // final position. Even a release without a move before it is first reported as
        // SB_THUMBTRACK.
        if (release_row == 8 && !received().empty()) {
            EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(received()[1].lParam)), 70);
        }
    }
}

TEST_F(WindowsTest, WheelStepsThreeLinesANotch) {
    std::vector<WPARAM> codes;
    // A lambda that becomes a WNDPROC cannot capture, so it reaches the local vector through this
    // static pointer.
    static std::vector<WPARAM> *sink = nullptr;
    sink = &codes;
    WNDCLASS wc{};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_VSCROLL)
            sink->push_back(wp);
        return DefWindowProc(w, m, wp, lp);
    };
    wc.lpszClassName = "Wheeled";
    RegisterClass(&wc);
    HWND w = CreateWindow("Wheeled", "", WS_VISIBLE | WS_VSCROLL, 0, 0, 10, 10, nullptr, nullptr,
                          nullptr, nullptr);
    // A child without a scroll bar passes the wheel to its parent.
    HWND inner = make("", WS_CHILD | WS_VISIBLE, 0, 0, 4, 4, w);
    ASSERT_NE(inner, nullptr);
    BackendEvent wheel = mouse(BackendEvent::Kind::Wheel, 1, 1);
    // A negative step scrolls down and a positive one up. Each notch becomes three line codes and
    // a single SB_ENDSCROLL, not one end for every line.
    wheel.wheel_steps = -1;
    push(wheel);
    wheel.wheel_steps = 1;
    push(wheel);
    drain();
    EXPECT_EQ(codes, (std::vector<WPARAM>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL,
                                          SB_LINEUP, SB_LINEUP, SB_LINEUP, SB_ENDSCROLL}));
}

// A second left press on the same cell within the double-click time is a double-click for a
// window whose class asks for them; the press after it, a press elsewhere or later, and any
// press in another class's window are plain presses.
TEST_F(WindowsTest, DoubleClicksForClassesThatAskForThem) {
    WNDCLASS wc{};
    // Starts from the recording class, so the new class logs in the same way and differs only in
    // its name and in asking for double-clicks.
    ASSERT_TRUE(GetClassInfo(nullptr, "Recorder", &wc));
    wc.lpszClassName = "Doubler";
    wc.style = CS_DBLCLKS;
    ASSERT_TRUE(RegisterClass(&wc));
    HWND doubler =
        CreateWindow("Doubler", "", WS_VISIBLE, 0, 0, 10, 5, nullptr, nullptr, nullptr, nullptr);
    HWND plain = make("", WS_VISIBLE, 10, 0, 10, 5);
    drain();
    EXPECT_EQ(GetDoubleClickTime(), 500u);
    struct Press {
        int x;
        long long time;
        const char *message;
    };
    // The limit is inclusive: 2100 to 2600 is exactly 500 ms and still counts. The press at 1400
    // is only 100 ms after the one before, but that one had already completed a double-click.
    const Press presses[] = {
        {2, 1000, "LDOWN"},   {2, 1300, "LDOUBLE"},
        {2, 1400, "LDOWN"},                         // a third press starts anew
        {2, 2000, "LDOWN"},                         // 600 ms after: too late
        {3, 2100, "LDOWN"},                         // another cell
        {3, 2600, "LDOUBLE"},                       // just in time
        {12, 3000, "LDOWN"},  {12, 3100, "LDOWN"},  // no CS_DBLCLKS
    };
    for (const Press &p : presses) {
        received().clear();
        BackendEvent down = mouse(BackendEvent::Kind::MouseDown, p.x, 1);
        // The time travels in the event, so the intervals are exact and the test need not sleep.
        down.time_ms = p.time;
        BackendEvent up = mouse(BackendEvent::Kind::MouseUp, p.x, 1);
        up.time_ms = p.time;
        push(down);
        push(up);
        drain();
        ASSERT_FALSE(received().empty());
        EXPECT_EQ(message_name(received()[0].message), p.message) << p.x << " at " << p.time;
        EXPECT_EQ(received()[0].window, p.x < 10 ? doubler : plain);
    }
    // The presses below are 150 ms apart, which would be a double-click under the default of 500
    // ms but is too late under 100.
    SetDoubleClickTime(100);
    received().clear();
    for (long long time : {5000, 5150}) {
        BackendEvent down = mouse(BackendEvent::Kind::MouseDown, 2, 1);
        down.time_ms = time;
        push(down);
    }
    drain();
    EXPECT_EQ(names_for(doubler), (Names{"LDOWN", "LDOWN"}));
}

TEST_F(WindowsTest, MouseGoesToTheWindowUnderItOrToTheCapture) {
    HWND left = make("", WS_VISIBLE, 0, 0, 10, 5);
    HWND right = make("", WS_VISIBLE, 10, 0, 10, 5);
    HWND child = make("", WS_CHILD | WS_VISIBLE, 2, 2, 3, 2, right);
    drain();
    received().clear();
    // The child's origin is 10 + 2, 2 on the desktop, so the press at 13, 3 is its client point 1,
    // 1. Without a capture, the move and release go to the window under the pointer, though the
    // button went down in another.
    push(mouse(BackendEvent::Kind::MouseDown, 13, 3));
    push(mouse(BackendEvent::Kind::MouseMove, 5, 1));
    push(mouse(BackendEvent::Kind::MouseUp, 5, 1));
    drain();
    ASSERT_EQ(names_for(), (Names{"LDOWN", "MOVEPTR", "LUP"}));
    EXPECT_EQ(received()[0].window, child);
    EXPECT_EQ(MAKEPOINT(received()[0].lParam).x, 1);  // client coordinates of the child
    EXPECT_EQ(MAKEPOINT(received()[0].lParam).y, 1);
    EXPECT_EQ(received()[0].wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(received()[1].window, left);
    EXPECT_EQ(received()[1].wParam & MK_LBUTTON, MK_LBUTTON);  // still held
    EXPECT_EQ(received()[2].window, left);

    // With the capture every mouse message goes to its window, in its client coordinates.
    received().clear();
    EXPECT_EQ(SetCapture(child), nullptr);
    EXPECT_EQ(GetCapture(), child);
    // The desktop corner is 12 columns left of and 2 rows above the child, so its client
    // coordinates are negative and have to be read as signed values.
    push(mouse(BackendEvent::Kind::MouseDown, 0, 0));
    push(mouse(BackendEvent::Kind::MouseMove, 1, 0));
    drain();
    ASSERT_EQ(names_for(child), (Names{"LDOWN", "MOVEPTR"}));
    EXPECT_EQ(MAKEPOINT(received()[0].lParam).x, -12);
    EXPECT_EQ(MAKEPOINT(received()[0].lParam).y, -2);
    EXPECT_NE(GetAsyncKeyState(VK_LBUTTON), 0);
    ReleaseCapture();
    received().clear();
    push(mouse(BackendEvent::Kind::MouseUp, 1, 0));
    drain();
    EXPECT_EQ(names_for(left), (Names{"LUP"}));
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);

    // Destroying the capture's window releases it; a disabled window hears nothing.
    SetCapture(child);
    // The capture is held by the child, which goes down with its parent; the capture must not keep
    // pointing to it.
    DestroyWindow(right);
    EXPECT_EQ(GetCapture(), nullptr);
    EnableWindow(left, FALSE);
    received().clear();
    push(mouse(BackendEvent::Kind::MouseDown, 1, 1));
    drain();
    EXPECT_TRUE(names_for(left).empty());
}

TEST_F(WindowsTest, KeysReachTheFocusAndBecomeCharacters) {
    HWND frame = make("", WS_VISIBLE, 0, 0, 20, 5);
    HWND first = make("", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, frame);
    HWND second = make("", WS_CHILD | WS_VISIBLE, 5, 0, 5, 5, frame);
    drain();
    received().clear();
    EXPECT_EQ(SetFocus(first), nullptr);
    EXPECT_EQ(SetFocus(second), first);
    // The first entry is the first child gaining the focus. The second SetFocus then sends
    // WM_KILLFOCUS to the old window before WM_SETFOCUS to the new one.
    EXPECT_EQ(names_for(), (Names{"SETFOCUS", "KILLFOCUS", "SETFOCUS"}));
    EXPECT_EQ(GetFocus(), second);
    EXPECT_EQ(GetActiveWindow(), frame);

    received().clear();
    push(typed('a'));
    push(key(BackendKey::Escape));
    push(letter('x', MOD_CTRL));
    push(key(BackendKey::Home, MOD_CTRL));
    push(letter('f', MOD_ALT));
    drain();
    // Alt+f that no menu takes comes back as the Escape and the f a terminal sent for it.
    EXPECT_EQ(names_for(second),
              (Names{"CHAR", "KEYDOWN", "CHAR", "KEYUP", "KEYDOWN", "CHAR", "KEYUP", "KEYDOWN",
                     "KEYUP", "SYSKEYDOWN", "SYSCHAR", "CHAR", "CHAR", "SYSKEYUP"}));
    std::vector<WPARAM> values;
    for (const Received &r : received())
        values.push_back(r.wParam);
    // Typed text gives a bare character without key messages. Ctrl+X gives the key code X around
    // the control character 0x18, and Home has no character at all. Key messages carry the capital
    // F, while the character messages carry f.
    EXPECT_EQ(values, (std::vector<WPARAM>{'a', VK_ESCAPE, 27, VK_ESCAPE, 'X', 0x18, 'X', VK_HOME,
                                           VK_HOME, 'F', 'f', 27, 'f', 'F'}));

    // The modifiers held with the latest key are what GetAsyncKeyState reports.
    push(key(BackendKey::Home, MOD_CTRL));
    MSG m;
    // Takes only the key press from the queue. The modifier state is checked right after that,
    // while Ctrl+Home is still the latest key; the plain Home below clears it.
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_NE(GetAsyncKeyState(VK_CONTROL), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
    push(key(BackendKey::Home));
    drain();
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0);

    // Without a focus the keys go to the front window.
    SetFocus(nullptr);
    received().clear();
    push(typed('b'));
    drain();
    EXPECT_EQ(names_for(frame), (Names{"CHAR"}));
}

TEST_F(WindowsTest, AFrameOnAFillingDesktopKeepsFillingIt) {
    use_desktop(30, 10, true);
    HWND frame = make("", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0);
    RECT r;
    GetWindowRect(frame, &r);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 10);
    drain();
    received().clear();

    // Asked for another size from outside its WM_SIZE, it stays and hears its own size again.
    SetWindowPos(frame, nullptr, 0, 0, 20, 5, SWP_NOZORDER);
    GetWindowRect(frame, &r);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 10);
    EXPECT_TRUE(names_for(frame).empty());
    drain();
    ASSERT_EQ(names_for(frame), (Names{"SIZE"}));
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(received()[0].lParam)), 30);

    // The desktop's resize gives it the new size.
    received().clear();
    BackendEvent resize;
    resize.kind = BackendEvent::Kind::Resize;
    resize.width = 50;
    resize.height = 20;
    push(resize);
    drain();
    GetWindowRect(frame, &r);
    EXPECT_EQ(r.right, 50);
    EXPECT_EQ(r.bottom, 20);
    EXPECT_EQ(names_for(frame)[0], "SIZE");
}

TEST_F(WindowsTest, ADesktopResizeGivesFreeFramesTheWholeDesktop) {
    HWND frame = make("", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 20, 5);
    HWND popup = make("", WS_POPUP | WS_VISIBLE, 0, 6, 5, 2);
    SetWindowPos(frame, nullptr, 0, 0, 25, 6, SWP_NOZORDER);
    RECT r;
    GetWindowRect(frame, &r);
    EXPECT_EQ(r.right, 25);  // a free frame takes the size asked for
    BackendEvent resize;
    resize.kind = BackendEvent::Kind::Resize;
    resize.width = 60;
    resize.height = 20;
    push(resize);
    drain();
    GetWindowRect(frame, &r);
    EXPECT_EQ(r.right, 60);
    EXPECT_EQ(r.bottom, 20);
    GetWindowRect(popup, &r);
    EXPECT_EQ(r.right, 5);  // other windows keep their place
}

TEST_F(WindowsTest, AbsurdSizesAreBounded) {
    // Left edge plus width exceeds the largest 32-bit int, so an unbounded sum could wrap and put
    // the right edge left of the left one. The comparisons below would catch that.
    HWND w = make("", WS_VISIBLE, 2147483000, -5, 2147483000, 2147483000);
    ASSERT_NE(w, nullptr);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_LE(r.left, r.right);
    EXPECT_LE(r.top, r.bottom);
    SetWindowPos(w, nullptr, -2147483000, -2147483000, 2147483647, -7, SWP_NOZORDER);
    GetWindowRect(w, &r);
    EXPECT_LE(r.left, r.right);
    EXPECT_EQ(r.top, r.bottom);  // a negative height is none
    drain();                     // nothing to paint on the desktop, nothing breaks
}

TEST_F(WindowsTest, CharacterDesktopMetrics) {
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 1);
    EXPECT_EQ(GetSystemMetrics(SM_CYMENU), 1);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 40);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 12);
    EXPECT_EQ(status_bar_height(), 1);
    EXPECT_TRUE(desktop_has_character_cells());
    int border = -1;
    EXPECT_TRUE(SystemParametersInfo(SPI_GETBORDER, 0, &border, 0));
    EXPECT_EQ(border * GetSystemMetrics(SM_CXBORDER), 0);
    // A captioned frame has no caption or border here: its client area is the whole window.
    HWND frame = make("", WS_OVERLAPPEDWINDOW, 0, 0, 20, 5);
    RECT client;
    GetClientRect(frame, &client);
    EXPECT_EQ(client.right, 20);
    EXPECT_EQ(client.bottom, 5);
}

TEST_F(WindowsTest, DroppedFilesGoToAWindowThatTakesThem) {
    HWND frame = make("", WS_VISIBLE, 0, 0, 20, 5);
    HWND child = make("", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, frame);
    BackendEvent drop = mouse(BackendEvent::Kind::DropFiles, 2, 1);
    drop.files = {"/tmp/first file.txt", "second"};
    drain();
    received().clear();
    push(drop);
    drain();
    EXPECT_TRUE(names_for().empty());  // nobody takes files yet
    // The drop falls on the child, which still does not accept files. The message therefore goes
    // to its parent, the frame.
    DragAcceptFiles(frame, TRUE);
    received().clear();
    push(drop);
    drain();
    ASSERT_EQ(names_for(frame), (Names{"DROPFILES"}));
    EXPECT_TRUE(names_for(child).empty());
    HDROP handle = reinterpret_cast<HDROP>(received()[0].wParam);
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    EXPECT_EQ(DragQueryFile(handle, 0xFFFFFFFFu, nullptr, 0), 2u);
    char name[8];
    // The buffer of 8 holds seven characters and the terminator, while the result is the full 19,
    // so a caller can tell that the name was cut.
    EXPECT_EQ(DragQueryFile(handle, 0, name, sizeof name), 19u);  // the full length
    EXPECT_STREQ(name, "/tmp/fi");                                // cut to the room
    char whole[255];
    DragQueryFile(handle, 1, whole, sizeof whole);
    EXPECT_STREQ(whole, "second");
    EXPECT_EQ(DragQueryFile(handle, 2, whole, sizeof whole), 0u);
    POINT at;
    ASSERT_TRUE(DragQueryPoint(handle, &at));
    EXPECT_EQ(at.x, 2);
    DragFinish(handle);
    // DragFinish ends the life of the handle, after which it reports no files. The names and the
    // point have to be read before it.
    EXPECT_EQ(DragQueryFile(handle, 0xFFFFFFFFu, nullptr, 0), 0u);
}

TEST_F(WindowsTest, APasteArrivesOnTheClipboard) {
    HWND w = make("", WS_VISIBLE, 0, 0, 20, 5);
    SetFocus(w);
    BackendEvent paste;
    paste.kind = BackendEvent::Kind::Paste;
    // Mixes both line endings: a lone newline gains a carriage return on the clipboard, and the
    // pair that is already complete is not doubled.
    paste.text = "one\ntwo\r\nthree";
    push(paste);
    drain();
    EXPECT_EQ(names_for(w).back(), "PASTE");
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL data = GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(static_cast<const char *>(GlobalLock(data)), "one\r\ntwo\r\nthree");
    GlobalUnlock(data);
    CloseClipboard();
    // The clipboard and its memory outlive the window, so they are emptied here to keep the pasted
    // text out of later tests.
    clipboard_reset();
    globalmem_reset();
}

TEST_F(WindowsTest, TheEndOfInputClosesTheWindowsThenQuits) {
    // Lets the desktop report the end of its input, which is what starts the closing in this test.
    desktop->keep_input_open(false);
    HWND a = make("", WS_VISIBLE, 0, 0, 5, 5);
    HWND b = make("", WS_VISIBLE, 6, 0, 5, 5);
    WNDPROC keep_open = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        received().push_back(Received{w, m, wp, lp});
        return m == WM_CLOSE ? 0 : DefWindowProc(w, m, wp, lp);  // refuses to close
    };
    SetWindowProc(a, keep_open);
    SetWindowProc(b, keep_open);
    received().clear();
    MSG m;
    int guard = 0;
    // The guard stops the loop after 100 messages, so a WM_CLOSE repeated to windows that refuse
    // it fails the test instead of hanging it.
    while (GetMessage(&m, nullptr, 0, 0) && ++guard < 100)
        DispatchMessage(&m);
    EXPECT_LT(guard, 100);
    Names closes;
    for (const Received &r : received())
        if (r.message == WM_CLOSE)
            closes.push_back(r.window == a ? "a" : "b");
    EXPECT_EQ(closes, (Names{"b", "a"}));  // each asked once, the top one first
    // Waiting again after the quit meets the quit again instead of waiting for ever.
    EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
}

TEST_F(WindowsTest, TextAndLongsAndStaleHandles) {
    HWND w = make("first", WS_VISIBLE, 0, 0, 5, 5);
    char buffer[4];
    // Four bytes leave room for three characters and the terminator. GetWindowTextLength still
    // tells the full 5.
    EXPECT_EQ(GetWindowText(w, buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "fir");
    EXPECT_EQ(GetWindowTextLength(w), 5);
    SetWindowText(w, "second");
    EXPECT_EQ(desktop->title(), "second");
    SetWindowLong(w, GWL_USERDATA, 42);
    EXPECT_EQ(GetWindowLong(w, GWL_USERDATA), 42);
    EXPECT_NE(GetWindowLong(w, GWL_STYLE) & static_cast<LONG>(WS_VISIBLE), 0);
    HWND child = make("", WS_CHILD, 0, 0, 1, 1, w, 77);
    EXPECT_EQ(GetDlgCtrlID(child), 77);
    EXPECT_EQ(GetParent(child), w);
    EXPECT_EQ(GetWindow(w, GW_CHILD), child);
    DestroyWindow(w);
    // For a destroyed window the buffer is not left as it was: it becomes an empty string, so the
    // earlier "fir" cannot be taken for its text.
    EXPECT_EQ(GetWindowText(w, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    RECT r;
    EXPECT_FALSE(GetClientRect(w, &r));
    EXPECT_FALSE(SetWindowText(w, "x"));
    // A new window never takes a destroyed one's handle.
    HWND again = make("", 0, 0, 0, 1, 1);
    EXPECT_NE(again, w);
    EXPECT_NE(again, child);
}

TEST_F(WindowsTest, SuspendAndResumeRepaintEverything) {
    HWND w = make("", WS_VISIBLE, 0, 0, 10, 3);
    drain();
    desktop_suspend();
    EXPECT_TRUE(desktop->suspended());
    received().clear();
    // Resuming marks the whole window for repainting, frame and background included, since the
    // screen may have been used for something else meanwhile. The painting itself waits for the
    // drain.
    desktop_resume();
    EXPECT_FALSE(desktop->suspended());
    drain();
    EXPECT_EQ(names_for(w), (Names{"NCPAINT", "PAINT", "ERASE"}));
    MessageBeep(0);
    EXPECT_EQ(desktop->beeps(), 1);
}

}  // namespace
}  // namespace quill
