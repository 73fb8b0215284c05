// Batch sessions on large generated files: commands over whole files, a text of many thousand
// blocks edited, cut across files, written, preserved and recovered, and temp files that cannot
// grow (a file size limit, as a full disk) refusing what does not fit.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/session.h"
#include "e2e/session_fixture.h"
#include "support/fixture.h"
#include "support/generated_text.h"

namespace quill::test {
namespace {

namespace fs = std::filesystem;

constexpr const char *FULL = "The temp file cannot grow (File too large) -- the command was undone";

class StoreSession : public SessionFolderTest<> {
protected:
    // Runs the script on file (written with text first); the file's text comes back in *after.
    // limit, when above 0, is the largest file the program may write.
    BatchResult run(const std::string &text, const std::string &script, std::string *after,
                    long limit = 0) {
        write_file(work.file("file"), text);
        BatchResult result = run_batch(work.path(), {"-e", "file"}, script, {}, "", limit);
        EXPECT_FALSE(result.timed_out);
        EXPECT_EQ(result.err.find("BAD NEWS"), std::string::npos) << result.err;
        EXPECT_EQ(result.out.find("BAD NEWS"), std::string::npos) << result.out;
        *after = read_file(work.file("file"));
        return result;
    }
    bool temp_files_left() { return !fs::is_empty(work.file("tmp")); }
};

std::string numbered_lines(int count) {
    std::string text;
    for (int i = 0; i < count; i++) {
        text += "line " + std::to_string(i) + '\n';
    }
    return text;
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        lines.push_back(text.substr(at, text.find('\n', at) - at));
    }
    return lines;
}

std::string joined(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines) {
        text += line + '\n';
    }
    return text;
}

// The text with every "a" followed by b's turned into the b's and then the "a".
std::string swapped_groups(const std::string &text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != 'a') {
            out += text[i++];
            continue;
        }
        std::size_t b = i + 1;
        while (b < text.size() && text[b] == 'b') {
            b++;
        }
        out += text.substr(i + 1, b - i - 1) + 'a';
        i = b;
    }
    return out;
}

// Commands over the whole of a 1.9 MB file that once filled the block table.
TEST_F(StoreSession, SubstitutesOverTheWholeFileAreMade) {
    std::string text = generated_text(30000, 21);
    struct Case {
        std::string script;    // the command
        std::string expected;  // the file afterwards
    };
    std::string upper = text;
    for (char &c : upper) {
        c = c == 'e' ? 'E' : c;
    }
    std::vector<Case> cases = {{"%s/e/E/g", upper},
                               {"%s/\\(a\\)\\(b*\\)/\\2\\1/g", swapped_groups(text)}};
    for (const Case &c : cases) {
        std::string after;
        BatchResult result = run(text, c.script + "\nw\nq\n", &after);
        EXPECT_EQ(result.status, 0) << c.script << "\n" << result.out << result.err;
        EXPECT_TRUE(after == c.expected) << c.script;
    }
}

TEST_F(StoreSession, AThousandSingleLineChangesSpreadOverTheFileAreMade) {
    std::string text = generated_text(30000, 22);
    std::vector<std::string> lines = lines_of(text);
    std::string script;
    for (int i = 0; i < 1000; i++) {
        int line = 1 + (i * 7919) % 30000;
        script += std::to_string(line) + "s/$/ #" + std::to_string(i) + "/\n";
        lines[line - 1] += " #" + std::to_string(i);
    }
    std::string after;
    BatchResult result = run(text, script + "w\nq\n", &after);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(after == joined(lines));
}

// Globals that cut line by line: the blocks each cut leaves behind are used again.
TEST_F(StoreSession, GlobalsThatCutEveryLineEndNormally) {
    struct Case {
        std::string text;      // the file
        std::string script;    // the commands
        std::string expected;  // the file afterwards
    };
    std::string small = numbered_lines(1600);
    std::vector<std::string> reversed = lines_of(numbered_lines(25000));
    std::reverse(reversed.begin(), reversed.end());
    std::vector<Case> cases = {
        {numbered_lines(70000), "g/^/d\nw\nq\n", "\n"},
        {small, "g/^/y A\n$put a\nw\nq\n", small + small},
        {numbered_lines(25000), "g/^/m0\nw\nq\n", joined(reversed)},
    };
    for (const Case &c : cases) {
        std::string after;
        BatchResult result = run(c.text, c.script, &after);
        EXPECT_EQ(result.status, 0) << c.script << result.out << result.err;
        EXPECT_TRUE(after == c.expected) << c.script;
        EXPECT_FALSE(temp_files_left());
    }
}

// :r of a file the temp file cannot take is refused and changes nothing, so that a following
// write saves the buffer as it was.
TEST_F(StoreSession, ReadingAFileTheTempFileCannotHoldIsRefusedAndTheBufferIsUnchanged) {
    write_file(work.file("big"), generated_text(33000, 23));
    std::string after;
    BatchResult result = run("one\ntwo\n", "1s/one/ONE/\nr big\nw\nq\n", &after, 1L << 20);
    EXPECT_NE(result.out.find(FULL), std::string::npos) << result.out;
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(after, "ONE\ntwo\n");
}

// A growth of every line that the temp file cannot take is undone; the editor goes on, and a
// small change after it is made.
TEST_F(StoreSession, AGrowthThatCannotFitIsUndoneAndTheEditorGoesOn) {
    std::string text = generated_text(30000, 24);
    std::string after;
    BatchResult result =
        run(text, "%s/$/ and thirty more characters here/\n1s/^/first /\nw\nq\n", &after, 3L << 20);
    EXPECT_NE(result.out.find(FULL), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("substitutions on"), std::string::npos) << "no success reported";
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(after == "first " + text);
    EXPECT_FALSE(temp_files_left());
}

// A file the temp file cannot hold is refused, at start-up or in the middle of a session; the
// editor goes on with an empty buffer that has no name, so nothing can be written over it.
TEST_F(StoreSession, AFileTheTempFileCannotHoldIsRefusedAndTheEditorGoesOn) {
    std::string big = generated_text(36000, 25);
    write_file(work.file("big"), big);
    const std::string refused = "\"big\" does not fit: the temp file cannot grow (File too large)";
    struct Case {
        std::vector<std::string> args;  // the command line
        std::string script;             // the commands
        std::string other;              // the file they write
    } cases[] = {
        {{"-e", "file"}, "e big\na\nnew text\n.\nw other\nq\n", "\nnew text\n"},
        {{"-e", "big"}, "a\nnew text\n.\nw\nw other\nq\n", "\nnew text\n"},
    };
    for (const Case &c : cases) {
        write_file(work.file("file"), "small\n");
        fs::remove(work.file("other"));
        BatchResult result = run_batch(work.path(), c.args, c.script, {}, "", 1L << 20);
        EXPECT_NE(result.out.find(refused), std::string::npos) << result.out;
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_EQ(read_file(work.file("other")), c.other);
        EXPECT_TRUE(read_file(work.file("big")) == big);
        EXPECT_EQ(read_file(work.file("file")), "small\n");
        EXPECT_FALSE(temp_files_left());
    }
}

// More lines than 2048-column positions of 32 bits could address: lines past the millionth are
// marked, addressed, searched for backwards, changed and deleted.
TEST_F(StoreSession, LinesPastTheMillionthAreMarkedSearchedAndEdited) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 1200000; i++) {
        lines.push_back(std::to_string(i));
    }
    std::string text = joined(lines);
    std::string after;
    BatchResult result = run(text,
                             "1150000ka\n1100000s/$/ HUNDRED/\n$s/$/ END/\n'a,'a+2d\n"
                             "?^1000005$?s/$/ FOUND/\nw\nq\n",
                             &after);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    lines[1099999] += " HUNDRED";
    lines.back() += " END";
    lines.erase(lines.begin() + 1149999, lines.begin() + 1150002);
    lines[1000004] += " FOUND";
    EXPECT_TRUE(after == joined(lines));
}

// A text of 170,000 lines in more than five thousand blocks: edits at both ends and in the
// middle, a global command undone, a global delete, a yank pasted into another file, each file
// written; then a change preserved by the fatal path and recovered from the preserved text.
class BigText : public StoreSession {
protected:
    void SetUp() override {
        StoreSession::SetUp();
        text = generated_text(170000, 26);
        ASSERT_GT(text.size(), 10u << 20);
    }
    std::string text;
};

TEST_F(BigText, EditsUndoGlobalsAndACutAcrossFilesLeaveTheExpectedBytes) {
    std::vector<std::string> lines = lines_of(text);
    lines.front() = "FIRST " + lines.front();
    lines.back() += " LAST";
    lines[79999] = "MIDDLE " + lines[79999];
    std::vector<std::string> kept;
    for (const std::string &line : lines) {
        if (line.find("zq") == std::string::npos) {
            kept.push_back(line);
        }
    }
    ASSERT_LT(kept.size(), lines.size());
    std::vector<std::string> yanked(kept.begin() + 99, kept.begin() + 60000);
    write_file(work.file("other"), "other\n");
    std::string after;
    BatchResult result = run(text,
                             "1s/^/FIRST /\n$s/$/ LAST/\n80000s/^/MIDDLE /\ng/qu/s/$/ #/\nu\n"
                             "g/zq/d\n100,60000y a\n100,60000w part\nw\ne other\n$put a\nw\nq\n",
                             &after);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(after == joined(kept)) << "the edited file";
    EXPECT_TRUE(read_file(work.file("part")) == joined(yanked)) << "the part written";
    EXPECT_TRUE(read_file(work.file("other")) == "other\n" + joined(yanked)) << "the other file";
    EXPECT_FALSE(temp_files_left());
}

TEST_F(BigText, AChangedTextIsPreservedByTheFatalPathAndRecovered) {
    std::vector<std::string> lines = lines_of(text);
    lines.front() = "CHANGED " + lines.front();
    lines.pop_back();
    std::string after;
    BatchResult result = run(text, "1s/^/CHANGED /\n$d\n!kill -TERM $PPID\nq!\n", &after);
    EXPECT_EQ(result.status, 15) << result.out << result.err;
    EXPECT_TRUE(after == text) << "the file is untouched";
    fs::path state = work.file("home") + "/.local/state/quill";
    std::vector<fs::path> saved;
    for (const auto &entry : fs::directory_iterator(state)) {
        saved.push_back(entry.path());
    }
    ASSERT_EQ(saved.size(), 1u) << result.err;
    EXPECT_TRUE(read_file(saved[0]) == joined(lines)) << "the preserved text";
    BatchResult recovered =
        run_batch(work.path(), {"-e", saved[0].string()}, "w! " + work.file("file") + "\nq\n");
    EXPECT_EQ(recovered.status, 0) << recovered.out << recovered.err;
    EXPECT_TRUE(read_file(work.file("file")) == joined(lines)) << "the recovered text";
    EXPECT_FALSE(temp_files_left());
}

// A temp file that cannot grow in the middle of an edit of the big text: the command is undone,
// later commands that fit are made, and the file written holds exactly their changes.
TEST_F(BigText, ATempFileThatCannotGrowRefusesTheCommandAndLosesNothing) {
    std::string after;
    BatchResult result = run(text, "%s/$/ padding/\n$s/$/ END/\nw\nq\n", &after,
                             static_cast<long>(text.size() + (2L << 20)));
    EXPECT_NE(result.out.find(FULL), std::string::npos) << result.out;
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    std::string expected = text;
    expected.insert(expected.size() - 1, " END");
    EXPECT_TRUE(after == expected);
    EXPECT_FALSE(temp_files_left());
}

}  // namespace
}  // namespace quill::test
