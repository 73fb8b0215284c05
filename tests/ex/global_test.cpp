// The global command: which lines it visits while its commands add and delete lines, its
// refusals, and that one run is one undoable change.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "buffer/modify.h"
#include "ex/cmd2.h"
#include "ex/optvar.h"
#include "ex/system_support.h"
#include "term/tio.h"

namespace quill {
namespace {

using Global = test::ToolsTest;

// Filters are commands that add and delete lines anywhere: ".!sed p" doubles the visited line,
// ".,+1!true" deletes it and the next, "$!sed p" replaces the last line by two copies.
TEST_F(Global, EachLineOfTheRangeIsVisitedOnce) {
    struct Case {
        const char *text, *command, *expected;
    } cases[] = {
        {"x1\ny\nx2\n", "g/x/.!sed p", "x1\nx1\ny\nx2\nx2\n"},
        {"x1\nx2\ny\nx3\nz\n", "g/x/.,+1!true", "y\n"},  // x2 is deleted before its turn
        {"x1\ny\nx2\n", "v/x/.!sed p", "x1\ny\ny\nx2\n"},
        {"x1\ny\nx2\n", "g!/x/.!sed p", "x1\ny\ny\nx2\n"},
        // Lines a command adds at the end are not visited, and no line of the range is skipped.
        {"x1\ny\nx2\nxend\n", "g/x/$!sed p", "x1\ny\nx2\nxend\nxend\nxend\n"},
        {"a\nx1\nx2\nb\n", "2,3g/x/.!sed p", "a\nx1\nx1\nx2\nx2\nb\n"},
        {"x\nx\nx\n", "g/x/.!true", "\n"},
    };
    for (const Case &c : cases) {
        load(c.text);
        run(c.command);
        EXPECT_EQ(text(), c.expected) << c.command << " over " << c.text;
        EXPECT_EQ(del_listener, nullptr) << "the walk stops listening";
        EXPECT_EQ(doingglobal, 0);
    }
}

TEST_F(Global, TheWalkFollowsChangesBeforeAndInsideTheRange) {
    struct Case {
        const char *text, *command, *expected;
    } cases[] = {
        // Each visit doubles line 1, above the range: the range moves down.
        {"a\nx1\nx2\nb\n", "2,3g/x/1!sed p", "a\na\na\nx1\nx2\nb\n"},
        // The first visit replaces the next line of the range: the copies are not visited.
        {"x1\nx2\ny\n", "g/x/+1!sed p", "x1\nx2\nx2\ny\n"},
    };
    for (const Case &c : cases) {
        load(c.text);
        run(c.command);
        EXPECT_EQ(text(), c.expected) << c.command << " over " << c.text;
    }
}

TEST_F(Global, RefusalsAndUsage) {
    load("x\n");
    EXPECT_EQ(first_message("g"), "Usage: g /regular expression/ command");
    EXPECT_EQ(first_message("v"), "Usage: v /regular expression/ command");
    EXPECT_EQ(first_message("g!"), "Usage: v /regular expression/ command");
    EXPECT_EQ(first_message("g/x/g/x/"), "Can't nest global commands.");
    EXPECT_EQ(first_message("g/x/" + std::string(120, 'k')), "Global command too long");
    EXPECT_EQ(text(), "x\n");
}

TEST_F(Global, ABadPatternRunsNothing) {
    load("x\n");
    std::vector<std::string> messages = run("g/\\(/.!sed p");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].rfind("RE error: ", 0), 0u) << messages[0];
    EXPECT_EQ(text(), "x\n");
}

TEST_F(Global, OneRunIsOneChange) {
    load("x1\ny\nx2\n");
    run("g/x/.!sed p");
    ASSERT_EQ(text(), "x1\nx1\ny\nx2\nx2\n");
    ASSERT_TRUE(undo());
    EXPECT_EQ(text(), "x1\ny\nx2\n");
}

TEST_F(Global, TheBarBelongsToTheCommand) {
    load("x1\ny\nx2\n");
    run("g/x/.!sed p|sed s/x/z/");
    EXPECT_EQ(text(), "z1\nz1\ny\nz2\nz2\n") << "the whole line after the pattern is the command";
}

}  // namespace
}  // namespace quill
