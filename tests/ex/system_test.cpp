// Running other programs: filters over lines with their undo and failures, the shell command's
// previous-command rules, the low-level program reader, wildcard expansion, the home folder and
// the conditional commands.
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "buffer/misc.h"
#include "ex/ex.h"
#include "ex/optvar.h"
#include "ex/sysdos.h"
#include "ex/system.h"
#include "ex/system_support.h"
#include "term/tio.h"

namespace quill {
namespace {

using Filters = test::ToolsTest;

TEST_F(Filters, SortingARangeReplacesItAndUndoBringsItBack) {
    load("c\nb\na\nkeep\n");
    // The count message checked below is expected with the report option at 1.
    o_report[0] = 1;
    std::vector<std::string> messages = run("1,3!sort");
    EXPECT_EQ(text(), "a\nb\nc\nkeep\n");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "3 lines out, 3 lines back");
    EXPECT_TRUE(files_starting("so").empty()) << "the filter's input file is left behind";
    EXPECT_TRUE(files_starting("se").empty()) << "the error file is left behind";
    ASSERT_TRUE(undo());
    EXPECT_EQ(text(), "c\nb\na\nkeep\n") << "one filter is one undoable change";
}

TEST_F(Filters, OutputReplacesTheRangeWhateverItsSize) {
    // The text with the NUL is written as two literals because a b straight after \x80 would be
    // read as another hex digit. An output of nothing for the whole text leaves one empty line,
    // hence the lone newline expected for true.
    struct Case {
        const char *command, *expected;
    } cases[] = {
        {"2!sed p", "one\ntwo\ntwo\nthree\n"},                // more lines back
        {"2,3!head -1", "one\ntwo\n"},                        // fewer lines back
        {"%!true", "\n"},                                     // nothing back: the lines go
        {"3!printf 'no newline'", "one\ntwo\nno newline\n"},  // the last line is completed
        {"1!printf 'a\\000b\\n'", "a\x80"
                                  "b\ntwo\nthree\n"},  // NUL bytes as in a loaded file
    };
    // Each case loads the text afresh, so its line numbers refer to the same three lines and not
    // to what the last filter left.
    for (const Case &c : cases) {
        load("one\ntwo\nthree\n");
        run(c.command);
        EXPECT_EQ(text(), c.expected) << c.command;
    }
    load("one\ntwo\nthree\n");
    run("3!true");
    EXPECT_EQ(pos_line(cursor), 2) << "the cursor stays in the text when the last lines go";
}

// The program gives 5000 characters without a newline. They are split after 2046 and again after
// 4092, which leaves 5000 - 4092 = 908 for the third line.
TEST_F(Filters, AnOverlongLineIsBrokenNotOverrun) {
    load("x\n");
    std::vector<std::string> messages = run("1!head -c 5000 /dev/zero | tr '\\0' y");
    ASSERT_EQ(nlines, 3);
    EXPECT_EQ(std::strlen(fetchline(1)), 2046u);
    EXPECT_EQ(std::strlen(fetchline(2)), 2046u);
    EXPECT_EQ(std::strlen(fetchline(3)), 5000u - 2 * 2046u);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], "Newline characters have been inserted to break up long lines");
}

// Success is judged by the exit status alone: grep ends with 1 just because it found no match, and
// that still keeps the old lines. 127 is the shell's status for a command it can't find.
TEST_F(Filters, AFailingProgramLeavesTheTextAsItWas) {
    struct Case {
        const char *command, *message;
    } cases[] = {
        {"2!exit 3", "Command exited with status 3"},
        {"2!no-such-program-for-quill", "Command exited with status 127"},
        {"2,3!grep nowhere", "Command exited with status 1"},
    };
    for (const Case &c : cases) {
        load("one\ntwo\nthree\n");
        std::vector<std::string> messages = run(c.command);
        EXPECT_EQ(text(), "one\ntwo\nthree\n") << c.command;
        ASSERT_FALSE(messages.empty()) << c.command;
        // The last message is compared, so others may come before it.
        EXPECT_EQ(messages.back(), c.message) << c.command;
        EXPECT_TRUE(files_starting("so").empty()) << c.command;
        EXPECT_TRUE(files_starting("se").empty()) << c.command;
    }
    // The screen text is gathered over the whole test, so the complaint from the second case is
    // still in it after the third has run.
    EXPECT_NE(screen.find("no-such-program-for-quill"), std::string::npos)
        << "the shell's complaint is shown: " << screen;
}

// A filter's input is first written to a temp file in the directory option's folder. When that
// can't be made, the command stops with a single message and the text is untouched.
TEST_F(Filters, WithoutAFolderForTheInputNothingRuns) {
    load("one\n");
    std::snprintf(o_directory, sizeof o_directory, "%s", "/nonexistent-quill");
    std::vector<std::string> messages = run("1!sort");
    EXPECT_EQ(text(), "one\n");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Can't create a temp file in \"/nonexistent-quill\"");
}

TEST_F(Filters, ReadingBackWithoutARangeInsertsAfterTheLine) {
    // A second address of 0 means there is no range to replace: no lines are taken out, and the
    // output goes in after the line of the first address. From one, two the result is one, a, b,
    // two.
    load("one\ntwo\n");
    char command[] = "printf 'a\\nb\\n'";
    ASSERT_EQ(filter(make_pos(1, 0), 0, command, true), 0);
    EXPECT_EQ(text(), "one\na\nb\ntwo\n");
    char again[] = "echo top";
    ASSERT_EQ(filter(0, 0, again, true), 0) << "address 0 inserts before the first line";
    EXPECT_EQ(text(), "top\none\na\nb\ntwo\n");
}

// With false as the last argument the two lines are fed to the program and its output goes to the
// screen, so wc prints 2 and the text keeps its lines.
TEST_F(Filters, WritingToAProgramShowsItsOutput) {
    load("one\ntwo\n");
    char command[] = "wc -l";
    ASSERT_EQ(filter(make_pos(1, 0), make_pos(2, 0), command, false), 0);
    EXPECT_NE(screen.find("2"), std::string::npos) << screen;
    EXPECT_EQ(text(), "one\ntwo\n");
}

TEST_F(Filters, TheProgramReaderGivesOutputStatusAndErrors) {
    // rpipe starts the program and returns a handle to read its output from; rpclose ends the use
    // of that handle and returns the exit status, here the 4 given to exit.
    int handle = rpipe("echo out; echo err >&2; exit 4", 0);
    ASSERT_GE(handle, 0);
    char buffer[64] = {};
    // Reading one byte less than the zeroed buffer holds keeps a NUL at the end for the string
    // comparison. The 4 bytes are out and its newline; err takes the other way, to the screen.
    ASSERT_EQ(read(handle, buffer, sizeof buffer - 1), 4);
    EXPECT_STREQ(buffer, "out\n");
    EXPECT_EQ(rpclose(handle), 4);
    EXPECT_NE(screen.find("err"), std::string::npos) << "standard error is ex output";
    EXPECT_EQ(rpclose(handle), -1) << "a closed handle is no program";
    test::write_file(dir.file("input"), "from a file\n");
    int input = open(dir.file("input").c_str(), O_RDONLY);
    // The second argument is the handle the program reads as its standard input, so cat copies the
    // 12 bytes of the file.
    handle = rpipe("cat", input);
    ASSERT_GE(handle, 0);
    // Clearing the buffer removes what the first program left, so the new text is again ended by a
    // NUL.
    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(read(handle, buffer, sizeof buffer - 1), 12);
    EXPECT_STREQ(buffer, "from a file\n");
    EXPECT_EQ(rpclose(handle), 0);
    // The input handle was opened by the test and is closed by it, after the program has finished.
    close(input);
}

using ShellCommand = test::ToolsTest;

TEST_F(ShellCommand, BangBangRepeatsAndExtendsThePreviousCommand) {
    load("text\n");
    EXPECT_EQ(first_message("!!"), "No previous shell command to substitute for '!'");
    // The output is sent to a file, so its contents show exactly which command ran.
    EXPECT_TRUE(run("!echo one > out").empty());
    EXPECT_EQ(test::read_file(dir.file("out")), "one\n");
    EXPECT_TRUE(run("!!").empty());
    EXPECT_EQ(test::read_file(dir.file("out")), "one\n");
    // The appended text makes the command echo one > out two. A shell takes a redirection anywhere
    // among the words, so both words are echoed into the file.
    EXPECT_TRUE(run("!! two").empty()) << "the text is appended to the previous command";
    EXPECT_EQ(test::read_file(dir.file("out")), "one two\n");
    EXPECT_TRUE(run("!!").empty()) << "appending changed the previous command";
    EXPECT_EQ(test::read_file(dir.file("out")), "one two\n");
    // The previous command is 18 characters by now; a space and 140 more make 159, which is
    // refused. The run after it must still write one two, so the long command was not stored.
    std::string long_tail(140, 'x');
    EXPECT_EQ(first_message("!! " + long_tail), "Shell command too long");
    EXPECT_TRUE(run("!!").empty()) << "a refused append keeps the previous command";
    EXPECT_EQ(test::read_file(dir.file("out")), "one two\n");
}

TEST_F(ShellCommand, AModifiedTextIsWarnedAbout) {
    load("text\n");
    viflags |= FILE_MODIFIED;
    EXPECT_EQ(first_message("!true"), "Warning: \"text\" has been modified but not yet saved");
    // The text is still marked as modified, so it is the warn option alone that silences the
    // message.
    o_warn[0] = 0;
    EXPECT_TRUE(run("!true").empty());
}

TEST_F(ShellCommand, SaferRefusesEveryProgram) {
    load("text\n");
    o_safer[0] = 1;
    EXPECT_EQ(first_message("!echo x > out"), "command \"!\" is unsafe");
    EXPECT_EQ(first_message("1!sort"), "command \"!\" is unsafe");
    EXPECT_EQ(first_message("sh"), "command \"sh\" is unsafe");
    EXPECT_EQ(first_message("w !cat"), "command \"w\" is unsafe");
    EXPECT_EQ(first_message("r !echo x"), "unsafe to run external program");
    EXPECT_EQ(first_message("make"), "command \"make\" is unsafe");
    EXPECT_EQ(first_message("e *.c"), "wildcard expansion is unsafe");
    // Had the first command run in spite of its message, it would have left this file.
    EXPECT_TRUE(files_starting("out").empty());
    EXPECT_EQ(text(), "text\n");
    // Callers that reach the runners directly (the visual filter operators) are refused too.
    msg_history_clear();
    char command[] = "echo x > out";
    EXPECT_EQ(filter(make_pos(1, 0), make_pos(1, 0), command, true), -1);
    EXPECT_EQ(run_program("echo x > out"), -1);
    // One refusal comes from filter and one from run_program. The history was cleared by hand
    // above because these calls don't go through run.
    ASSERT_EQ(msg_history().size(), 2u);
    EXPECT_EQ(msg_history()[0], "unsafe to run external program");
    EXPECT_TRUE(files_starting("out").empty());
    EXPECT_EQ(text(), "text\n");
}

using Wildcards = test::ToolsTest;

// Matches come out in name order, separated by spaces. Command substitutions and a semicolon are
// kept as plain characters, even beside a pattern that would match by itself, so the whole list
// comes back unchanged and nothing named made appears.
TEST_F(Wildcards, NamesAreExpandedWithoutAShell) {
    test::write_file(dir.file("a.c"), "");
    test::write_file(dir.file("b.c"), "");
    test::write_file(dir.file("b.h"), "");
    test::write_file(dir.file("with space.txt"), "");
    setenv("QUILL_TEST_NAME", "b.h", 1);
    struct Case {
        const char *names, *expected;
    } cases[] = {
        {"*.c", "a.c b.c"},
        {"?.h", "b.h"},
        {"[a]*", "a.c"},
        {"*.none", "*.none"},  // a pattern that matches nothing stays
        {"$QUILL_TEST_NAME *.c", "b.h a.c b.c"},
        {"$(touch made) *.c", "$(touch made) *.c"},  // no command is run
        {"`touch made` *.c", "`touch made` *.c"},
        {"*.c;touch made", "*.c;touch made"},
        // A space inside a name is byte 0xFF, in the list given and in the list made.
        {"with\xffs*", "with\xffspace.txt"},
        {"*.txt a.c", "with\xffspace.txt a.c"},
    };
    for (const Case &c : cases) {
        char names[128];
        // The names are copied because wildcard takes a writable buffer and the cases are string
        // literals.
        std::snprintf(names, sizeof names, "%s", c.names);
        EXPECT_STREQ(wildcard(names), c.expected) << c.names;
    }
    EXPECT_TRUE(files_starting("made").empty()) << "a command in a name was run";
    char home_name[] = "~";
    EXPECT_STREQ(wildcard(home_name), std::getenv("HOME"));
    unsetenv("QUILL_TEST_NAME");
}

TEST_F(Wildcards, TheHomeFolderComesFromHomeOrTheFallback) {
    const char *saved = std::getenv("HOME");
    // The value is copied at once, because changing HOME with setenv can invalidate the pointer
    // getenv gave.
    std::string home = saved != nullptr ? saved : "";
    setenv("HOME", "/home/quill-test", 1);
    EXPECT_STREQ(gethome(nullptr), "/home/quill-test");
    setenv("HOME", "/elsewhere", 1);
    EXPECT_STREQ(gethome(nullptr), "/home/quill-test") << "the first call settles it";
    // Without HOME the folder part of the fallback path is used: /usr/bin/quill gives /usr/bin. A
    // path right under the root gives the root, a bare name gives the current folder, and no
    // fallback at all gives the root.
    unsetenv("HOME");
    struct Case {
        const char *fallback, *expected;
    } cases[] = {
        {"/usr/bin/quill", "/usr/bin"},
        {"/quill", "/"},
        {"quill", "."},
        {nullptr, "/"},
    };
    for (const Case &c : cases) {
        // The first answer is remembered, so without this reset each case would get the folder
        // found before it.
        sysdos_reset();
        EXPECT_STREQ(gethome(c.fallback), c.expected) << (c.fallback ? c.fallback : "none");
    }
    setenv("HOME", home.c_str(), 1);
}

using Conditionals = test::ToolsTest;

// The condition's outcome is seen through the shiftwidth option: it is set to 1, and then or else
// may change it to 4 or 6. Numbers are compared by value, so 12<9 is false although the text 12
// sorts before 9. A variable holding False counts as false, just like an unset one.
TEST_F(Conditionals, TermsAndOperatorsDecideThenAndElse) {
    setenv("QUILL_SET", "yes", 1);
    setenv("QUILL_FALSE", "False", 1);
    unsetenv("QUILL_UNSET");
    struct Case {
        const char *condition;
        bool expected;
    } cases[] = {
        {"$QUILL_SET", true},
        {"$QUILL_UNSET", false},
        {"$QUILL_FALSE", false},
        {"ts>4", true},
        {"ts>8", false},
        {"ts>=8", true},
        {"ts<=7", false},
        {"ts<9", true},
        {"ts=8", true},
        {"ts==8", true},
        {"ts!=8", false},
        {"\"abc\"==\"abc\"", true},
        {"\"abc\" == \"abd\"", false},
        {"$QUILL_SET==\"yes\"", true},
        {"wrapscan", true},
        {"nowrapscan", false},
        {"noautoprint", false},
        {"novice", false},
        {"shell==\"/bin/sh\"", true},
        {"*.c", true},
        {"*.h", false},
        {"12<9", false},
        {"ts~8", false},
        {":co:", false},  // no terminal description in a test
    };
    // The file patterns are tested against the loaded name: prog.c fits *.c and not *.h.
    load("int x;\n", "prog.c");
    for (const Case &c : cases) {
        o_shiftwidth[0] = 1;
        // The outcome outlives the command line, so the separate then and else lines below both
        // act on this one if.
        run(std::string("if ") + c.condition);
        run("then set sw=4");
        EXPECT_EQ(o_shiftwidth[0], c.expected ? 4 : 1) << "then after: if " << c.condition;
        // Starting again from 1 keeps a 4 set by the then line from being taken for a result of
        // else.
        o_shiftwidth[0] = 1;
        run("else set sw=6");
        EXPECT_EQ(o_shiftwidth[0], c.expected ? 1 : 6) << "else after: if " << c.condition;
    }
    unsetenv("QUILL_SET");
    unsetenv("QUILL_FALSE");
}

TEST_F(Conditionals, AndOrCombineAndABadTermChangesNothing) {
    load("text\n");
    // Reads the stored condition by its effect. It can be called repeatedly, since a then line
    // leaves the condition as it was.
    auto holds = [this]() {
        o_shiftwidth[0] = 1;
        run("then set sw=4");
        return o_shiftwidth[0] == 4;
    };
    // With ts at 8 the condition goes from true to false by the and, and back to true by the or.
    run("if ts==8");
    run("and ts>10");
    EXPECT_FALSE(holds());
    run("or ts==8");
    EXPECT_TRUE(holds());
    std::vector<std::string> messages = run("if nosuchoption");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "invalid option name \"nosuchoption\"");
    // The or left the condition true, and the unknown name must not turn it false.
    EXPECT_TRUE(holds()) << "a failed term leaves the condition";
    run("if nonumber==\"x\"");
    // The condition was true before this line, so false here shows that the term was evaluated and
    // not refused like an unknown name.
    EXPECT_FALSE(holds());
    EXPECT_EQ(first_message("if noshell"), "invalid option name \"noshell\"")
        << "only a boolean option takes no";
}

TEST_F(Conditionals, ThenTakesTheWholeLine) {
    load("text\n");
    // ts is 8 at this point, so a 4 found afterwards can come from nowhere but the second set.
    run("if ts==8");
    run("then set sw=4|set ts=4");
    EXPECT_EQ(o_shiftwidth[0], 4);
    EXPECT_EQ(o_tabstop[0], 4) << "the bar is part of the then command";
}

}  // namespace
}  // namespace quill
