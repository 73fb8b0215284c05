// The text commands where their internals matter: the cut buffers they fill and read, undo
// of a whole command, and the limits of the lines they build.
#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "buffer/misc.h"
#include "buffer/modify.h"
#include "buffer/tmp.h"
#include "ex/cmd2.h"
#include "ex/ex.h"
#include "ex/optvar.h"
#include "support/fixture.h"
#include "term/tio.h"
#include "visual/cut.h"

namespace quill {
namespace {

class TextCommands : public test::EditorTest {
protected:
    // Loads the text as the file name and puts the cursor on line 1.
    void load(const std::string &text, const std::string &name = "text") {
        std::string path = dir.file(name);
        test::write_file(path, text);
        tmpstart(path.c_str());
        cursor = make_pos(1, 0);
        msg_history_clear();
    }

    // Runs one command line; returns its messages.
    std::vector<std::string> run(const std::string &line) {
        std::vector<char> buffer(line.begin(), line.end());
        buffer.resize(line.size() + 1 > 256 ? line.size() + 1 : 256, '\0');
        msg_history_clear();
        doexcmd(buffer.data(), '\\');
        return msg_history();
    }

    // The buffer as it would be written.
    static std::string text() {
        std::string all;
        for (std::int32_t line = 1; line <= nlines; line++) {
            all += fetchline(line);
            all += '\n';
        }
        return all;
    }
};

TEST_F(TextCommands, PutOfANamedBufferAfterTheLastLine) {
    load("1\n2\n3\n");
    run("2y a");
    run("$put a");
    EXPECT_EQ(text(), "1\n2\n3\n2\n");
    run("1,2d");
    EXPECT_EQ(text(), "3\n2\n");
}

// One u takes back every line of a substitute, the lines it split included, and a second u
// brings them back.
TEST_F(TextCommands, UndoTakesBackAWholeSubstitute) {
    const std::string original = "a,b\nkeep\nc,d,e\nlast\n";
    load(original);
    run("1,3s/,/\r/g");
    const std::string changed = "a\nb\nkeep\nc\nd\ne\nlast\n";
    ASSERT_EQ(text(), changed);
    run("u");
    EXPECT_EQ(text(), original);
    run("u");
    EXPECT_EQ(text(), changed);
}

struct SubstituteCase {
    const char *line;     // the only line of the buffer
    const char *command;  // a substitute
    const char *result;   // the line afterwards
};

TEST_F(TextCommands, EmptyMatchesNeitherSkipNorRepeat) {
    constexpr SubstituteCase cases[] = {
        {"aaaa", "s/a\\?/-/g", "----"},   {"ab", "s/[ab]\\{0,1\\}/-/g", "--"},
        {"abc", "s/x*/-/g", "-a-b-c-"},   {"xax", "s/x*/-/g", "-a-"},
        {"abba", "s/b*/-/g", "-a-a-"},    {"", "s/x*/-/g", "-"},
        {"abc", "s/$/!/g", "abc!"},       {"abc", "s/^/> /g", "> abc"},
        {"a a", "s/a*/<&>/g", "<a> <a>"},
    };
    for (const SubstituteCase &c : cases) {
        restart();
        load(std::string(c.line) + "\n");
        run(c.command);
        EXPECT_EQ(text(), std::string(c.result) + "\n") << c.command << " on \"" << c.line << "\"";
    }
}

// A line whose result would not fit is left alone and reported once; the other lines change,
// and one u takes them back.
TEST_F(TextCommands, ASubstituteTooLongForALineLeavesThatLine) {
    const std::string wide(2040, 'w');
    const std::string original = wide + "a\nshort a\n" + wide + "a\n";
    load(original);
    std::vector<std::string> messages = run("%s/a/aaaaaaaaaa/");
    EXPECT_EQ(text(), wide + "a\nshort aaaaaaaaaa\n" + wide + "a\n");
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         "Line too long after substitution; left unchanged"),
              1);
    run("u");
    EXPECT_EQ(text(), original);
}

// The longest line the text holds is 2046 bytes: a join that would pass it is refused.
TEST_F(TextCommands, JoinStopsAtTheLongestLine) {
    const std::string left(1000, 'l');
    load(left + "\n" + std::string(1045, 'r') + "\n" + left + "\n" + std::string(1046, 'r') + "\n");
    run("1j");
    EXPECT_EQ(fetchline(1), left + " " + std::string(1045, 'r'));
    std::vector<std::string> messages = run("2j");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Can't join -- the resulting line would be too long");
    EXPECT_EQ(nlines, 3);
}

// A refused command opens no change, so u still undoes the change before it.
TEST_F(TextCommands, RefusalsKeepTheUndoOfTheLastChange) {
    const std::string original = "1\n2\n3\n4\n";
    for (const char *refused : {"1,3m2", "$j", "s/\\(/x/", "s/zzz/x/", "s/1/x/q", "r missing", "@z",
                                "m zz", "so none", "put z", "put !"}) {
        restart();
        load(original);
        run("1d");
        const std::string after_delete = text();
        run(refused);
        EXPECT_EQ(text(), after_delete) << refused;
        run("u");
        EXPECT_EQ(text(), original) << refused;
    }
}

// A named pipe is refused at once instead of waited on.
TEST_F(TextCommands, ReadRefusesANamedPipe) {
    std::string pipe = dir.file("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    load("1\n");
    std::vector<std::string> messages = run("r " + pipe);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "\"" + pipe + "\" is not a regular file");
    EXPECT_EQ(text(), "1\n");
}

// A read of more than a block goes in piece by piece, each after the one before.
TEST_F(TextCommands, ReadInsertsPiecesInOrder) {
    std::string inserted;
    for (int i = 0; i < 400; i++) {
        inserted += "read line " + std::to_string(i) + "\n";
    }
    test::write_file(dir.file("more"), inserted);
    load("first\nsecond\n");
    run("1r more");
    EXPECT_EQ(text(), "first\n" + inserted + "second\n");
    EXPECT_EQ(pos_line(cursor), 401);
    EXPECT_EQ(rptlines, 400);
}

}  // namespace
}  // namespace quill
