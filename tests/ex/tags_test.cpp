// Tags with their stack, the error-message parser, error lists and make.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "buffer/misc.h"
#include "buffer/modify.h"
#include "ex/cmd1.h"
#include "ex/optvar.h"
#include "ex/system_support.h"
#include "term/tio.h"

namespace quill {
namespace {

// Supplies two source files and a tags file whose lines hold a name, a file and an address. The
// addresses cover a search pattern, a plain line number, a pattern with extra fields after it, one
// that matches nothing in its file, and one with a shell command attached.
class Tags : public test::ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        test::write_file(dir.file("one.c"), "int a;\nint first(void) {\n}\nint b;\n");
        test::write_file(dir.file("two.c"), "int c;\nint d;\nint second(void) {\n}\n");
        test::write_file(dir.file("tags"), "first\tone.c\t/^int first(void) {$/\n"
                                           "gone\tone.c\t/^int gone(void)$/\n"
                                           "numbered\ttwo.c\t2\n"
                                           "second\ttwo.c\t/^int second(void) {$/;\"\tf\n"
                                           "evil\ttwo.c\t1;!touch made\n");
    }
    std::int32_t line() const { return pos_line(cursor); }
    // With no file name set, an empty string stands for it, since a std::string can't be built
    // from a null pointer.
    std::string file() const { return origname.file != nullptr ? origname.file : ""; }
};

TEST_F(Tags, JumpsWithinAndBetweenFilesAndPopsBack) {
    load("int a;\nint first(void) {\n}\nint b;\n", "one.c");
    cursor = make_pos(4, 0);
    EXPECT_TRUE(run("tag first").empty());
    EXPECT_EQ(file(), "one.c");
    EXPECT_EQ(line(), 2);
    run("tag second");
    EXPECT_EQ(file(), "two.c");
    EXPECT_EQ(line(), 3);
    EXPECT_STREQ(prevorig.file, "one.c") << "the file the jump started from is the alternate";
    run("tag numbered");
    EXPECT_EQ(line(), 2);
    run("pop");
    EXPECT_EQ(line(), 3);
    run("pop");
    EXPECT_EQ(file(), "one.c");
    EXPECT_EQ(line(), 2);
    run("pop");
    EXPECT_EQ(line(), 4);
    EXPECT_EQ(first_message("pop"), "Tagstack empty");
}

TEST_F(Tags, FailuresSayWhy) {
    load("int a;\nint first(void) {\n}\nint b;\n", "one.c");
    EXPECT_EQ(first_message("tag"), "No previous tag");
    EXPECT_EQ(first_message("tag nowhere"), "tag \"nowhere\" not found");
    // A name is remembered even when its lookup failed, so a bare tag searches for nowhere again.
    EXPECT_EQ(first_message("tag"), "tag \"nowhere\" not found") << "the previous tag is reused";
    std::vector<std::string> messages = run("tag gone");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Tag's address is out of date");
    EXPECT_EQ(line(), 1);
    // The magic option has to be 1 after a search that failed too, or later searches by the user
    // would read their patterns differently.
    EXPECT_EQ(o_magic[0], 1) << "magic is back on";
    viflags |= FILE_MODIFIED;
    // The tag second lies in two.c, so following it would mean leaving the modified text; the jump
    // is refused before the file changes.
    EXPECT_EQ(first_message("tag second"), "Use :tag! to abort changes, or :w to save changes");
    EXPECT_EQ(file(), "one.c");
    // The tags option can list several files separated by spaces; the message comes when none of
    // them can be read.
    std::snprintf(o_tags, sizeof o_tags, "%s", "missing also-missing");
    EXPECT_EQ(first_message("tag first"), "No tags file");
    o_tagstack[0] = 0;
    EXPECT_EQ(first_message("pop"), "Tagstack not enabled");
}

// The address is 1 followed by a shell command. The jump must use the 1 and drop the rest; a
// command that ran would leave the file made in the current folder.
TEST_F(Tags, AnAddressIsOnlyAnAddress) {
    load("int a;\n", "one.c");
    run("tag! evil");
    EXPECT_EQ(file(), "two.c");
    EXPECT_EQ(line(), 1);
    EXPECT_TRUE(files_starting("made").empty()) << "a tag's address ran a command";
}

TEST_F(Tags, BrokenTagsLinesAreSkipped) {
    std::string tags = "broken\n";                              // no tab
    tags += "broken\tone.c\n";                                  // no address
    tags += "long\tone.c\t/" + std::string(3000, 'x') + "/\n";  // longer than a line
    // The length 16 is given because a plain literal would end at the NUL; with it the line keeps
    // the NUL in the middle of the name.
    tags += std::string("bin\0ary\tone.c\t1\n", 16);
    // The good line comes last, so it is found only if every bad line before it is passed over
    // without ending the search.
    tags += "first\tone.c\t/^int first(void) {$/\n";
    test::write_file(dir.file("tags"), tags);
    load("int a;\nint first(void) {\n}\nint b;\n", "one.c");
    run("tag! first");
    EXPECT_EQ(line(), 2);
    EXPECT_EQ(first_message("tag broken"), "tag \"broken\" not found");
}

TEST_F(Tags, TheStackKeepsTheLastFifteenReturns) {
    load("int a;\nint first(void) {\n}\nint b;\n", "one.c");
    for (int i = 1; i <= 16; i++) {
        cursor = make_pos(i % 4 + 1, 0);
        run("tag first");
    }
    int pops = 0;
    // A pop that works gives no message, so the loop ends at the one saying the stack is empty.
    // The limit inside stops the test if that never comes.
    while (run("pop").empty()) {
        pops++;
        ASSERT_LE(pops, 16);
    }
    EXPECT_EQ(pops, 15);
    EXPECT_EQ(line(), 3) << "the oldest kept return is that of the second jump";
}

// One line of program output and what should be read from it. When error is false the other fields
// are fillers and aren't compared.
struct ParseCase {
    const char *line;
    bool error;
    const char *file;
    int number;
    const char *message;
};

TEST(ErrorParser, FindsTheFileLineAndMessage) {
    const ParseCase cases[] = {
        {"Error foo.c 12: message", true, "foo.c", 12, "message"},
        {"error foo.c 12: message", true, "foo.c", 12, "message"},
        {"Warning foo.c 3: unused x", true, "foo.c", 3, "unused x"},
        {"src/main.c:12:5: error: expected ';'", true, "src/main.c", 12, "expected ';'"},
        {"lib/my-file.c:7: warning: deprecated", true, "lib/my-file.c", 7, "deprecated"},
        {"main.c:4: fatal error: stdio.hh: No such file", true, "main.c", 4,
         "stdio.hh: No such file"},
        {"main.c: In function 'main':", false, "", 0, ""},
        {"foo.c:0: zero line", false, "", 0, ""},
        {"foo.c:x12: letter before", false, "", 0, ""},
        {"Error 12: no name", false, "", 0, ""},
        {"", false, "", 0, ""},
        {"::::", false, "", 0, ""},
        {"foo.c:12", true, "foo.c", 12, "foo.c:12"},  // no text: the whole line
    };
    for (const ParseCase &c : cases) {
        char file[64] = {};
        std::int32_t number = 0;
        const char *message = nullptr;
        bool error = parse_error_line(c.line, file, sizeof file, &number, &message);
        EXPECT_EQ(error, c.error) << c.line;
        // The results are compared when both sides agree there is an error; a disagreement has
        // already been reported above.
        if (error && c.error) {
            EXPECT_STREQ(file, c.file) << c.line;
            EXPECT_EQ(number, c.number) << c.line;
            EXPECT_STREQ(message, c.message) << c.line;
        }
    }
    // Four bytes hold three characters and the NUL, so toolong.c can't fit. It is refused instead
    // of being cut to the name of some other file.
    char small[4];
    std::int32_t number = 0;
    const char *message = nullptr;
    EXPECT_FALSE(parse_error_line("toolong.c:3: x", small, sizeof small, &number, &message))
        << "a name longer than its room is no error";
}

using ErrorList = test::ToolsTest;

TEST_F(ErrorList, WalksTheErrorsAndFollowsInsertedLines) {
    std::string text;
    for (int i = 1; i <= 20; i++) {
        text += "line " + std::to_string(i) + "\n";
    }
    test::write_file(dir.file("other.c"), "o1\no2\no3\n");
    // Between the usable errors stand a plain line, an error in a file that doesn't exist and a
    // line of 500 characters. The walk must step over all three to reach other.c.
    test::write_file(dir.file("errlist"), "Error foo.c 12: message\n"
                                          "nothing to see here\n"
                                          "Error absent.c 2: skipped, no such file\n" +
                                              std::string(500, 'z') + "\n" +
                                              "other.c:2: in the other file\n"
                                              "Error foo.c 12: message\n");
    load(text, "foo.c");
    EXPECT_EQ(first_message("errlist"), "line 12: message");
    EXPECT_EQ(pos_line(cursor), 12);
    viflags |= FILE_MODIFIED;
    EXPECT_EQ(first_message("errlist"), "Use :er! to abort changes, or :w to save changes");
    EXPECT_STREQ(origname.file, "foo.c");
    // The refusal above did not use up the error: the forced command still goes to the one in
    // other.c. The last message is taken because loading that file may give some of its own.
    EXPECT_EQ(run("errlist!").back(), "line 2: in the other file");
    EXPECT_STREQ(origname.file, "other.c");
    EXPECT_EQ(pos_line(cursor), 2);
    EXPECT_EQ(run("errlist!").back(), "line 12: message");
    EXPECT_EQ(first_message("errlist"), "No more errors");
    EXPECT_EQ(first_message("errlist"), "line 12: message") << "the list starts again";
}

// A target moves by the change in the number of lines since its list was started. Three lines
// added turn 14 into 17.
TEST_F(ErrorList, LinesAddedSinceTheListStartedMoveTheTarget) {
    std::string text;
    for (int i = 1; i <= 20; i++) {
        text += "line " + std::to_string(i) + "\n";
    }
    test::write_file(dir.file("errs"), "Error foo.c 12: first\nError foo.c 14: second\n");
    load(text, "foo.c");
    EXPECT_EQ(first_message("errlist errs"), "line 12: first");
    char three[] = "a\nb\nc\n";
    add(make_pos(1, 0), three);
    EXPECT_EQ(first_message("errlist"), "line 14(+3): second");
    EXPECT_EQ(pos_line(cursor), 17);
    test::write_file(dir.file("errs2"), "Error foo.c 20: last\nError foo.c 21: after\n");
    // The text has 23 lines when this list starts, and that becomes the new base, so the three
    // added earlier no longer shift anything.
    EXPECT_EQ(first_message("errlist errs2"), "line 20: last") << "a new list starts here";
    EXPECT_EQ(pos_line(cursor), 20);
    del(make_pos(1, 0), make_pos(6, 0));
    cursor = make_pos(1, 0);
    EXPECT_EQ(first_message("errlist"), "line 21(-5): after");
    EXPECT_EQ(pos_line(cursor), 16);
}

TEST_F(ErrorList, WithoutAListItSaysSo) {
    load("x\n", "foo.c");
    EXPECT_EQ(first_message("errlist"), "There is no errlist file");
    EXPECT_EQ(first_message("errlist nonexistent"), "There is no errlist file");
}

TEST_F(ErrorList, MakeRunsTheCompilerAndGoesToTheFirstError) {
    if (system("cc --version > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no C compiler (cc) on this machine";
    }
    load("int main(void) {\n    int x = 1;\n    return y;\n}\n", "bad.c");
    std::snprintf(o_cc, sizeof o_cc, "%s", "cc -c");
    std::vector<std::string> messages = run("cc bad.c");
    EXPECT_NE(screen.find("cc -c bad.c >errlist"), std::string::npos) << screen;
    ASSERT_FALSE(messages.empty());
    // The line number and one word are checked and not the full message, since compilers word it
    // differently.
    EXPECT_EQ(messages[0].rfind("line 3: ", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find("undeclared"), std::string::npos) << messages[0];
    EXPECT_EQ(pos_line(cursor), 3);
    // The compiler reads the file on disk, so make refuses to start while the text holds unsaved
    // changes.
    viflags |= FILE_MODIFIED;
    EXPECT_EQ(first_message("make"), "\"bad.c\" not saved yet");
}

}  // namespace
}  // namespace quill
