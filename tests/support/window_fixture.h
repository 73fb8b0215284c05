// The editor's windows on a headless desktop, without the editor running: the frame, the
// character window and the status bar as WinMain makes them, for tests of the window side.
#pragma once

#include <string>

#include "platform/backend.h"
#include "platform/headless.h"
#include "support/fixture.h"

namespace quill::test {

class WindowTest : public EditorTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh editor with its windows made anew on a desktop of columns x rows (SetUp makes
    // them at 80 x 25).
    void open_windows(int columns, int rows);
    // Events as the desktop reports them, then every message they cause is handled.
    void type(const std::string &keys);  // headless script key syntax: "ab<C-Home><F5>"
    void event(const BackendEvent &event);
    // Events the desktop reports at the next wait, not handled yet (the answer to a box that a
    // call is about to show).
    void type_later(const std::string &keys);
    void pump();  // handles every message waiting, without waiting for input
    // The bytes in the keystroke queue, taken out of it.
    std::string queued();
    // The desktop's rows as a person sees them.
    std::string desktop_row(int row) const;

    HeadlessBackend *desktop = nullptr;  // owned by the window system
};

}  // namespace quill::test
