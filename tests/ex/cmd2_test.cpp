// The text commands where their internals matter: the cut buffers they fill and read, undo
// of a whole command, and the limits of the lines they build.
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "buffer/misc.h"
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
    void SetUp() override {
        test::EditorTest::SetUp();
        ASSERT_NE(getcwd(home, sizeof home), nullptr);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(home), 0);
        test::EditorTest::TearDown();
    }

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

    char home[4096];
};

TEST_F(TextCommands, PutOfANamedBufferAfterTheLastLine) {
    load("1\n2\n3\n");
    run("2y a");
    run("$put a");
    EXPECT_EQ(text(), "1\n2\n3\n2\n");
    run("1,2d");
    EXPECT_EQ(text(), "3\n2\n");
}

}  // namespace
}  // namespace quill
