/*
 * Turns on the fake key queue and the output capture after the base set-up; screen() refreshes
 * first, so that buffered output reaches the string.
 */
#include "term/term_fixture.h"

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

std::string TermTest::screen() {
    wrefresh();
    std::string shown = output;
    output.clear();
    return shown;
}

}  // namespace quill::test
