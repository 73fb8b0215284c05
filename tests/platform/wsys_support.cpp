/*
 * Runs window-system tests against an in-memory desktop and keeps a journal of what the windows
 * were sent. SetUp installs a headless backend and registers a class whose procedure logs each
 * message before handling it. A test then creates windows, pushes backend events built by the
 * small factories, calls drain to run the queue, and reads the journal raw or as short names. The
 * journal and the paint text are shared by the whole process, so SetUp puts both back before each
 * test.
 */
#include "platform/wsys_support.h"

#include <memory>

#include "platform/gdi.h"

namespace quill {

namespace {

// Read when a window paints, not when it is created, so a new text shows only at the next
// WM_PAINT, and in whichever Recorder window gets it.
std::string paint_text = "hello";

// The entry is added before the message is handled, so messages sent to Recorder windows during
// the handling come after the one that caused them.
LRESULT recorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    received().push_back(Received{window, message, wParam, lParam});
    if (message == WM_PAINT) {
        // In the Win32 model BeginPaint validates the update region; a handler that left it out
        // would be asked to paint again and again.
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        TextOut(dc, 0, 0, paint_text.c_str(), static_cast<int>(paint_text.size()));
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

std::vector<Received> &received() {
    // Built on the first call and returned by reference, so recorder and the tests work on one
    // vector. A later message may reallocate it, so don't hold on to element references across a
    // drain.
    static std::vector<Received> journal;
    return journal;
}

std::string message_name(UINT message) {
    struct Name {
        UINT message;
        const char *name;
    };
    static const Name names[] = {
        {WM_NCCREATE, "NCCREATE"},
        {WM_CREATE, "CREATE"},
        {WM_SIZE, "SIZE"},
        {WM_MOVE, "MOVE"},
        {WM_PAINT, "PAINT"},
        {WM_ERASEBKGND, "ERASE"},
        {WM_NCPAINT, "NCPAINT"},
        {WM_DESTROY, "DESTROY"},
        {WM_NCDESTROY, "NCDESTROY"},
        {WM_CHAR, "CHAR"},
        {WM_KEYDOWN, "KEYDOWN"},
        {WM_KEYUP, "KEYUP"},
        {WM_SYSKEYDOWN, "SYSKEYDOWN"},
        {WM_SYSKEYUP, "SYSKEYUP"},
        {WM_SYSCHAR, "SYSCHAR"},
        {WM_SETFOCUS, "SETFOCUS"},
        {WM_KILLFOCUS, "KILLFOCUS"},
        {WM_CLOSE, "CLOSE"},
        {WM_LBUTTONDOWN, "LDOWN"},
        {WM_LBUTTONDBLCLK, "LDOUBLE"},
        {WM_LBUTTONUP, "LUP"},
        {WM_MOUSEMOVE, "MOVEPTR"},
        {WM_RBUTTONDOWN, "RDOWN"},
        {WM_RBUTTONUP, "RUP"},
        {WM_VSCROLL, "VSCROLL"},
        {WM_MOUSEWHEEL, "WHEEL"},
        {WM_DROPFILES, "DROPFILES"},
        {WM_PASTE, "PASTE"},
        {WM_ENABLE, "ENABLE"},
        {WM_SETTEXT, "SETTEXT"},
        {WM_USER, "USER"},
        {WM_USER + 1, "USER+1"},
        {WM_USER + 2, "USER+2"},
        {WM_COMMAND, "COMMAND"},
    };
    // A message without a row keeps its number: WM_USER + 3 comes out as "message " and its
    // decimal value, so an unexpected message still shows in a failed comparison.
    for (const Name &n : names)
        if (n.message == message)
            return n.name;
    return "message " + std::to_string(message);
}

std::vector<std::string> names_for(HWND window) {
    std::vector<std::string> names;
    for (const Received &r : received())
        if (window == nullptr || r.window == window)
            names.push_back(message_name(r.message));
    return names;
}

void set_recorder_paint_text(const std::string &text) {
    paint_text = text;
}

void WsysTest::SetUp() {
    windows_reset();
    // Cleared after windows_reset, so anything that reset sends to leftover windows is dropped
    // too.
    received().clear();
    paint_text = "hello";
    use_desktop(40, 12);
    WNDCLASS wc{};
    wc.lpfnWndProc = recorder;
    wc.lpszClassName = "Recorder";
    // A refused registration is a fatal failure, and gtest then skips the test body.
    ASSERT_TRUE(RegisterClass(&wc));
}

void WsysTest::TearDown() {
    windows_reset();
}

void WsysTest::use_desktop(int columns, int rows, bool frames_fill) {
    auto made = std::make_unique<HeadlessBackend>(columns, rows);
    // The raw pointer is taken before the move empties made. Ownership goes to desktop_install, so
    // desktop must not be deleted here, and a second call points it at the new backend.
    desktop = made.get();
    desktop->keep_input_open(true);
    desktop->set_frames_fill(frames_fill);
    desktop_install(std::move(made));
}

HWND WsysTest::make(const char *title, DWORD style, int x, int y, int width, int height,
                    HWND parent, int id) {
    // As in Win32, a child window's id travels in the menu argument; intptr_t widens it to pointer
    // size first.
    return CreateWindow("Recorder", title, style, x, y, width, height, parent,
                        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
}

void WsysTest::drain() {
    MSG message;
    // The limit of 10000 messages ends the loop when a handler keeps producing new work, where the
    // test would otherwise hang.
    for (int guard = 0; guard < 10000 && PeekMessage(&message, nullptr, 0, 0, PM_REMOVE); ++guard) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
}

BackendEvent WsysTest::key(BackendKey which, int modifiers) {
    BackendEvent e;
    e.kind = BackendEvent::Kind::Key;
    e.key = which;
    e.modifiers = modifiers;
    return e;
}

BackendEvent WsysTest::letter(char c, int modifiers) {
    BackendEvent e = key(BackendKey::Character, modifiers);
    // Through unsigned char, '\xe9' becomes 233; a signed char would give -23.
    e.character = static_cast<unsigned char>(c);
    return e;
}

// Unlike letter, this makes a Char event and sets neither a key nor modifiers.
BackendEvent WsysTest::typed(char c) {
    BackendEvent e;
    e.kind = BackendEvent::Kind::Char;
    e.character = static_cast<unsigned char>(c);
    return e;
}

BackendEvent WsysTest::mouse(BackendEvent::Kind kind, int x, int y, int button) {
    BackendEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = button;
    return e;
}

}  // namespace quill
