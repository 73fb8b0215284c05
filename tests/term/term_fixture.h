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

// A TermTest whose cases may set TERMCAP: it starts unset and is put back afterwards.
class TermcapTest : public TermTest {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    std::string saved_termcap;  // TERMCAP as the test found it
    bool had_termcap = false;   // ... whether it was set at all
};

}  // namespace quill::test
