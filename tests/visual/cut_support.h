// A fixture for the cut-buffer tests: files loaded into the editor, the whole text, cuts.
#pragma once

#include <string>

#include "buffer/blk.h"
#include "buffer/misc.h"
#include "buffer/tmp.h"
#include "support/fixture.h"
#include "term/tio.h"
#include "visual/cut.h"
#include "visual/vi.h"

namespace quill::test {

inline LINEPOS at(std::int32_t line, int col = 0) {
    return make_pos(line, col);
}

class CutFixture : public EditorTest {
protected:
    void TearDown() override {
        doingdot = 0;
        cutend();
        EditorTest::TearDown();
    }

    // Gives up the file being edited, if any, and edits a new one holding text.
    void load(const std::string &name, const std::string &text) {
        if (tmpfd >= 0) {
            tmpabort(true);
        }
        write_file(dir.file(name), text);
        tmpstart(dir.file(name).c_str());
        msg_history_clear();
    }

    static std::string text() {
        std::string all;
        for (std::int32_t line = 1; line <= nlines; ++line) {
            all += fetchline(line);
            all += '\n';
        }
        return all;
    }

    static void cut_into(int name, LINEPOS from, LINEPOS to) {
        cutname(name);
        cut(from, to);
    }
};

}  // namespace quill::test
