#include "support/window_fixture.h"

#include <memory>
#include <vector>

#include "ex/optvar.h"
#include "platform/windows.h"
#include "support/headless_keys.h"
#include "term/pcwin.h"
#include "win/winchque.h"
#include "win/winchr.h"
#include "win/wintop.h"

namespace quill::test {

namespace {

// A headless desktop whose input never ends: events come one by one from the test, and the
// window system never closes the windows between them.
class OpenDesktop : public HeadlessBackend {
public:
    using HeadlessBackend::HeadlessBackend;
    bool input_ended() const override { return false; }
};

}  // namespace

void WindowTest::SetUp() {
    EditorTest::SetUp();
    open_windows(80, 25);
}

void WindowTest::TearDown() {
    windows_reset();
    desktop = nullptr;
    EditorTest::TearDown();
}

void WindowTest::open_windows(int columns, int rows) {
    restart();  // the windows go too
    auto backend = std::make_unique<OpenDesktop>(columns, rows);
    desktop = backend.get();
    desktop_install(std::move(backend));
    ASSERT_TRUE(register_char_class(nullptr));
    ASSERT_NE(create_top_window(nullptr, nullptr, SW_SHOW), nullptr);
    ASSERT_NE(ghWnd, nullptr);
    o_pcbios[0] = 1;  // the curses layer draws in the character window, as in the window path
    pump();
}

void WindowTest::type(const std::string &keys) {
    type_later(keys);
    pump();
}

void WindowTest::type_later(const std::string &keys) {
    push_keys(*desktop, keys);
}

void WindowTest::event(const BackendEvent &e) {
    desktop->push_event(e);
    pump();
}

void WindowTest::pump() {
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
}

std::string WindowTest::queued() {
    std::string bytes;
    while (!winch_getch_empty()) {
        bytes += static_cast<char>(winch_getch());
    }
    charkey = 0;
    return bytes;
}

std::string WindowTest::desktop_row(int row) const {
    return desktop->row_text(row);
}

}  // namespace quill::test
