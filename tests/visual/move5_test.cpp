// The pattern searches: directions, wrapping, offsets, n and N, and the word search.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "buffer/tmp.h"
#include "ex/optvar.h"
#include "support/fixture.h"
#include "term/tio.h"
#include "visual/move5.h"
#include "visual/vi.h"

namespace quill {
namespace {

// Each test loads a text, runs a search from a given position and compares the returned position,
// where 0 means the search failed. Search commands are passed with their own / or ? in front, and
// the messages left behind show whether a search wrapped or why it failed.
class Searches : public test::EditorTest {
protected:
    // Clearing the message history last drops whatever loading reported, so later checks see only
    // what the searches say.
    void load(const std::string &text) {
        std::string path = dir.file("text");
        test::write_file(path, text);
        tmpstart(path.c_str());
        msg_history_clear();
    }
    // The command is searched from the member rather than the parameter, so its characters stay in
    // place after the return, until the next call of either helper.
    LINEPOS forward(LINEPOS from, std::string text) {
        search_line = text;
        return m_fsrch(from, search_line.data());
    }
    LINEPOS backward(LINEPOS from, std::string text) {
        search_line = text;
        return m_bsrch(from, search_line.data());
    }
    // Gives an empty string when nothing was reported, since back() on an empty vector is
    // undefined.
    std::string last_message() const { return msg_history().empty() ? "" : msg_history().back(); }
    std::string search_line;
};

// The match under the start position does not count: from 1:0 the "one" at column 0 is passed over
// and the one at column 8 is found.
TEST_F(Searches, ForwardFindsTheNextMatchAfterThePosition) {
    load("one two one\nthree\none\n");
    EXPECT_EQ(forward(make_pos(1, 0), "/one"), make_pos(1, 8));
    EXPECT_EQ(forward(make_pos(1, 8), "/one/"), make_pos(3, 0));
    // From the last character of a line the search starts on the next line.
    EXPECT_EQ(forward(make_pos(1, 10), "/e"), make_pos(2, 3));
    EXPECT_EQ(forward(make_pos(1, 2047), "/o"), make_pos(3, 0));
    EXPECT_TRUE(msg_history().empty());
}

// A match counts by where it starts: from 3:7 the "ab" at column 6 is found although it reaches
// column 7, while from 1:2 the match starting at column 2 is skipped for the one at 0.
TEST_F(Searches, BackwardFindsTheLastMatchBeforeThePosition) {
    load("abab\nxx\nab ab ab\n");
    EXPECT_EQ(backward(make_pos(1, 3), "?ab"), make_pos(1, 2));
    EXPECT_EQ(backward(make_pos(1, 2), "?ab"), make_pos(1, 0));
    EXPECT_EQ(backward(make_pos(3, 7), "?ab"), make_pos(3, 6));
    EXPECT_EQ(backward(make_pos(3, 0), "?x"), make_pos(2, 1)) << "the last match of the line";
}

// On "bbb" the pattern a* matches nothing but empty strings, so a scan that resumed at the end of
// each match would never advance. The exact column is left open; it only has to lie before the
// start.
TEST_F(Searches, AnEmptyMatchDoesNotStopTheBackwardScan) {
    load("aaa\nbbb\n");
    LINEPOS found = backward(make_pos(2, 2), "?a*");
    EXPECT_EQ(pos_line(found), 2);
    EXPECT_LT(pos_col(found), 2);
}

TEST_F(Searches, WrappingFollowsTheOptions) {
    load("target\nmiddle\nlast\n");
    EXPECT_EQ(forward(make_pos(2, 0), "/target"), make_pos(1, 0));
    EXPECT_EQ(last_message(), "(wrapped)");
    EXPECT_EQ(backward(make_pos(2, 0), "?last"), make_pos(3, 0));
    EXPECT_EQ(last_message(), "(wrapped)");
    // Without o_warn the search still wraps but says nothing. Without o_wrapscan, below, it fails
    // instead, and with a different message from a pattern that is nowhere in the text.
    o_warn[0] = 0;
    msg_history_clear();
    EXPECT_EQ(forward(make_pos(2, 0), "/target"), make_pos(1, 0));
    EXPECT_TRUE(msg_history().empty());
    EXPECT_EQ(forward(make_pos(2, 0), "/nothing"), 0);
    EXPECT_EQ(last_message(), "Not found");
    o_wrapscan[0] = 0;
    EXPECT_EQ(forward(make_pos(2, 0), "/target"), 0);
    EXPECT_EQ(last_message(), "Hit bottom without finding RE");
    EXPECT_EQ(backward(make_pos(2, 0), "?last"), 0);
    EXPECT_EQ(last_message(), "Hit bottom without finding RE");
}

// The only "a" is at the start position itself, so neither direction finds it at first; both come
// back to it once they have gone round the text.
TEST_F(Searches, TheStartingLineIsSearchedWholeAfterWrapping) {
    load("b a b\nnothing\n");
    EXPECT_EQ(forward(make_pos(1, 2), "/a"), make_pos(1, 2));
    EXPECT_EQ(last_message(), "(wrapped)");
    EXPECT_EQ(backward(make_pos(1, 2), "?a"), make_pos(1, 2));
}

// Over text of many blocks, where many lines hold the pattern's first letters without a match,
// both directions find what trying every line in turn finds, wrapping or not.
TEST_F(Searches, SearchesOverManyBlocksFindWhatTryingEveryLineFinds) {
    std::vector<std::string> lines;
    std::string text;
    for (int l = 1; l <= 600; l++) {
        std::string line(5 + (l * 31) % 120, '-');
        if (l % 7 == 0) {
            line.replace(line.size() / 3, 3, "abx");  // the literals, then no digit
        }
        if (l % 113 == 0 || l == 3) {
            line.replace(line.size() / 2, 3, "ab" + std::to_string(l % 10));
        }
        lines.push_back(line);
        text += line + '\n';
    }
    load(text);
    // Digits occur only in the lines given a real match, so looking for one is enough to tell them
    // without using the pattern code under test.
    auto matches = [&](int l) {
        return lines[l - 1].find_first_of("0123456789") != std::string::npos;
    };
    // Tries the lines one by one, starting with the neighbour and reaching the starting line
    // itself last, at k = 600. Ahead from 566, k = 37 gives (565 + 37) % 600 + 1 = 3. Going back,
    // adding 1200 keeps the left side of % from turning negative.
    auto expected = [&](int from, bool ahead) {
        for (int k = 1; k <= 600; k++) {
            int l = ahead ? (from - 1 + k) % 600 + 1 : (from - 1 - k + 1200) % 600 + 1;
            if (matches(l)) {
                return l;
            }
        }
        return 0;
    };
    for (int from : {1, 2, 3, 4, 113, 200, 226, 339, 452, 565, 566, 599, 600}) {
        // Starting on the last character going forward, and at column 0 going backward, puts a
        // match in the starting line out of reach until the search has wrapped.
        LINEPOS start = make_pos(from, lines[from - 1].size() - 1);
        EXPECT_EQ(pos_line(forward(start, "/ab[0-9]/")), expected(from, true)) << "/ from " << from;
        EXPECT_EQ(pos_line(backward(make_pos(from, 0), "?ab[0-9]?")), expected(from, false))
            << "? from " << from;
    }
    o_wrapscan[0] = 0;
    EXPECT_EQ(forward(make_pos(566, 0), "/ab[0-9]/"), 0);
    EXPECT_EQ(backward(make_pos(3, 0), "?ab[0-9]?"), 0);
    EXPECT_EQ(pos_line(backward(make_pos(4, 0), "?ab[0-9]?")), 3);
}

TEST_F(Searches, AnOffsetGivesAWholeLine) {
    load("one\ntwo x\nthree\n");
    // Cleared first, so that the 24 checked below must have been set by the search.
    force_flags = 0;
    EXPECT_EQ(forward(make_pos(1, 0), "/x/+1"), make_pos(3, 0));
    EXPECT_EQ(force_flags, 24);
    // Even an offset of 0 changes the result: the x is at 2:4, but the answer is column 0 of that
    // line.
    EXPECT_EQ(forward(make_pos(1, 0), "/x/0"), make_pos(2, 0));
    EXPECT_EQ(forward(make_pos(1, 0), "/x/-1"), make_pos(1, 0));
    // The line found plus the offset must exist: 3 + 1 is past the last line, and 1 - 1 below is
    // before the first.
    EXPECT_EQ(forward(make_pos(1, 0), "/three/+1"), 0);
    EXPECT_EQ(last_message(), "search offset too big");
    EXPECT_EQ(backward(make_pos(3, 0), "?one?-1"), 0);
    EXPECT_EQ(last_message(), "search offset too big");
}

// A null pointer and a bare delimiter both reuse the last pattern, and one set by a / search also
// serves a ? search.
TEST_F(Searches, AnEmptySearchRepeatsThePreviousPattern) {
    load("x\ny\nx\n");
    EXPECT_EQ(m_fsrch(make_pos(1, 0), nullptr), 0);
    EXPECT_EQ(last_message(), "No previous expression");
    EXPECT_EQ(forward(make_pos(1, 0), "/x"), make_pos(3, 0));
    EXPECT_EQ(forward(make_pos(3, 0), "/"), make_pos(1, 0));
    EXPECT_EQ(backward(make_pos(1, 0), "?"), make_pos(3, 0));
    EXPECT_EQ(m_bsrch(make_pos(3, 0), nullptr), make_pos(1, 0));
}

TEST_F(Searches, APatternThatFailsToCompileLeavesNoPreviousPattern) {
    load("x\n");
    EXPECT_EQ(forward(make_pos(1, 0), "/x"), make_pos(1, 0));
    EXPECT_EQ(forward(make_pos(1, 0), "/[x"), 0);
    // The failed compile has discarded the earlier x as well, so n has nothing to repeat.
    EXPECT_EQ(m_nsrch(make_pos(1, 0), 0, 'n'), 0);
    EXPECT_EQ(last_message(), "No previous expression");
}

TEST_F(Searches, CapitalNGoesTheOtherWayWithoutChangingTheDirection) {
    load("x 1\nx 2\nx 3\nx 4\n");
    EXPECT_EQ(forward(make_pos(2, 0), "/x"), make_pos(3, 0));
    EXPECT_EQ(m_nsrch(make_pos(3, 0), 0, 'N'), make_pos(2, 0));
    // This n goes forward again, which shows that the N before it reversed only its own search.
    EXPECT_EQ(m_nsrch(make_pos(2, 0), 0, 'n'), make_pos(3, 0));
    EXPECT_EQ(m_nsrch(make_pos(1, 0), 2, 'n'), make_pos(3, 0));
    EXPECT_EQ(backward(make_pos(3, 0), "?x"), make_pos(2, 0));
    EXPECT_EQ(m_nsrch(make_pos(2, 0), 0, 'n'), make_pos(1, 0));
    EXPECT_EQ(m_nsrch(make_pos(2, 0), 0, 'N'), make_pos(3, 0));
}

TEST_F(Searches, TheWordSearchFindsWholeWordsOnly) {
    load("the theme\nbathe\nthe end\n");
    char word[] = "the";
    EXPECT_EQ(m_wsrch(word, make_pos(1, 0), 0), make_pos(3, 0));
    EXPECT_EQ(m_nsrch(make_pos(3, 0), 0, 'n'), make_pos(1, 0));
    std::string long_word(80, 'w');
    load(long_word + "\n");
    // Fifty w's do occur in the line, but not as a whole word, so the shortened word finds
    // nothing.
    EXPECT_EQ(m_wsrch(long_word.data(), make_pos(1, 0), 0), 0) << "the word is cut to 50";
}

TEST_F(Searches, IgnorecaseAndMagicReachThePattern) {
    load("Alpha\na.c\nabc\n");
    EXPECT_EQ(forward(make_pos(3, 0), "/alpha"), 0);
    o_ignorecase[0] = 1;
    EXPECT_EQ(forward(make_pos(3, 0), "/alpha"), make_pos(1, 0));
    EXPECT_EQ(forward(make_pos(1, 0), "/a.c"), make_pos(2, 0));
    EXPECT_EQ(forward(make_pos(2, 0), "/a.c"), make_pos(3, 0));
    // With magic off the dot stands for itself, so "abc" no longer matches and the search wraps
    // back to "a.c", where it started.
    o_magic[0] = 0;
    EXPECT_EQ(forward(make_pos(2, 0), "/a.c"), make_pos(2, 0));
}

}  // namespace
}  // namespace quill
