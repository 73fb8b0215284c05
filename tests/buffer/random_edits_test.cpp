// Random runs of edits on a 2.6 MB text, more blocks than 16-bit block tables could list
// (insertions, deletions, changes, line replacements, cuts with pastes, undo), each checked
// against a plain string that is edited the same way.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "buffer/misc.h"
#include "buffer/modify.h"
#include "buffer_support.h"
#include "ex/lquill.h"
#include "visual/cut.h"

namespace quill {
namespace {

// Drives the block store through a long random run of edits and compares its whole text with a
// plain string after each step that is carried out. An edit is first applied to a copy of the
// model; a step that could leave a line longer than LONGEST is dropped there, before the store is
// touched. The copy then becomes the model, and a separate string follows what a single undo would
// bring back.
constexpr int STEPS = 250;             // edits per run
constexpr std::size_t LONGEST = 2000;  // longest line an edit may make (a block holds 2046)

// The text as a plain string, addressed as the store addresses it.
class Model {
public:
    explicit Model(std::string text) : text_(std::move(text)) { index(); }
    const std::string &text() const { return text_; }
    std::int32_t lines() const { return static_cast<std::int32_t>(starts_.size()); }
    int length(std::int32_t line) const {
        return static_cast<int>(end_of(line) - starts_[line - 1]);
    }
    // Lines count from 1. A line past the last one gives the end of the text, so lines() + 1 can
    // close a range; a column past the line's end is held at its newline.
    std::size_t offset(LINEPOS pos) const {
        std::int32_t line = pos_line(pos);
        if (line > lines()) {
            return text_.size();
        }
        return starts_[line - 1] + std::min(pos_col(pos), length(line));
    }
    void replace(std::size_t from, std::size_t to, const std::string &with) {
        text_.replace(from, to - from, with);
        if (text_.empty()) {
            text_.assign(1, '\n');  // a buffer always holds a line
        }
        index();
    }
    void set(std::string text) {
        text_ = std::move(text);
        index();
    }
    // Whether the lines around offset at are no longer than LONGEST.
    bool short_lines_around(std::size_t at) const {
        // Searches back from the byte before at, so that an offset on a line start finds that
        // line. For "ab\ncd\n" and at = 3 the newline at 2 is found and start is 3.
        std::size_t start = text_.rfind('\n', at == 0 ? 0 : at - 1);
        start = start == std::string::npos || at == 0 ? 0 : start + 1;
        for (int i = 0; i < 2 && start < text_.size(); i++) {
            std::size_t end = text_.find('\n', start);
            if (end - start > LONGEST) {
                return false;
            }
            start = end + 1;
        }
        return true;
    }

private:
    std::size_t end_of(std::int32_t line) const { return text_.find('\n', starts_[line - 1]); }
    void index() {
        starts_.clear();
        // The text must end in a newline. Otherwise find gives npos, npos + 1 wraps to 0 and the
        // loop starts over without end.
        for (std::size_t at = 0; at < text_.size(); at = text_.find('\n', at) + 1) {
            starts_.push_back(at);
        }
    }
    std::string text_;
    std::vector<std::size_t> starts_;  // offset of each line
};

class RandomEdits : public test::EditorTest {
protected:
    // A fixed seed repeats the same run, so the step named in a failure can be reached again.
    std::mt19937 random{7};

    int below(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

    // Up to `lines` short lines and a partial line.
    std::string some_text(int lines) {
        std::string text;
        for (int l = below(lines + 1); l > 0; l--) {
            text += std::string(below(100), static_cast<char>('a' + below(26))) + '\n';
        }
        return text + std::string(below(40), 'z');
    }
    LINEPOS some_position(const Model &m) {
        std::int32_t line = 1 + below(m.lines());
        return make_pos(line, below(m.length(line) + 1));
    }
    // A position at or after from, within a few lines of it.
    LINEPOS position_after(const Model &m, LINEPOS from, int spread) {
        std::int32_t line = std::min(m.lines(), pos_line(from) + below(spread + 1));
        int col = below(m.length(line) + 1);
        if (line == pos_line(from)) {
            // On the same line the end is moved up to from, which may leave an empty range but not
            // a reversed one.
            col = std::max(col, pos_col(from));
        }
        return make_pos(line, col);
    }
};

TEST_F(RandomEdits, EveryStepLeavesTheTextOfThePlainModel) {
    Model model(test::generated_text(40000, 77));
    // At 2046 bytes a block, more than 2,097,152 bytes need at least 1026 blocks.
    ASSERT_GT(model.text().size(), 2u << 20);
    test::load(dir, "random", model.text());
    std::string undo_text = model.text();  // what undo gives back
    bool undoable = false;
    for (int step = 0; step < STEPS; step++) {
        std::string before = model.text();
        Model next = model;
        int kind = below(100);
        bool changes_text = true;
        std::string what;
        if (kind < 25) {
            LINEPOS at = some_position(model);
            std::string text =
                below(10) == 0 ? test::generated_text(400 + below(800), step) : some_text(3);
            what = "add " + std::to_string(text.size()) + " bytes";
            next.replace(model.offset(at), model.offset(at), text);
            // An insertion has two seams: the split line's head meets the start of the text, and
            // the end of the text meets the tail. The bytes before the position are unchanged, so
            // the model's offset holds in next as well.
            if (!next.short_lines_around(model.offset(at)) ||
                !next.short_lines_around(model.offset(at) + text.size())) {
                continue;
            }
            beforedo(false);
            add(at, text.c_str());
            afterdo();
        } else if (kind < 45) {
            LINEPOS from = some_position(model);
            LINEPOS to = position_after(model, from, below(8) == 0 ? 1500 : 30);
            if (below(20) == 0) {
                from = make_pos(pos_line(from), 0);
                to = make_pos(model.lines() + 1, 0);  // to the end of the text
            }
            what = "del";
            next.replace(model.offset(from), model.offset(to), "");
            // After a deletion the remaining ends meet in one place, so one check is enough.
            if (!next.short_lines_around(model.offset(from))) {
                continue;
            }
            beforedo(false);
            del(from, to);
            afterdo();
        } else if (kind < 60) {
            LINEPOS from = some_position(model);
            LINEPOS to = position_after(model, from, 3);
            std::string text = some_text(2);
            what = "change";
            next.replace(model.offset(from), model.offset(to), text);
            if (!next.short_lines_around(model.offset(from)) ||
                !next.short_lines_around(model.offset(from) + text.size())) {
                continue;
            }
            // No beforedo and afterdo surround this call, yet a later undo is expected to take
            // back just this change.
            change(from, to, text.c_str());
        } else if (kind < 75) {
            std::int32_t first = 1 + below(model.lines());
            std::int32_t last = std::min(model.lines(), first + below(3));
            std::string text = std::string(below(120), static_cast<char>('A' + below(26)));
            what = "change_lines";
            std::size_t end = model.offset(make_pos(last + 1, 0));
            // The text is passed to change_lines without a newline and the model adds one, so
            // lines first to last become a single line.
            next.replace(model.offset(make_pos(first, 0)), end, text + '\n');
            beforedo(false);
            change_lines(first, last, text.c_str());
            afterdo();
        } else if (kind < 90) {
            LINEPOS from = some_position(model);
            LINEPOS to = position_after(model, from, below(6) == 0 ? 3000 : 20);
            if (below(2) == 0) {
                from = make_pos(pos_line(from), 0);
                to = make_pos(pos_line(to) + 1, 0);
            }
            // Both ends may also fall on column 0 by chance. Whole lines are then pasted at a line
            // start, where the model can insert them as plain text.
            bool line_mode = pos_col(from) == 0 && pos_col(to) == 0;
            std::string cut_text =
                model.text().substr(model.offset(from), model.offset(to) - model.offset(from));
            LINEPOS at = some_position(model);
            if (line_mode) {
                at = make_pos(pos_line(at), 0);
            }
            what = "cut and paste " + std::to_string(cut_text.size()) + " bytes";
            next.replace(model.offset(at), model.offset(at), cut_text);
            if (cut_text.empty() || !next.short_lines_around(model.offset(at)) ||
                !next.short_lines_around(model.offset(at) + cut_text.size())) {
                continue;
            }
            cutname('a');
            cut(from, to);
            cutname('a');
            if (paste(at, false, false) == 0) {
                next = model;  // refused before any change: undo still has the last one
                changes_text = false;
            }
        } else {
            if (!undoable) {
                continue;
            }
            what = "undo";
            ASSERT_TRUE(undo());
            // Undo swaps two texts: after A became B, one undo gives A and the next gives B again,
            // so undo_text takes the text held before.
            next.set(undo_text);
            undo_text = before;
            changes_text = false;
        }
        ASSERT_FALSE(blk_refused()) << "step " << step << ": " << what;
        if (changes_text) {
            undo_text = before;
            // Stays false until a step has really altered the text, so undo is not tried with
            // nothing to take back.
            undoable = undoable || next.text() != before;
        }
        model = next;
        // Compared inside ASSERT_TRUE because ASSERT_EQ would print both texts, megabytes each, on
        // a failure.
        ASSERT_TRUE(test::buffer_text() == model.text())
            << "step " << step << ": " << what << " (" << nlines << " lines)";
        ASSERT_EQ(nlines, model.lines()) << "step " << step;
        if (step % 25 == 0) {
            ASSERT_TRUE(test::store_consistent()) << "step " << step;
        }
    }
}

}  // namespace
}  // namespace quill
