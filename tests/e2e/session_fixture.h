// A test of the built program in a folder of its own.
#pragma once

#include <filesystem>

#include <gtest/gtest.h>

#include "e2e/session.h"
#include "support/fixture.h"

namespace quill::test {

// Gives the program the home and temp folders the session runners expect (work.file("home"),
// work.file("tmp")); skips when the suite runs without ctest, which names the program. A
// fixture with more to set up calls this SetUp first and stops when the test was skipped.
template <typename Base = ::testing::Test>
class SessionFolderTest : public Base {
protected:
    void SetUp() override {
        if (quill_binary().empty()) {
            GTEST_SKIP() << "QUILL_BINARY is not set: run the suite through ctest";
        }
        std::filesystem::create_directory(work.file("home"));
        std::filesystem::create_directory(work.file("tmp"));
    }
    TempDir work;  // the folder the program runs in
};

}  // namespace quill::test
