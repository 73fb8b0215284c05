#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/windows.h"

namespace quill {
namespace {

// Every message a test window receives, in order, as "NAME" strings.
std::vector<std::string> journal;

std::string name_of(UINT message) {
    switch (message) {
    case WM_NCCREATE:
        return "NCCREATE";
    case WM_CREATE:
        return "CREATE";
    case WM_SIZE:
        return "SIZE";
    case WM_MOVE:
        return "MOVE";
    case WM_PAINT:
        return "PAINT";
    case WM_ERASEBKGND:
        return "ERASE";
    case WM_NCPAINT:
        return "NCPAINT";
    case WM_DESTROY:
        return "DESTROY";
    case WM_NCDESTROY:
        return "NCDESTROY";
    case WM_CHAR:
        return "CHAR";
    case WM_KEYDOWN:
        return "KEYDOWN";
    case WM_KEYUP:
        return "KEYUP";
    case WM_USER:
        return "USER";
    case WM_SETFOCUS:
        return "SETFOCUS";
    case WM_KILLFOCUS:
        return "KILLFOCUS";
    default:
        return "other " + std::to_string(message);
    }
}

LRESULT recording_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    journal.push_back(name_of(message));
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        TextOut(dc, 0, 0, "hello", 5);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        windows_reset();
        journal.clear();
        auto made = std::make_unique<HeadlessBackend>(40, 10);
        desktop = made.get();
        desktop->keep_input_open(true);
        desktop_install(std::move(made));
        WNDCLASS wc{};
        wc.lpfnWndProc = recording_procedure;
        wc.lpszClassName = "Recorder";
        ASSERT_TRUE(RegisterClass(&wc));
    }
    void TearDown() override { windows_reset(); }

    // Runs the queue until it is empty and nothing needs painting.
    void drain() {
        MSG message;
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }

    HeadlessBackend *desktop = nullptr;
};

TEST_F(WindowsTest, SmokeCreatePaintDestroy) {
    HWND w = CreateWindow("Recorder", "Title", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 20, 5, nullptr,
                          nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    drain();
    EXPECT_EQ(desktop->row_text(0), "hello");
    EXPECT_EQ(desktop->title(), "Title");
    DestroyWindow(w);
    std::vector<std::string> expected{"NCCREATE", "CREATE", "SIZE",    "NCPAINT",
                                      "PAINT",    "ERASE",  "DESTROY", "NCDESTROY"};
    EXPECT_EQ(journal, expected);
}

TEST_F(WindowsTest, SmokeMessageBox) {
    BackendEvent enter;
    enter.kind = BackendEvent::Kind::Key;
    enter.key = BackendKey::Enter;
    desktop->push_event(enter);
    desktop->push_dump(false);
    std::string dumped;
    desktop->set_dump_writer([&dumped](const std::string &d) { dumped += d; });
    int answer = MessageBox(nullptr, "Two messages\nhere", "vi", MB_OKCANCEL);
    EXPECT_EQ(answer, IDOK);
    std::printf("%s\n", desktop->dump(false).c_str());
}

}  // namespace
}  // namespace quill
