// A clean editor whose keys come from a test queue and whose screen output is captured.
#pragma once

#include <string>

#include "support/fixture.h"
#include "term/curses.h"
#include "term/pcwin.h"

namespace quill::test {

class TermTest : public EditorTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Queues keys that arrive together (one read of the terminal).
    void arrive(const std::string &keys) { ttyread_push(keys); }
    // Everything written to the screen so far, and forgets it.
    std::string screen();

    std::string output;  // captured screen output
};

}  // namespace quill::test
