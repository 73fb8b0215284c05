// Batch sessions on large generated files: commands that once overflowed the edit buffer, texts
// that do not fit, a file too big named in the middle of a session, and a temp file whose name
// was removed.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/session.h"
#include "support/fixture.h"
#include "support/generated_text.h"

namespace quill::test {
namespace {

namespace fs = std::filesystem;

constexpr const char *TOO_BIG = "File too big.  Limit is approx 2048 kbytes.";
constexpr const char *FULL = "The edit buffer is full -- the command was undone";

class StoreSession : public ::testing::Test {
protected:
    void SetUp() override {
        if (quill_binary().empty()) {
            GTEST_SKIP() << "QUILL_BINARY is not set: run the suite through ctest";
        }
        fs::create_directory(work.file("home"));
        fs::create_directory(work.file("tmp"));
    }
    // Runs the script on file (written with text first); the file's text comes back in *after.
    BatchResult run(const std::string &text, const std::string &script, std::string *after) {
        write_file(work.file("file"), text);
        BatchResult result = run_batch(work.path(), {"-e", "file"}, script);
        EXPECT_FALSE(result.timed_out);
        EXPECT_EQ(result.err.find("BAD NEWS"), std::string::npos) << result.err;
        EXPECT_EQ(result.out.find("BAD NEWS"), std::string::npos) << result.out;
        *after = read_file(work.file("file"));
        return result;
    }
    bool temp_files_left() { return !fs::is_empty(work.file("tmp")); }
    TempDir work;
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

// :r of a file too big for the buffer is refused and changes nothing, so that a following
// write saves the buffer as it was.
TEST_F(StoreSession, ReadingAFileTooBigIsRefusedAndTheBufferIsUnchanged) {
    write_file(work.file("big"), generated_text(33000, 23));
    std::string after;
    BatchResult result = run("one\ntwo\n", "1s/one/ONE/\nr big\nw\nq\n", &after);
    EXPECT_NE(result.out.find(TOO_BIG), std::string::npos) << result.out;
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(after, "ONE\ntwo\n");
}

// A growth of every line that does not fit even packed is undone; the editor goes on.
TEST_F(StoreSession, AGrowthThatCannotFitIsUndoneAndTheEditorGoesOn) {
    std::string text = generated_text(30000, 24);
    std::string after;
    BatchResult result =
        run(text, "%s/$/ and thirty more characters here/\n1s/^/first /\nw\nq\n", &after);
    EXPECT_NE(result.out.find(FULL), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("substitutions on"), std::string::npos) << "no success reported";
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(after == "first " + text);
    EXPECT_FALSE(temp_files_left());
}

// A file too big named in the middle of a session is refused; the editor goes on with an
// empty buffer that has no name, so nothing can be written over the big file.
TEST_F(StoreSession, AFileTooBigNamedMidSessionIsRefusedAndTheEditorGoesOn) {
    std::string big = generated_text(36000, 25);
    write_file(work.file("big"), big);
    std::string after;
    BatchResult result = run("small\n", "e big\na\nnew text\n.\nw other\nq\n", &after);
    EXPECT_NE(result.out.find(TOO_BIG), std::string::npos) << result.out;
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(read_file(work.file("other")), "\nnew text\n");
    EXPECT_TRUE(read_file(work.file("big")) == big);
    EXPECT_EQ(after, "small\n");
}

}  // namespace
}  // namespace quill::test
