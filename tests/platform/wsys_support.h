// A headless desktop for window-system tests, a window class that records the messages its
// windows receive, and ways to feed input and run the queue.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/windows.h"

namespace quill {

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The journal of messages that windows of the class "Recorder" received, oldest first.
std::vector<Received> &received();
// Short names of the journal's messages for window (null: every window), e.g. "CREATE".
std::vector<std::string> names_for(HWND window = nullptr);
std::string message_name(UINT message);

// What a Recorder window paints: this text at (0, 0) in the current colours.
void set_recorder_paint_text(const std::string &text);

class WsysTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A desktop of columns by rows that never runs out of input (polls find nothing).
    void use_desktop(int columns, int rows, bool frames_fill = false);
    HWND make(const char *title, DWORD style, int x, int y, int width, int height,
              HWND parent = nullptr, int id = 0);
    // Dispatches everything that is ready, including the paints, without waiting.
    void drain();
    void push(const BackendEvent &event) { desktop->push_event(event); }
    static BackendEvent key(BackendKey which, int modifiers = 0);
    static BackendEvent letter(char c, int modifiers);
    static BackendEvent typed(char c);
    static BackendEvent mouse(BackendEvent::Kind kind, int x, int y, int button = 1);

    HeadlessBackend *desktop = nullptr;
};

}  // namespace quill
