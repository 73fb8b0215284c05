// The editor's binding of patterns: options, the previous pattern, error reports, and the
// replacement text with its ~ expansion and case conversion.
#include "regex/lregexp.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "buffer/tmp.h"
#include "ex/optvar.h"
#include "regex/regsub.h"
#include "regex/sclass.h"
#include "support/fixture.h"
#include "term/tio.h"
#include "visual/vi.h"
#include "win/wsearch.h"

namespace quill {
namespace {

using Pattern = std::unique_ptr<LREGEXP, void (*)(REGEXP *)>;

// Yields a null Pattern when compiling fails, and unique_ptr does not call its deleter for null,
// so callers need no cleanup on errors.
Pattern compile(const char *pattern, int in_box = 0) {
    return Pattern(win_regcomp(in_box, pattern), free_win_regcomp);
}

using Messages = std::vector<std::string>;

// Tests here change o_magic and o_ignorecase without always restoring them. Each one counts on
// starting with magic on, case respected, empty message histories and no previous pattern or
// replacement.
class PatternBinding : public test::EditorTest {};

TEST_F(PatternBinding, EmptyPatternReusesThePreviousOne) {
    // The temporary Pattern is freed at the end of this statement, so the reuse below has to work
    // without the caller's first object.
    ASSERT_NE(compile("abc").get(), nullptr);
    Pattern again = compile("");
    ASSERT_NE(again.get(), nullptr);
    EXPECT_EQ(regexec(again.get(), "xabc", 1), 1);
    EXPECT_EQ(regexec(again.get(), "xab", 1), 0);
    EXPECT_TRUE(msg_history().empty());
}

TEST_F(PatternBinding, EmptyPatternWithoutPreviousIsReported) {
    EXPECT_EQ(regcomp(""), nullptr);
    // A null pattern takes the same path as an empty one.
    EXPECT_EQ(regcomp(nullptr), nullptr);
    EXPECT_EQ(msg_history(), (Messages{"RE error: No previous RE", "RE error: No previous RE"}));
    EXPECT_TRUE(win_message_history().empty());
}

TEST_F(PatternBinding, ErrorsGoToABoxWhenAsked) {
    EXPECT_EQ(compile("", 1).get(), nullptr);
    // The box request covers one compile only. The flag is back at 0 even after a failure, which
    // is why the last compile in this test reports to the ordinary messages, with their "RE error:
    // " prefix.
    EXPECT_EQ(report_in_box, 0);
    EXPECT_EQ(compile("[a", 1).get(), nullptr);
    EXPECT_EQ(win_message_history(), (Messages{"No previous RE", "] missing"}));
    EXPECT_TRUE(msg_history().empty());
    EXPECT_EQ(compile("a\\{0\\}").get(), nullptr);
    EXPECT_EQ(msg_history(), (Messages{"RE error: Invalid range for \\{ \\}"}));
}

TEST_F(PatternBinding, OptionsMagicAndIgnorecaseApply) {
    o_magic[0] = 0;
    Pattern literal_dot = compile("a.c");
    // Magic goes back on before matching, yet the dot stays literal: the option is read when the
    // pattern is compiled.
    o_magic[0] = 1;
    ASSERT_NE(literal_dot.get(), nullptr);
    EXPECT_EQ(regexec(literal_dot.get(), "abc", 1), 0);
    EXPECT_EQ(regexec(literal_dot.get(), "a.c", 1), 1);
    Pattern upper = compile("ABC");
    EXPECT_EQ(regexec(upper.get(), "abc", 1), 0);
    // Unlike magic, ignorecase is read at match time, so the pattern compiled before the change
    // now matches "abc".
    o_ignorecase[0] = 1;
    EXPECT_EQ(regexec(upper.get(), "abc", 1), 1);
}

TEST_F(PatternBinding, CursorWordMissingIsReported) {
    EXPECT_EQ(compile("\\@").get(), nullptr);
    EXPECT_EQ(msg_history(), (Messages{"RE error: cursor not on word"}));
}

TEST(PatternHolders, HoldersOwnAndReplaceTheirValues) {
    PREVIOUS text;
    EXPECT_EQ(text.get_value(), nullptr);
    std::string source = "abc";
    text.set_value(source.c_str());
    // Changing the source afterwards shows that PREVIOUS keeps its own copy of the text.
    source[0] = 'x';
    EXPECT_STREQ(text.get_value(), "abc");
    text.set_value(text.get_value());  // its own value: copied before the old one goes
    EXPECT_STREQ(text.get_value(), "abc");

    LPREVPTR held;
    held.set_value(regcomp("a"));
    held.set_value(regcomp("b"));
    // Setting the pointer already held must not free it; the match below would otherwise run on a
    // released pattern.
    held.set_value(held.get_value());
    ASSERT_NE(held.get_value(), nullptr);
    EXPECT_EQ(regexec(held.get_value(), "b", 1), 1);

    OPREVPTR block;
    // Nothing is asserted for the block: replacing it and leaving scope only run the release
    // paths, where a heap checker would notice a leak or a double free.
    block.set_value(std::malloc(4));
    block.set_value(std::malloc(8));

    PREVPTR<std::string> object;
    object.set_value(new std::string("one"));
    object.set_value(new std::string("two"));
    EXPECT_EQ(*object.get_value(), "two");
}

// Matches pattern in subject and expands replacement; "error: <messages>" on failure.
std::string substitute(const char *pattern, const char *replacement, const char *subject,
                       int room = 2048) {
    Pattern re = compile(pattern);
    if (re == nullptr || !regexec(re.get(), subject, 1)) {
        return "no match";
    }
    // One extra '#' sits just past the room that regsub is told about. If it changes, regsub wrote
    // beyond its limit.
    std::vector<char> destination(room + 1, '#');
    // Drops earlier messages, so the error text holds only what regsub itself reports.
    msg_history_clear();
    if (!regsub(re.get(), replacement, destination.data(), room)) {
        std::string text = "error:";
        for (const auto &message : msg_history()) {
            text += " " + message;
        }
        // The buffer starts full of '#', so a NUL here proves that regsub terminates the
        // destination even when it fails.
        EXPECT_NE(std::memchr(destination.data(), '\0', room), nullptr) << replacement;
        EXPECT_EQ(destination[room], '#') << "wrote past the room: " << replacement;
        return text;
    }
    EXPECT_EQ(destination[room], '#') << "wrote past the room: " << replacement;
    return destination.data();
}

struct SubstituteCase {
    const char *pattern;
    const char *replacement;
    const char *subject;
    int magic;
    const char *expected;
};

const SubstituteCase substitute_cases[] = {
    {"hello", "\\u&", "hello", 1, "Hello"},
    {"\\(h\\)\\(ello\\)", "\\U\\1\\E!\\2", "hello", 1, "H!ello"},
    {"\\(ab\\)\\(cd\\)", "\\2\\1", "abcd", 1, "cdab"},
    {"b", "[&]", "abc", 1, "[b]"},
    {"b", "[\\&]", "abc", 1, "[&]"},
    {"b", "[&]", "abc", 0, "[&]"},
    {"b", "[\\&]", "abc", 0, "[b]"},
    {"\\(a\\)", "\\0-\\1-\\2", "a", 1, "a-a-"},
    {"Hello", "\\L&", "Hello", 1, "hello"},
    {"hello", "\\UX&", "hello", 1, "XHELLO"},
    {"Hello", "\\lx&", "Hello", 1, "xhello"},
    {"hello", "\\U\\l&", "hello", 1, "hELLO"},
    {"hello", "\\U&\\e&", "hello", 1, "HELLOhello"},
    {"a\xe9", "\\U&", "a\xe9", 1, "A\xe9"},
    {"ab", "x\ry", "ab", 1, "x\ny"},
    {"a", "x\\", "a", 1, "x"},
    {"a", "\\n\\\\", "a", 1, "n\\"},
    {"a", "\\~", "a", 1, "~"},
    {"a", "~", "a", 0, "~"},
};

// The cases share one editor session, so each replacement can become the previous one. No entry
// expands a tilde, which keeps the results independent of table order.
TEST_F(PatternBinding, ReplacementTable) {
    for (const SubstituteCase &c : substitute_cases) {
        o_magic[0] = static_cast<char>(c.magic);
        EXPECT_EQ(substitute(c.pattern, c.replacement, c.subject), c.expected)
            << "pattern '" << c.pattern << "' replacement '" << c.replacement << "' magic "
            << c.magic;
    }
}

// Each result feeds the next step, so the order matters. The stored text has its tildes already
// expanded: after "~x" gives "abx", a later ~ inserts "abx" whole. In the last two steps the
// escaped backslash is stored still escaped, so expanding it again gives one backslash, not none.
TEST_F(PatternBinding, TildeIsThePreviousReplacement) {
    EXPECT_EQ(substitute("a", "~x", "a"), "error: RE error: No prev text to substitute for ~");
    EXPECT_EQ(substitute("a", "ab", "a"), "ab");
    EXPECT_EQ(substitute("a", "~x", "a"), "abx");
    EXPECT_EQ(substitute("a", "[~]", "a"), "[abx]");
    EXPECT_EQ(substitute("a", "\\\\~", "a"), "\\[abx]");
    o_magic[0] = 0;
    EXPECT_EQ(substitute("a", "~\\~", "a"), "~\\[abx]");
}

// The previous replacement keeps \1 unexpanded, so the second call fills it from its own match and
// yields c, not b.
TEST_F(PatternBinding, TildeExpandsEscapesOfThePreviousReplacement) {
    EXPECT_EQ(substitute("\\(b\\)", "<\\1>", "b"), "<b>");
    EXPECT_EQ(substitute("\\(c\\)", "~~", "c"), "<c><c>");
}

TEST_F(PatternBinding, RepeatedTildeStopsGrowingAndKeepsThePrevious) {
    EXPECT_EQ(substitute("a", "abcdefgh", "a"), "abcdefgh");
    std::string expected = "abcdefgh";
    for (int i = 0; i < 10; i++) {
        expected += expected;
        // Ten doublings of 8 characters reach 8 * 2^10 = 8192. The room of 1 MB is never the
        // limit, so the later refusal concerns the length of the replacement text itself.
        EXPECT_EQ(substitute("a", "~~", "a", 1 << 20), expected) << "round " << i;
    }
    // 16 KB would be next: refused, and the 8 KB text stays the previous replacement.
    EXPECT_EQ(substitute("a", "~~", "a", 1 << 20), "error: RE error: Replacement too long");
    EXPECT_EQ(substitute("a", "~", "a", 1 << 20), expected);
}

TEST_F(PatternBinding, NoPreviousTildeInNomagicIsReported) {
    o_magic[0] = 0;
    EXPECT_EQ(substitute("a", "x\\~", "a"), "error: RE error: No prev text to substitute for ~");
    EXPECT_EQ(substitute("a", "x~", "a"), "x~");
}

TEST_F(PatternBinding, ResultThatWouldNotFitIsRefused) {
    // The room counts the terminating NUL: "abcd" needs 5, and "xy" does not fit in 2.
    EXPECT_EQ(substitute("abcd", "&", "abcd", 5), "abcd");
    EXPECT_EQ(substitute("abcd", "&", "abcd", 4), "error: RE error: Replacement too long");
    EXPECT_EQ(substitute("abcd", "xy", "abcd", 2), "error: RE error: Replacement too long");
    // 2047 characters plus the NUL fill the default room of 2048 exactly, while doubling them
    // needs 4095.
    std::string long_line(2047, 'q');
    EXPECT_EQ(substitute("q*", "&&", long_line.c_str()), "error: RE error: Replacement too long");
    EXPECT_EQ(substitute("q*", "&", long_line.c_str()), long_line);
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

// The word under the cursor needs a loaded text; without the real edit buffer there is none.
class CursorWord : public test::EditorTest {
protected:
    bool load(const std::string &text) {
        std::string path = dir.file("words.txt");
        test::write_file(path, text);
        tmpstart(path.c_str());
        // The line count tells whether the text was loaded; the caller skips its test when it is
        // zero.
        return nlines > 0;
    }
};

TEST_F(CursorWord, WordOfLettersAndDigitsAroundTheCursor) {
    std::string long_word(200, 'w');
    if (!load("x foo2(bar_baz)\n" + long_word + "\n")) {
        GTEST_SKIP() << "no text could be loaded: the edit buffer is still a stand-in";
    }
    // In "x foo2(bar_baz)" foo2 covers columns 2 to 5, the parenthesis is 6, and bar and baz start
    // at 7 and 11. The underscore separates words here, although \< in patterns counts it as part
    // of one. A column far past the end gives no word.
    struct {
        int line, column;
        const char *word;  // null: no word
    } cases[] = {{1, 2, "foo2"}, {1, 5, "foo2"},  {1, 6, nullptr},   {1, 8, "bar"},
                 {1, 11, "baz"}, {1, 1, nullptr}, {1, 2047, nullptr}};
    for (const auto &c : cases) {
        const char *word = get_cursor_word(make_pos(c.line, c.column));
        if (c.word == nullptr) {
            EXPECT_EQ(word, nullptr) << "column " << c.column;
        } else {
            EXPECT_STREQ(word, c.word) << "column " << c.column;
        }
    }
    // The result is cut at 131 characters. All letters are the same, so this does not pin down
    // which part of the word is kept.
    EXPECT_EQ(std::string(get_cursor_word(make_pos(2, 150))), std::string(131, 'w'));

    // Column 3 lies inside foo2, so \@( compiles to the five literals "foo2("; start minus end is
    // therefore -5.
    cursor = make_pos(1, 3);
    Pattern re = compile("\\@(");
    ASSERT_NE(re.get(), nullptr);
    EXPECT_EQ(regexec(re.get(), "a foo2(", 1), 1);
    EXPECT_EQ(re->exec_startp(0) - re->exec_endp(0), -5);
    cursor = make_pos(1, 1);
    EXPECT_EQ(compile("\\@").get(), nullptr);
    EXPECT_EQ(msg_history().back(), "RE error: cursor not on word");
}

}  // namespace
}  // namespace quill
