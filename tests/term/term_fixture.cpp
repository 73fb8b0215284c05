/*
 * Points terminal input at a fake key queue and output at a string for each test, and hides
 * TERMCAP from the tests that set it.
 */
#include "term/term_fixture.h"

#include <cstdlib>

#include "ex/optvar.h"

namespace quill::test {

void TermTest::SetUp() {
    EditorTest::SetUp();
    ttyread_fake(true);
    o_pcbios[0] = 0;
    curses_capture(&output);
}

void TermTest::TearDown() {
    curses_capture(nullptr);
    EditorTest::TearDown();
}

void TermcapTest::SetUp() {
    TermTest::SetUp();
    const char *old = std::getenv("TERMCAP");
    saved_termcap = old != nullptr ? old : "";
    // An empty TERMCAP and an absent one both leave saved_termcap empty; this flag tells them
    // apart at teardown.
    had_termcap = old != nullptr;
    unsetenv("TERMCAP");
}

void TermcapTest::TearDown() {
    if (had_termcap) {
        setenv("TERMCAP", saved_termcap.c_str(), 1);
    } else {
        unsetenv("TERMCAP");
    }
    TermTest::TearDown();
}

std::string TermTest::screen() {
    wrefresh();
    std::string shown = output;
    output.clear();
    return shown;
}

}  // namespace quill::test
