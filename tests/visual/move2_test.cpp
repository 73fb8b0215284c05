// Movements over the text's structure: words, big words, word ends, sentences, paragraphs and
// sections, the learn-buffer keys, and bracket matching.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ex/optvar.h"
#include "term/pcwin.h"
#include "visual/cut.h"
#include "visual/move2.h"
#include "visual/move_support.h"

namespace quill {
namespace {

using test::at;
using test::show;

// One word movement. A count of 0 moves once, op is 0 for a plain movement or the key of the
// pending operator, and an expected 0 means that the movement fails.
struct WordCase {
    int key;
    LINEPOS from;
    long count;
    int op;
    LINEPOS expected;
};

// 1: "foo bar.baz  qux" (f0 b4 .7 b8 q13, length 16), 2: "next line" (l5), 3: empty,
// 4: "  last" (l2, length 6).
const char WORDS[] = "foo bar.baz  qux\nnext line\n\n  last\n";

// Loads WORDS before each test, so positions in the cases refer to that text unless the test loads
// its own.
class WordMovements : public test::MovementTest {
protected:
    void SetUp() override {
        MovementTest::SetUp();
        load(WORDS);
    }
};

TEST_F(WordMovements, ForwardToTheNextWordStart) {
    const std::vector<WordCase> cases = {
        {'w', at(1, 0), 0, 0, at(1, 4)},    {'w', at(1, 4), 0, 0, at(1, 7)},
        {'w', at(1, 7), 0, 0, at(1, 8)},    {'w', at(1, 8), 1, 0, at(1, 13)},
        {'w', at(1, 13), 0, 0, at(2, 0)},   {'w', at(1, 0), 3, 0, at(1, 8)},
        {'w', at(2, 5), 0, 0, at(4, 2)},    {'w', at(3, 0), 0, 0, at(4, 2)},
        {'w', at(4, 2), 0, 0, at(4, 2047)}, {'w', at(1, 0), 99, 0, at(4, 2047)},
        {'W', at(1, 4), 0, 0, at(1, 13)},   {'W', at(1, 0), 2, 0, at(1, 13)},
        {'w', at(1, 11), 0, 0, at(1, 13)},
    };
    for (const WordCase &c : cases) {
        EXPECT_EQ(show(m_fword(c.from, c.count, c.key, c.op)), show(c.expected))
            << static_cast<char>(c.key) << " from " << show(c.from) << " count " << c.count;
    }
}

TEST_F(WordMovements, WithAnOperatorTheRangeStopsBeforeTheWordAndAtTheLineEnd) {
    const std::vector<WordCase> cases = {
        {'w', at(1, 0), 0, 'd', at(1, 3)},    // dw takes the word and its blanks
        {'w', at(1, 13), 0, 'd', at(1, 15)},  // the last word of a line: not the line's end
        {'w', at(4, 2), 0, 'd', at(4, 5)},    // the last word of the file
        {'w', at(1, 13), 2, 'd', at(2, 4)},   // a count crosses lines before the last step
        {'w', at(2, 5), 3, 'd', at(4, 5)},    // running out of words: the end of the last line
        {'W', at(1, 4), 0, 'y', at(1, 12)},   //
        {'w', at(1, 0), 0, 'c', at(1, 2)},    // cw: the word only, not the blank after it
        {'w', at(1, 0), 2, 'c', at(1, 6)},    // 2cw: both words, not the blank after them
        {'w', at(1, 3), 0, 'c', at(1, 3)},    // cw on a blank: just that blank
        {'w', at(1, 11), 2, 'c', at(1, 15)},  //
        {'w', at(3, 0), 0, 'd', 0},           // nowhere to go on an empty line
    };
    for (const WordCase &c : cases) {
        EXPECT_EQ(show(m_fword(c.from, c.count, c.key, c.op)), show(c.expected))
            << static_cast<char>(c.op) << c.count << static_cast<char>(c.key) << " from "
            << show(c.from);
    }
}

// Moving back, a count that cannot be completed fails, where w would go as far as it can. The
// punctuation is a stop of its own, so 3b from column 13 passes 8 and 7 and ends at 4.
TEST_F(WordMovements, BackToTheWordStart) {
    const std::vector<WordCase> cases = {
        {'b', at(1, 4), 0, 0, at(1, 0)},  {'b', at(1, 2), 0, 0, at(1, 0)},
        {'b', at(1, 8), 0, 0, at(1, 7)},  {'b', at(1, 7), 0, 0, at(1, 4)},
        {'b', at(1, 13), 0, 0, at(1, 8)}, {'B', at(1, 13), 0, 0, at(1, 4)},
        {'b', at(2, 0), 0, 0, at(1, 13)}, {'b', at(4, 2), 0, 0, at(2, 5)},
        {'b', at(1, 13), 3, 0, at(1, 4)}, {'B', at(4, 5), 2, 0, at(2, 5)},
        {'b', at(1, 0), 0, 0, 0},         {'b', at(1, 13), 9, 0, 0},
    };
    for (const WordCase &c : cases) {
        EXPECT_EQ(show(m_bword(c.from, c.count, c.key)), show(c.expected))
            << static_cast<char>(c.key) << " from " << show(c.from) << " count " << c.count;
    }
    load("  foo\n");
    // Column 0 is a blank and not a word start, so the movement fails instead of going there.
    EXPECT_EQ(m_bword(at(1, 2), 0, 'b'), 0) << "only blanks before the first word";
}

// A start on the last character of a word goes on to the end of the next one, so from column 2 the
// result is 6. With no further word end the movement fails, as it does when a count such as 9 asks
// for more than the text has.
TEST_F(WordMovements, ForwardToTheWordEnd) {
    const std::vector<WordCase> cases = {
        {'e', at(1, 0), 0, 0, at(1, 2)},  {'e', at(1, 2), 0, 0, at(1, 6)},
        {'e', at(1, 6), 0, 0, at(1, 7)},  {'e', at(1, 7), 0, 0, at(1, 10)},
        {'E', at(1, 4), 0, 0, at(1, 10)}, {'e', at(1, 15), 0, 0, at(2, 3)},
        {'e', at(2, 8), 0, 0, at(4, 5)},  {'e', at(1, 0), 2, 0, at(1, 6)},
        {'e', at(4, 5), 0, 0, 0},         {'e', at(2, 0), 9, 0, 0},
    };
    for (const WordCase &c : cases) {
        EXPECT_EQ(show(m_eword(c.from, c.count, c.key)), show(c.expected))
            << static_cast<char>(c.key) << " from " << show(c.from) << " count " << c.count;
    }
}

// In "a_bc" an e from the a takes _bc as one run and ends at 3, while w stops at the underscore in
// column 1. In "x+_y" the run +_ is already punctuation when the underscore comes, so it ends
// there at 7.
TEST_F(WordMovements, AnUnderscoreStartsAWordOnlyForE) {
    load("a_bc x+_y\n");
    EXPECT_EQ(m_eword(at(1, 0), 0, 'e'), at(1, 3)) << "the underscore begins the run bc";
    EXPECT_EQ(m_eword(at(1, 5), 0, 'e'), at(1, 7)) << "in punctuation it is punctuation";
    EXPECT_EQ(m_fword(at(1, 0), 0, 'w', 0), at(1, 1)) << "for w it is punctuation";
    EXPECT_EQ(m_bword(at(1, 2), 0, 'b'), at(1, 1));
}

// The tab, vertical tab and carriage return are passed like blanks in both directions. For E the +
// and d form one word, so it ends at 8, while w from the + stops at the d.
TEST_F(WordMovements, TabsAndOtherBlanksSeparateWords) {
    load("a\tb\v c\r+d\n");  // a0 tab1 b2 vt3 space4 c5 cr6 +7 d8
    EXPECT_EQ(m_fword(at(1, 0), 0, 'w', 0), at(1, 2));
    EXPECT_EQ(m_fword(at(1, 2), 0, 'w', 0), at(1, 5));
    EXPECT_EQ(m_fword(at(1, 5), 0, 'W', 0), at(1, 7));
    EXPECT_EQ(m_fword(at(1, 7), 0, 'w', 0), at(1, 8)) << "punctuation then a word";
    EXPECT_EQ(m_bword(at(1, 5), 0, 'b'), at(1, 2));
    EXPECT_EQ(m_eword(at(1, 0), 0, 'e'), at(1, 2));
    EXPECT_EQ(m_eword(at(1, 5), 0, 'E'), at(1, 8));
}

// One case for the sentence, paragraph and bracket tests. m_match() takes no key, so the key of
// the bracket cases is not passed on.
struct TextCase {
    int key;
    LINEPOS from;
    long count;
    LINEPOS expected;
};

// 1: "One two.  Three four?  Five" (T10 ?20 F23), 2: "six!", 3: empty, 4: "Seven eight." (.11)
const char SENTENCES[] = "One two.  Three four?  Five\nsix!\n\nSeven eight.\n";

class SentenceMovements : public test::MovementTest {};

TEST_F(SentenceMovements, SentencesEndAtPunctuationBeforeTwoBlanksOrTheLineEnd) {
    load(SENTENCES);
    const std::vector<TextCase> cases = {
        {')', at(1, 0), 0, at(1, 10)},   {')', at(1, 10), 0, at(1, 23)},
        {')', at(1, 0), 2, at(1, 23)},   {')', at(1, 23), 0, at(3, 0)},  // stops at the paragraph
        {')', at(3, 0), 0, at(4, 2047)}, {')', at(4, 6), 0, at(4, 2047)},
        {'(', at(1, 25), 0, at(1, 23)},  {'(', at(1, 23), 0, at(1, 10)},
        {'(', at(1, 25), 2, at(1, 10)},  {'(', at(1, 10), 0, at(1, 0)},
        {'(', at(4, 6), 0, at(4, 0)},    {'(', at(4, 0), 0, at(3, 0)},  // stops at the paragraph
        {'(', at(1, 0), 0, 0},
    };
    for (const TextCase &c : cases) {
        EXPECT_EQ(show(m_sentence(c.from, c.count, c.key)), show(c.expected))
            << static_cast<char>(c.key) << " from " << show(c.from) << " count " << c.count;
    }
}

// The quote after the full stop is passed over before the two blanks are looked for, so "Then" at
// 15 is the next start. "Mr." has one blank after it and ends nothing, so the movement goes on to
// "Next" at 17.
TEST_F(SentenceMovements, ClosingQuotesBelongToTheEndAndOneBlankIsNoEnd) {
    load("He said \"Go.\"  Then\nMr. Smith went.  Next\n");
    EXPECT_EQ(m_sentence(at(1, 0), 0, ')'), at(1, 15));
    EXPECT_EQ(m_sentence(at(2, 0), 0, ')'), at(2, 17));
}

// 1 "p1 a", 2 "p1 b", 3 "", 4 "p2 a", 5 ".PP", 6 "p3 a", 7 "", 8 "", 9 "p4 a", 10 "{",
// 11 "sec2", 12 ".SH", 13 "sec3"
const char PARAGRAPHS[] = "p1 a\np1 b\n\np2 a\n.PP\np3 a\n\n\np4 a\n{\nsec2\n.SH\nsec3\n";

// Loads PARAGRAPHS and turns on scripted keys, because m_paragraph() reads a second key itself
// after [ or ].
class ParagraphMovements : public test::MovementTest {
protected:
    void SetUp() override {
        MovementTest::SetUp();
        ttyread_fake(true);
        load(PARAGRAPHS);
    }
};

TEST_F(ParagraphMovements, BracesStopAtEmptyLinesMacrosAndSections) {
    const std::vector<TextCase> cases = {
        {'}', at(1, 0), 0, at(3, 0)},   {'}', at(3, 0), 0, at(5, 0)},
        {'}', at(5, 0), 0, at(7, 0)},   {'}', at(7, 0), 0, at(10, 0)},
        {'}', at(10, 0), 0, at(12, 0)}, {'}', at(12, 0), 0, at(13, 2047)},
        {'}', at(1, 0), 3, at(7, 0)},   {'}', at(1, 0), 9, at(10, 0)},  // not past a section
        {'{', at(4, 2), 0, at(3, 0)},   {'{', at(6, 0), 0, at(5, 0)},
        {'{', at(9, 0), 0, at(8, 0)},   {'{', at(8, 0), 0, at(5, 0)},
        {'{', at(11, 0), 0, at(10, 0)}, {'{', at(1, 2), 0, at(1, 0)},
        {'{', at(9, 0), 9, at(1, 0)},
    };
    for (const TextCase &c : cases) {
        EXPECT_EQ(show(m_paragraph(c.from, c.count, c.key)), show(c.expected))
            << static_cast<char>(c.key) << " from " << show(c.from) << " count " << c.count;
    }
}

// Only the { in column 0 and .SH count as section starts here, so empty lines and .PP are passed
// over. Without a section further on, ]] goes to the end of the text and [[ to its start.
TEST_F(ParagraphMovements, DoubledBracketsGoBySections) {
    const std::vector<TextCase> cases = {
        {']', at(1, 0), 0, at(10, 0)},     {']', at(10, 0), 0, at(12, 0)},
        {']', at(12, 0), 0, at(13, 2047)}, {']', at(1, 0), 2, at(12, 0)},
        {'[', at(13, 0), 0, at(12, 0)},    {'[', at(11, 0), 0, at(10, 0)},
        {'[', at(9, 0), 0, at(1, 0)},
    };
    for (const TextCase &c : cases) {
        // The second bracket is queued before the call, which reads it to tell a doubled bracket
        // from a bracket and a letter.
        ttyread_push(std::string(1, static_cast<char>(c.key)));
        EXPECT_EQ(show(m_paragraph(c.from, c.count, c.key)), show(c.expected))
            << static_cast<char>(c.key) << static_cast<char>(c.key) << " from " << show(c.from)
            << " count " << c.count;
    }
    ttyread_push("]");
    EXPECT_EQ(m_paragraph(at(1, 0), 0, '['), 0) << "[ then ] is no movement";
    // Escape as the second key drops the command, and the result is 0 as for any failed movement.
    ttyread_push("\x1b");
    EXPECT_EQ(m_paragraph(at(1, 0), 0, ']'), 0);
}

// The option holds names of two characters each, here "P " and "LP", with a blank filling up the
// one-letter name. That blank matches the end of the line in ".P" and the blank in ".P x", but not
// the x in ".Px", so the last movement runs to the end of the text.
TEST_F(ParagraphMovements, OneLetterMacrosAndTheLastLine) {
    std::strcpy(o_paragraphs, "P LP");
    load("a\n.P\nb\n.P x\nc\n.Px\n");
    EXPECT_EQ(m_paragraph(at(1, 0), 0, '}'), at(2, 0));
    EXPECT_EQ(m_paragraph(at(2, 0), 0, '}'), at(4, 0)) << "a one-letter macro with arguments";
    EXPECT_EQ(m_paragraph(at(4, 0), 0, '}'), at(6, 2047)) << ".Px is not .P";
}

// These keys return the position they were given and not 0, so they count as a success that leaves
// the cursor in place. learn holds the letter being recorded, or 0. Each call reads its letter
// from the queue, so the letter is pushed first.
TEST_F(ParagraphMovements, BracketAndALetterStartAndStopLearning) {
    LINEPOS here = at(4, 1);
    ttyread_push("a");
    EXPECT_EQ(m_paragraph(here, 0, '['), here) << "the cursor stays";
    EXPECT_EQ(learn, 'a');
    ttyread_push("a");
    EXPECT_EQ(m_paragraph(here, 0, '['), here);
    EXPECT_EQ(learn, 'a') << "learning a again starts afresh";
    ttyread_push("b");
    msg_history_clear();
    EXPECT_EQ(m_paragraph(here, 0, ']'), here);
    EXPECT_EQ(learn, 0) << "]b stops learning a too, with a beep";
    ttyread_push("c");
    EXPECT_EQ(m_paragraph(here, 0, '['), here);
    ttyread_push("c");
    EXPECT_EQ(m_paragraph(here, 0, ']'), here);
    EXPECT_EQ(learn, 0);
}

class BracketMatching : public test::MovementTest {};

TEST_F(BracketMatching, PercentFindsThePartnerOfTheFirstBracketOnTheLine) {
    // 1: "if (a[1] == (b)) {" ((3 [5 ]7 (12 )14 )15 {17), 2: "  x = [y];" ([6 ]8), 3: "}"
    load("if (a[1] == (b)) {\n  x = [y];\n\n}\nplain\n(a\n");
    const std::vector<TextCase> cases = {
        {'%', at(1, 0), 0, at(1, 15)}, {'%', at(1, 5), 0, at(1, 7)},  {'%', at(1, 15), 0, at(1, 3)},
        {'%', at(1, 16), 0, at(4, 0)}, {'%', at(4, 0), 0, at(1, 17)}, {'%', at(2, 0), 0, at(2, 8)},
        {'%', at(5, 0), 0, 0},         {'%', at(6, 0), 0, 0},         {'%', at(3, 0), 0, 0},
    };
    for (const TextCase &c : cases) {
        EXPECT_EQ(show(m_match(c.from, c.count)), show(c.expected)) << "from " << show(c.from);
    }
    // An unmatched closing bracket sends the search backward, which has to end at the start of the
    // text.
    load(")\n");
    EXPECT_EQ(m_match(at(1, 0), 0), 0) << "nothing before line 1";
}

TEST_F(BracketMatching, ACountIsAPercentageOfTheFile) {
    std::string text;
    for (int i = 1; i <= 101; i++) {
        text += "line " + std::to_string(i) + "\n";
    }
    load(text);
    EXPECT_EQ(m_match(at(7, 3), 50), at(51, 0));
    EXPECT_EQ(m_match(at(7, 3), 1), at(2, 0));
    EXPECT_EQ(m_match(at(7, 3), 100), at(101, 0));
    // Valid percentages leave no message, so the one checked below comes from the count of 150,
    // which is refused and not cut down to 100.
    EXPECT_TRUE(msg_history().empty());
    EXPECT_EQ(m_match(at(7, 3), 150), 0);
    EXPECT_EQ(last_message(), "can only be from 1% to 100%");
}

}  // namespace
}  // namespace quill
