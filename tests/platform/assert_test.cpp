/*
 * Drives a range check built on QUILL_ASSERT with a good and a bad value, the bad one in a death
 * test.
 */
#include "platform/assert.h"

#include <gtest/gtest.h>

namespace quill {
namespace {

int checked_line(int line, int lines) {
    QUILL_ASSERT(line >= 1 && line <= lines);
    return line;
}

TEST(AssertTest, ABrokenContractStopsATestBuildNamingTheCondition) {
    EXPECT_EQ(checked_line(3, 5), 3);
    EXPECT_DEATH(checked_line(0, 5), "assertion failed: line >= 1 && line <= lines");
}

}  // namespace
}  // namespace quill
