// The ex command line: addresses, the command table, the rules, "|", file-name expansion and
// start-up files. The "=" and "k" commands make addresses visible.
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "buffer/tmp.h"
#include "ex/cmd1.h"
#include "ex/ex.h"
#include "ex/optvar.h"
#include "support/fixture.h"
#include "term/tio.h"
#include "visual/vi.h"

namespace quill {
namespace {

// Turns a mark's letter into its line: mark has one position per lower-case letter, so 'c' reads
// mark[2]. The name must be 'a' to 'z', as the index is not checked.
std::int32_t line_of_mark(char name) {
    return pos_line(mark[name - 'a']);
}

class ExLine : public test::EditorTest {
protected:
    // A buffer of count lines "line 1" ... with the cursor on line at.
    void load(int count, int at = 1) {
        std::string text;
        for (int i = 1; i <= count; i++) {
            text += "line " + std::to_string(i) + "\n";
        }
        std::string path = dir.file("text");
        test::write_file(path, text);
        tmpstart(path.c_str());
        // A position of 0 means "unset", so clearing the array keeps marks of an earlier load in
        // the same test from satisfying a later check.
        std::memset(mark, 0, sizeof mark);
        cursor = make_pos(at, 0);
        // Drops whatever loading said, so that the next messages a test reads come from its own
        // command.
        msg_history_clear();
    }

    // Runs one command line and returns the messages it gave.
    std::vector<std::string> run(const std::string &line, int quote = '\\') {
        std::vector<char> buffer(line.begin(), line.end());
        // The command line is a writable, zero-filled array of at least 256 bytes. A longer line
        // gets its length plus one, so the terminator is there either way: "5k a" lies in 256
        // bytes, a line of 300 characters in 301.
        buffer.resize(line.size() + 1 > 256 ? line.size() + 1 : 256, '\0');
        msg_history_clear();
        doexcmd(buffer.data(), quote);
        return msg_history();
    }

    // Gives "" when the command said nothing, so comparing with "" checks that a command was
    // silent.
    std::string first_message(const std::string &line, int quote = '\\') {
        std::vector<std::string> messages = run(line, quote);
        return messages.empty() ? "" : messages.front();
    }
};

TEST_F(ExLine, AddressesSelectLines) {
    struct Case {
        const char *line, *message;
    } cases[] = {
        {"=", "3"},
        {"1,5=", "range \"1,5\" contains 5 lines"},
        {"%=", "range \"1,10\" contains 10 lines"},
        {"$=", "10"},
        {".+2=", "5"},
        {".-2=", "1"},
        {"$-1=", "9"},
        {"+=", "4"},
        {"-=", "2"},
        {"+2+3=", "8"},
        {"2;+3=", "5"},
        {" 4 =", "4"},
        {"  %=", "range \"1,10\" contains 10 lines"},
        {"007=", "7"},
        {"2,$=", "range \"2,10\" contains 9 lines"},
        {"11=", "Invalid line number -- must be from 1 to 10"},
        {".+8=", "Invalid line number -- must be from 1 to 10"},
        {"-3=", "Invalid line number -- must be from 1 to 10"},
        {"99999999999=", "Invalid line number -- must be from 1 to 10"},
        {"5,2=", "first address exceeds the second"},
        {"0=", "Can't use address 0 with \"=\" command."},
        {"'a=", "mark 'a is unset"},
    };
    for (const Case &c : cases) {
        load(10, 3);
        EXPECT_EQ(first_message(c.line), c.message) << c.line;
    }
}

TEST_F(ExLine, AnAddressAloneMovesTheCursor) {
    struct Case {
        const char *line;
        std::int32_t line_after;
    } cases[] = {{"5", 5}, {"0", 1}, {"$", 10}, {"'b", 7}, {".+1", 4}, {"%", 10}, {"12", 3}};
    for (const Case &c : cases) {
        load(10, 3);
        // Set after load, which clears the marks.
        mark['b' - 'a'] = make_pos(7, 0);
        run(c.line);
        EXPECT_EQ(pos_line(cursor), c.line_after) << c.line;
    }
}

TEST_F(ExLine, ABareRangePrints) {
    load(10, 3);
    EXPECT_EQ(first_message("2,4"), "");
    EXPECT_EQ(pos_line(cursor), 4) << "print leaves the cursor on the last line printed";
}

TEST_F(ExLine, MarksTakeTheLastAddress) {
    load(10, 3);
    EXPECT_TRUE(run("5k a").empty());
    EXPECT_TRUE(run("mark \"b").empty());
    EXPECT_TRUE(run("'a-1ka").empty());  // the word "ka" is k with the argument a
    EXPECT_EQ(line_of_mark('a'), 4);
    EXPECT_EQ(line_of_mark('b'), 3);
    EXPECT_EQ(first_message("k A"), "Invalid mark name");
    EXPECT_EQ(first_message("k ab"), "Invalid mark name");
}

TEST_F(ExLine, TheRulesOfEachCommandAreChecked) {
    struct Case {
        const char *line, *message;
    } cases[] = {
        {"2q", "Can't use address with \"quit\" command."},
        {"1,2k a", "Can't use a range with \"k\" command."},
        {"undo x", "Extra characters after \"undo\" command."},
        {"0k a", "Can't use address 0 with \"k\" command."},
        {"zz", "Unknown command \"zz\""},
        {"ZZ", "Unknown command \"ZZ\""},
        {"|", "Unknown command \"|\""},
        {"2version", "Can't use address with \"version\" command."},
    };
    // Reloading per case keeps one command's effects from the next. The messages name the command
    // by its full table name, "quit" for "q", but an unknown word is quoted as typed.
    for (const Case &c : cases) {
        load(10, 3);
        EXPECT_EQ(first_message(c.line), c.message) << c.line;
    }
}

TEST_F(ExLine, AnEmptyBufferTakesOnlyStartUpCommands) {
    nlines = 0;  // no file is loaded yet, as while start-up files run
    EXPECT_EQ(first_message("w"), "Can't use the \"write\" command in a finch.rc file");
    EXPECT_EQ(first_message("5"), "Unknown command \"5\"") << "no addresses without text";
    EXPECT_EQ(first_message("version"), VERSION_TEXT);
}

TEST_F(ExLine, SaferRefusesUnsafeCommands) {
    load(3);
    // The option's value is its first byte. With it set, "w" and "!" are refused as commands,
    // while "r" and "e" are refused for their arguments: a program to run and a wildcard. The
    // refusal quotes the word as typed, "wri" and not "write".
    o_safer[0] = 1;
    struct Case {
        const char *line, *message;
    } cases[] = {
        {"w", "command \"w\" is unsafe"},
        {"wri other", "command \"wri\" is unsafe"},
        {"r !ls", "unsafe to run external program"},
        {"e *.txt", "wildcard expansion is unsafe"},
        {"!ls", "command \"!\" is unsafe"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(first_message(c.line), c.message) << c.line;
    }
}

TEST_F(ExLine, CommandWordsSelectTheFirstNameTheyAgreeWith) {
    struct Case {
        const char *word, *name;
        int matched;
    } cases[] = {
        {"s", "substitute", 1}, {"se", "set", 2},        {"un", "undo", 2},
        {"unm", "unmap", 3},    {"t", "to", 1},          {"co", "copy", 2},
        {"c", "change", 1},     {"setx", "set", 3},      {"ka", "k", 1},
        {"wq", "wq", 2},        {"w", "write", 1},       {"vi", "visual", 2},
        {"v", "vglobal", 1},    {"N", "Next", 1},        {"n", "next", 1},
        {"ma", "mark", 2},      {"map", "map", 3},       {"ab", "abbreviate", 2},
        {"ar", "args", 2},      {"x", "xit", 1},         {"", "print", 0},
        {"chd", "chdir", 3},    {"prev", "previous", 4},
    };
    for (const Case &c : cases) {
        // Starts at -1, a value no case expects, so a lookup that leaves the count unwritten fails
        // the test.
        int matched = -1;
        const ExCommand *entry =
            find_excmd(c.word, static_cast<int>(std::strlen(c.word)), &matched);
        ASSERT_NE(entry, nullptr) << c.word;
        EXPECT_STREQ(entry->name, c.name) << c.word;
        // The count is how many leading characters agree, and so where the argument may begin:
        // "setx" agrees with "set" for 3 and leaves "x", "ka" agrees with "k" for 1 and leaves
        // "a". The empty word agrees for 0 and gives "print".
        EXPECT_EQ(matched, c.matched) << c.word;
    }
    int matched = 0;
    // With no agreement at all the result is null, unlike the empty word, which has a default.
    EXPECT_EQ(find_excmd("zz", 2, &matched), nullptr);
}

TEST_F(ExLine, SynonymsShareAnIdentityAndNoOtherEntriesDo) {
    const std::set<std::set<std::string>> synonyms = {
        {"to", "copy"},       {"edit", "ex"}, {"k", "mark"},   {"#", "number"},
        {"Next", "previous"}, {"&", "~"},     {"cd", "chdir"},
    };
    // Groups the table's names by identity, then checks both directions: a shared identity must be
    // a listed synonym group, and the names of a listed group must share one identity.
    std::map<int, std::set<std::string>> by_id;
    for (const ExCommand *entry = cmds; entry->name != nullptr; entry++) {
        by_id[entry->id].insert(entry->name);
    }
    for (const auto &[id, names] : by_id) {
        if (names.size() > 1) {
            // The whole set is looked up, so a third name added to the identity of "to" and "copy"
            // fails here although those two are still synonyms.
            EXPECT_TRUE(synonyms.count(names)) << "identity " << id << " is shared";
        }
    }
    for (const std::set<std::string> &names : synonyms) {
        // -1 stands for "no entry seen yet": the first name found fixes the identity that the
        // other names must match.
        int id = -1;
        for (const std::string &name : names) {
            int matched = 0;
            const ExCommand *entry =
                find_excmd(name.c_str(), static_cast<int>(name.size()), &matched);
            ASSERT_NE(entry, nullptr);
            // Compares full names, because find_excmd also accepts an entry that agrees with part
            // of a word and so could point at a different command.
            for (const ExCommand *e = cmds; e->name != nullptr; e++) {
                if (name == e->name) {
                    EXPECT_TRUE(id == -1 || e->id == id) << name;
                    id = e->id;
                }
            }
        }
    }
}

TEST_F(ExLine, ABarSeparatesCommandsUnlessQuoted) {
    load(10, 3);
    EXPECT_TRUE(run("1k a|5k b").empty());
    EXPECT_EQ(line_of_mark('a'), 1);
    EXPECT_EQ(line_of_mark('b'), 5);

    std::vector<std::string> messages = run("k c|zz|k d");
    // One message shows that "k c" ran silently, "zz" was refused and nothing after it spoke.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Unknown command \"zz\"");
    EXPECT_EQ(line_of_mark('c'), 3);
    EXPECT_EQ(mark['d' - 'a'], 0) << "a refused command ends the line";

    // A cd to a missing folder repeats its argument in the error, which shows exactly what the
    // parser passed on. Here the backslash is gone and the bar is part of the name.
    EXPECT_EQ(first_message("cd /nonexistent-quill\\|x"),
              "/nonexistent-quill|x: No such file or directory");
    EXPECT_EQ(first_message("cd /nonexistent-quill\x16|x", 0x16),
              "/nonexistent-quill|x: No such file or directory");
    // Another quote character splits, and is kept.
    EXPECT_EQ(first_message("cd /nonexistent-quill\x16|k e"),
              "/nonexistent-quill\x16: No such file or directory");
    // A cd that fails does not end the line as an unknown command does: the "k e" behind the bar
    // still marks the cursor's line, 3.
    EXPECT_EQ(line_of_mark('e'), 3);
}

TEST_F(ExLine, TheRestOfTheLineBelongsToAWholeLineCommand) {
    load(10, 3);
    // No line matches, so the global command runs nothing, "2k a" included.
    EXPECT_TRUE(run("g/nowhere/p|2k a").empty());
    EXPECT_EQ(mark[0], 0);
    EXPECT_TRUE(run("\" a comment | 2k a").empty());
    EXPECT_EQ(mark[0], 0);
}

TEST_F(ExLine, FileArgumentsExpandTheFileNames) {
    load(3);
    // Both names are emptied so that "%" and "#" have nothing to stand for.
    origname.reset();
    prevorig.reset();
    EXPECT_EQ(first_message("cd %"), "No filename to substitute for %");
    EXPECT_EQ(first_message("cd #"), "No filename to substitute for #");
    origname.set_fullpath("/nonexistent-quill/a.txt");
    prevorig.set_fullpath("/nonexistent-quill/b.txt");
    struct Case {
        const char *line, *message;
    } cases[] = {
        {"cd %", "/nonexistent-quill/a.txt: No such file or directory"},
        {"cd #.old", "/nonexistent-quill/b.txt.old: No such file or directory"},
        {"cd \\%x", "%x: No such file or directory"},
        {"cd a\\\\b", "a\\b: No such file or directory"},
        {"cd a\\b", "a\\b: No such file or directory"},
        {"cd nowhere   ", "nowhere: No such file or directory"},
    };
    // "%" and "#" are replaced inside a longer word too, so "#.old" gives the previous name plus
    // ".old". A backslash before "%" or another backslash is removed, one before an ordinary
    // letter stays, and trailing blanks are dropped.
    for (const Case &c : cases) {
        EXPECT_EQ(first_message(c.line), c.message) << c.line;
    }
    origname.set_fullpath(("/" + std::string(200, 'a')).c_str());
    // The name is 201 characters long, so twelve of them would expand to 2412. The command is
    // refused with a message and not run with a shortened name.
    EXPECT_EQ(first_message("cd " + std::string(12, '%')), "Expanded argument is too long");
    EXPECT_EQ(first_message("cd \\@"), "line: No such file or directory") << "the cursor's word";
    cursor = make_pos(1, 4);
    EXPECT_EQ(first_message("cd \\@"), "@: No such file or directory") << "no word at a blank";
}

TEST_F(ExLine, AVisibleSelectionIsTheDefaultRange) {
    load(10, 3);
    V_from = make_pos(7, 0);
    EXPECT_EQ(first_message("="), "range \"3,7\" contains 5 lines");
    EXPECT_EQ(V_from, 0);

    V_from = make_pos(7, 0);
    std::vector<std::string> messages = run("set ai|=");
    ASSERT_FALSE(messages.empty());
    // The "set" before the bar has already ended the selection, so the "=" is skipped and does not
    // fall back to the cursor's line. The last message is taken because "set" may speak first.
    EXPECT_EQ(messages.back(), "Skipping \"=\" after visible mark lost");
    EXPECT_EQ(V_from, 0);
}

TEST_F(ExLine, PatternsEndAtTheirClosingDelimiter) {
    struct Case {
        const char *text, *pattern, *rest;
    } cases[] = {
        {"/abc/rest", "/abc", "rest"}, {"/a\\/b/x", "/a\\/b", "x"},
        {"/[/]/x", "/[/]", "x"},       {"/abc", "/abc", ""},
        {"?a?+1", "?a", "+1"},         {"/a\\[/x", "/a\\[", "x"},
        {"/[ab", "/[ab", ""},          {"//", "/", ""},
    };
    for (const Case &c : cases) {
        // parseptrn writes into its text, so each case needs a copy of the literal.
        std::string text = c.text;
        char *rest = parseptrn(text.data());
        // The closing delimiter is overwritten by a terminator and the result points just behind
        // it: "/abc/rest" becomes "/abc" with "rest" left over. The first character sets the
        // delimiter. It does not close the pattern after a backslash or inside brackets, and an
        // escaped "[" opens no brackets. Without a closing delimiter the rest is empty.
        EXPECT_STREQ(text.c_str(), c.pattern) << c.text;
        EXPECT_STREQ(rest, c.rest) << c.text;
    }
}

TEST_F(ExLine, AStartUpFileRunsItsCompleteLines) {
    load(10, 3);
    std::string rc = dir.file("rc");
    // Covers leading blanks, a carriage return before the newline, a comment, an empty line, a
    // blank line, a bar and a last line with no newline.
    test::write_file(rc, "  5k a\r\n\"a comment\n\n   \n2k b|3k c\n7k d");
    EXPECT_TRUE(doexrc(rc.c_str()));
    EXPECT_EQ(line_of_mark('a'), 5);
    EXPECT_EQ(line_of_mark('b'), 2);
    EXPECT_EQ(line_of_mark('c'), 3);
    EXPECT_EQ(mark['d' - 'a'], 0) << "a last line without a newline is not run";
    // A file that can't be opened gives false and not an error, so a caller can try start-up files
    // that may not exist.
    EXPECT_FALSE(doexrc(dir.file("missing").c_str()));
}

TEST_F(ExLine, AStartUpFileProtectsABarWithCtrlV) {
    load(3);
    std::string rc = dir.file("rc");
    test::write_file(rc, "cd /nonexistent-quill\x16|x\n");
    msg_history_clear();
    doexrc(rc.c_str());
    ASSERT_FALSE(msg_history().empty());
    // Start-up lines are quoted with Ctrl-V, whereas run() uses a backslash unless told otherwise.
    EXPECT_EQ(msg_history()[0], "/nonexistent-quill|x: No such file or directory");
}

TEST_F(ExLine, AStartUpFileLongerThanItsBufferIsReadPiecewise) {
    load(10, 3);
    std::string text;
    // The comments come to 7690 bytes, far more than the buffer holds, since the next test shows
    // that a line of 2101 characters does not fit. Lines therefore fall across the ends of pieces.
    for (int i = 0; i < 300; i++) {
        text += "\" comment line number " + std::to_string(i) + "\n";
    }
    text += "6k f\n";
    std::string rc = dir.file("rc");
    test::write_file(rc, text);
    doexrc(rc.c_str());
    // The marking command is the last line, so it runs only if reading goes on through all the
    // pieces and keeps the lines whole.
    EXPECT_EQ(line_of_mark('f'), 6);
}

TEST_F(ExLine, AStartUpLineTooLongForTheBufferStopsTheFile) {
    load(10, 3);
    // The middle line has 2101 characters before its newline. Being a comment, it would do nothing
    // if it were run, so the message can come only from its length.
    std::string text = "2k a\n\"" + std::string(2100, 'x') + "\n4k e\n";
    std::string rc = dir.file("rc");
    test::write_file(rc, text);
    msg_history_clear();
    doexrc(rc.c_str());
    EXPECT_EQ(line_of_mark('a'), 2);
    // The lines before the long one have taken effect and are not undone; those after it are not
    // run.
    EXPECT_EQ(mark['e' - 'a'], 0);
    ASSERT_EQ(msg_history().size(), 1u);
    EXPECT_EQ(msg_history()[0], "Line too long in \"" + rc + "\"; the rest is not run");
}

}  // namespace
}  // namespace quill
