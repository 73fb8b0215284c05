// A fixture for the movement tests: a text loaded into the editor, positions, and cases that
// print what they moved over when they fail.
#pragma once

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "buffer/tmp.h"
#include "support/fixture.h"
#include "term/tio.h"

namespace quill::test {

inline LINEPOS at(std::int32_t line, int col = 0) {
    return make_pos(line, col);
}

// "3:4" for line 3, column 4; "fail" for 0.
inline std::string show(LINEPOS pos) {
    if (pos == 0) {
        return "fail";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d:%d", pos_line(pos), pos_col(pos));
    return text;
}

class MovementTest : public EditorTest {
protected:
    // Edits a new file holding text (each line ended by a newline).
    void load(const std::string &text) {
        if (tmpfd >= 0) {
            tmpabort(true);
        }
        write_file(dir.file("text"), text);
        tmpstart(dir.file("text").c_str());
        msg_history_clear();
    }
    std::string last_message() const { return msg_history().empty() ? "" : msg_history().back(); }
};

}  // namespace quill::test
