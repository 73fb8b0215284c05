/*
 * Runs editor commands inside the test's folder and hands back what they said and did. SetUp makes
 * that folder current, so relative names in commands land there. load and run both clear the
 * message history, so what run returns belongs to its one line, while the captured screen text
 * keeps growing through the test.
 */
#include "ex/system_support.h"

#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "buffer/blk.h"
#include "buffer/misc.h"
#include "buffer/tmp.h"
#include "ex/ex.h"
#include "term/curses.h"
#include "term/tio.h"

namespace quill::test {

void ToolsTest::SetUp() {
    EditorTest::SetUp();
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    curses_capture(&screen);
}

void ToolsTest::TearDown() {
    // Capturing ends before the base class tears down the editor.
    curses_capture(nullptr);
    EditorTest::TearDown();
}

void ToolsTest::load(const std::string &text, const std::string &name) {
    write_file(dir.file(name), text);
    tmpstart(dir.file(name).c_str());
    cursor = make_pos(1, 0);
    msg_history_clear();
}

std::vector<std::string> ToolsTest::run(const std::string &line) {
    std::vector<char> buffer(line.begin(), line.end());
    // The command goes in as a writable copy with 256 NUL bytes after it.
    buffer.resize(line.size() + 256, '\0');
    msg_history_clear();
    doexcmd(buffer.data(), '\\');
    wrefresh();
    return msg_history();
}

std::string ToolsTest::first_message(const std::string &line) {
    std::vector<std::string> messages = run(line);
    return messages.empty() ? "" : messages.front();
}

std::string ToolsTest::text() const {
    std::string all;
    for (std::int32_t line = 1; line <= nlines; line++) {
        all += fetchline(line);
        all += '\n';
    }
    return all;
}

std::vector<std::string> ToolsTest::files_starting(const std::string &prefix) const {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir.path())) {
        std::string name = entry.path().filename().string();
        // Searching from position 0 backwards can match at the very start alone.
        if (name.rfind(prefix, 0) == 0) {
            names.push_back(name);
        }
    }
    return names;
}

}  // namespace quill::test
