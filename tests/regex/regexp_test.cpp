// The pattern engine on its own: compiling, matching, group spans and compile errors.
#include "regex/regexp.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

namespace quill {
namespace {

// "-" for no match, else the spans of every group that was passed: "0:1-4 1:2-3".
std::string spans(const REGEXP &re, const char *subject) {
    // Offsets are counted in bytes from subject, which must be the same pointer that regexec was
    // given, and its text must still be alive. For \(a*\)\(b\) on "xaab" the result is "0:1-4
    // 1:1-3 2:3-4".
    std::string text;
    for (int n = 0; n < RE_NGROUPS; n++) {
        // A group with either end null is left out, so its number is simply missing from the text.
        if (re.exec_startp(n) == nullptr || re.exec_endp(n) == nullptr) {
            continue;
        }
        if (!text.empty()) {
            text += ' ';
        }
        text += std::to_string(n);
        text += ':';
        text += std::to_string(re.exec_startp(n) - subject);
        text += '-';
        text += std::to_string(re.exec_endp(n) - subject);
    }
    return text;
}

// Runs pattern against subject, which follows the text before in one line; before empty means
// the subject begins the line.
std::string run(const char *pattern, int magic, int ignorecase, const std::string &before,
                const std::string &subject) {
    REGEXP re;
    if (!re.regcomp(pattern, magic)) {
        return std::string("error: ") + re.get_last_error();
    }
    // Both parts share one buffer so that the engine can look at the byte before start. With
    // before "ba" and subject "the", that byte is 'a', and \<the finds no word start.
    std::string line = before + subject;
    const char *start = line.c_str() + before.size();
    // The second argument says whether start begins the line: with before "x", ^abc fails on "abc"
    // although the text fits. The buffer lives until run returns, so spans can still use the
    // pointers into it.
    if (!re.regexec(start, before.empty(), ignorecase)) {
        return "-";
    }
    return spans(re, start);
}

// The subject is a std::string so that a row can build a line of thousands of characters; the
// comparison with expected is by content, since run returns a std::string.
struct MatchCase {
    const char *pattern;
    int magic;
    int ignorecase;
    const char *before;  // the line before the subject; "" when the subject begins the line
    std::string subject;
    const char *expected;  // "-" or the group spans
};

// Some rows pin down syntax that differs from other engines. A ] straight after [ or [^ closes the
// class, so [^]abc] is any character followed by "abc]" and takes all of "xabc]". An upper bound
// of 0 or of 300 sets no limit: a\{0,0\}b takes the whole of "aab", and a\{3,300\} takes 400 a's.
// A real bound moves the start instead: a\{1,2\}b on "aaab" can't reach the b from offset 0, so it
// matches 1-4.
const MatchCase match_cases[] = {
    {"a.*b", 1, 0, "", "aXbY", "0:0-3"},
    {"a.*b", 1, 0, "", "aXcY", "-"},
    {"a.*b", 1, 0, "", "ab", "0:0-2"},
    {"ab\\?", 1, 0, "", "xa", "0:1-2"},
    {"x*", 1, 0, "", "abc", "0:0-0"},
    {"a*ab", 1, 0, "", "aaab", "0:0-4"},
    {"abcd", 1, 0, "", "abc", "-"},
    // anchors only at the ends
    {"^abc", 1, 0, "x", "abc", "-"},
    {"^abc", 1, 0, "", "abc", "0:0-3"},
    {"^abc", 1, 0, "", "xabc", "-"},
    {"abc$", 1, 0, "", "abcabc", "0:3-6"},
    {"a^b", 1, 0, "", "xa^b", "0:1-4"},
    {"a$b", 1, 0, "", "a$b", "0:0-3"},
    {"$", 1, 0, "", "abc", "0:3-3"},
    {"^$", 1, 0, "", "", "0:0-0"},
    {"\\$", 1, 0, "", "a$", "0:1-2"},
    // classes
    {"[a-c]x", 1, 0, "", "dbx", "0:1-3"},
    {"[^a-c]", 1, 0, "", "abcd", "0:3-4"},
    {"[]abc]", 1, 0, "", "abc]", "-"},
    {"[^]abc]", 1, 0, "", "xabc]", "0:0-5"},
    {"[\\]", 1, 0, "", "a\\", "0:1-2"},
    {"[a-]x", 1, 0, "", "ax", "error: Backwards span in []"},
    {"[-a]", 1, 0, "", "x-", "0:1-2"},
    {"[ab][cd]", 1, 0, "", "xacbd", "0:1-3"},
    // characters above 127
    {"\xe9t\xe9", 1, 0, "", "caf\xe9t\xe9", "0:3-6"},
    {"[\xe0-\xef]", 1, 0, "", "x\xe9", "0:1-2"},
    {"[^\xe9]", 1, 0, "", "\xe9\xea", "0:1-2"},
    {"\xe9*z", 1, 0, "", "\xe9\xe9z", "0:0-3"},
    // counted repetitions
    {"a\\{2\\}", 1, 0, "", "aaa", "0:0-2"},
    {"a\\{2}", 1, 0, "", "xaa", "0:1-3"},
    {"a\\{2,\\}", 1, 0, "", "aaaa", "0:0-4"},
    {"a\\{0,\\}", 1, 0, "", "aab", "0:0-2"},
    {"a\\{0,0\\}b", 1, 0, "", "aab", "0:0-3"},
    {"a\\{1,2\\}b", 1, 0, "", "aaab", "0:1-4"},
    {"ba\\{2,3\\}", 1, 0, "", "baaaa", "0:0-4"},
    {"ba\\{2,3\\}", 1, 0, "", "bab", "-"},
    {"a\\{,2\\}b", 1, 0, "", "aaab", "0:1-4"},
    {"a\\{3,300\\}", 1, 0, "", std::string(400, 'a'), "0:0-400"},
    // one or more
    {"ab\\+", 1, 0, "", "abbbc", "0:0-4"},
    {"b\\+", 1, 0, "", "aab", "0:2-3"},
    {"b\\+", 1, 0, "", "aa", "-"},
    // ignorecase folds literals, not classes
    {"ABC", 1, 1, "", "xabc", "0:1-4"},
    {"ABC", 1, 0, "", "xabc", "-"},
    {"abc", 1, 1, "", "xABC", "0:1-4"},
    {"[A-C]", 1, 1, "", "b", "-"},
    {"^Abc", 1, 1, "", "aBC", "0:0-3"},
    {"X\\+", 1, 1, "", "axxb", "0:1-3"},
    {"\xc9", 1, 1, "", "\xe9", "-"},
    // without magic
    {"a.c", 0, 0, "", "abc a.c", "0:4-7"},
    {"a\\.c", 0, 0, "", "abc", "0:0-3"},
    {"a*", 0, 0, "", "aa*", "0:1-3"},
    {"a\\*", 0, 0, "", "aab", "0:0-2"},
    {"[ab]", 0, 0, "", "x[ab]", "0:1-5"},
    {"a\\.c", 1, 0, "", "abc a.c", "0:4-7"},
    {"a\\*", 1, 0, "", "a*", "0:0-2"},
    {"\\[a]", 1, 0, "", "[a]", "0:0-3"},
    {"a\\+", 0, 0, "", "baa", "0:1-3"},
    // word boundaries, using the character before a tail of a line
    {"\\<the", 1, 0, "", "the", "0:0-3"},
    {"\\<the", 1, 0, "", "(the", "0:1-4"},
    {"\\<the", 1, 0, "", "bathe", "-"},
    {"\\<the", 1, 0, "ba", "the", "-"},
    {"\\<the", 1, 0, " ", "the", "0:0-3"},
    {"\\<the", 1, 0, "_", "the", "-"},
    {"the\\>", 1, 0, "", "the", "0:0-3"},
    {"the\\>", 1, 0, "", "theme the", "0:6-9"},
    {"\\<a\\>", 1, 0, "", "ba a", "0:3-4"},
    // groups
    {"\\(a*\\)\\(b\\)", 1, 0, "", "xaab", "0:1-4 1:1-3 2:3-4"},
    {"\\(a\\(b\\)c\\)", 1, 0, "", "xabc", "0:1-4 1:1-4 2:2-3"},
    {".*\\(b\\)", 1, 0, "", "abab", "0:0-4 1:3-4"},
    {"\\(\\)x", 1, 0, "", "ax", "0:1-2 1:1-1"},
    {"\\(a\\)\\(b\\)\\(c\\)\\(d\\)\\(e\\)\\(f\\)\\(g\\)\\(h\\)\\(i\\)", 1, 0, "", "abcdefghi",
     "0:0-9 1:0-1 2:1-2 3:2-3 4:3-4 5:4-5 6:5-6 7:6-7 8:7-8 9:8-9"},
    // a backslash that ends the pattern stands for itself
    {"a\\", 1, 0, "", "xa\\", "0:1-3"},
    {"\\q", 1, 0, "", "q", "0:0-1"},
    // patterns that would take hours without the memo of failed tries
    {".*.*.*.*.*x", 1, 0, "", std::string(2047, 'a'), "-"},
    {"a*a*a*a*a*a*b", 1, 0, "", std::string(2046, 'a') + "b", "0:0-2047"},
    {"\\(a*\\)\\(a*\\)\\(a*\\)b", 1, 0, "", std::string(2047, 'a'), "-"},
    {"[ab]*[ab]*[ab]*c", 1, 0, "", std::string(2047, 'b'), "-"},
    {"\\(a*\\)*b", 1, 0, "", "ab",
     "error: Closure operators can only follow a normal character or . or []"},
};

TEST(RegexpMatch, TableOfPatternsAndSubjects) {
    for (const MatchCase &c : match_cases) {
        // EXPECT lets the remaining rows run after a failure. The message cuts the subject to 40
        // characters because some rows hold about 2000.
        EXPECT_EQ(run(c.pattern, c.magic, c.ignorecase, c.before, c.subject), c.expected)
            << "pattern '" << c.pattern << "' magic " << c.magic << " ignorecase " << c.ignorecase
            << " before '" << c.before << "' subject '" << c.subject.substr(0, 40) << "'";
    }
}

// Runs pattern over subject (a whole line) with patterns and text read as UTF-8.
std::string run_utf8(const char *pattern, int ignorecase, const std::string &subject) {
    REGEXP re;
    // Set before regcomp, since the pattern itself has to be read as UTF-8 and not only the
    // subject.
    re.set_utf8(1);
    if (!re.regcomp(pattern, 1)) {
        return std::string("error: ") + re.get_last_error();
    }
    if (!re.regexec(subject.c_str(), 1, ignorecase)) {
        return "-";
    }
    return spans(re, subject.c_str());
}

// Spans still count bytes, not characters: ^..$ over two three-byte characters gives 0:0-6, while
// ^...$ fails on the same text. Case folding also reaches into classes here, where the byte-wise
// table expects [A-C] to refuse "b" even with ignorecase.
TEST(RegexpMatch, Utf8PatternsTakeWholeCharacters) {
    // One subject is written as two adjacent literals before "def" because a hex escape takes
    // every hex digit that follows; joined, \xAC would swallow d, e and f.
    struct {
        const char *pattern;
        int ignorecase;
        std::string subject;
        const char *expected;
    } cases[] = {
        {"caf.!", 0, "caf\xC3\xA9!", "0:0-6"},             // . is the whole é
        {"^.$", 0, "\xF0\x9F\x98\x80", "0:0-4"},           // an emoji is one character
        {"^..$", 0, "\xE6\x97\xA5\xE6\x9C\xAC", "0:0-6"},  // 日本
        {"^...$", 0, "\xE6\x97\xA5\xE6\x9C\xAC", "-"},
        {"\xC3\xA9*x", 0, "\xC3\xA9\xC3\xA9x", "0:0-5"},  // * repeats the whole é
        {"\xC3\xA9\\{2\\}", 0, "a\xC3\xA9\xC3\xA9", "0:1-5"},
        {"[\xC3\xA9\xC3\xA8]", 0, "x\xC3\xA8", "0:1-3"},  // [éè] by code point
        {"[^a]", 0, "a\xC3\xA9", "0:1-3"},                // [^a] takes the whole é
        {"[\xCE\xB1-\xCF\x89]\\+", 0, "x\xCE\xB1\xCE\xB2\xCE\xB3!", "0:1-7"},  // [α-ω]+
        {"[a-z]", 0, "\xC3\xA9", "-"},
        {"\xC3\xA9", 1, "\xC3\x89t\xC3\xA9", "0:0-2"},         // ignorecase: É matches é
        {"\xCE\xB1\xCE\xB2", 1, "\xCE\x91\xCE\x92", "0:0-4"},  // αβ matches ΑΒ
        {"\\<\xC3\xA9t\xC3\xA9\\>", 0, "l'\xC3\xA9t\xC3\xA9 ", "0:2-7"},
        {"\\<t", 0, "\xC3\xA9t\xC3\xA9", "-"},  // é is a letter: no word start
        {"t\\>", 0, "\xC3\xA9t\xC3\xA9", "-"},
        {"\\(.\\)\\(.\\)", 0, "\xC3\xA9t", "0:0-3 1:0-2 2:2-3"},
        {"\xA9", 0, "\xC3\xA9", "-"},  // no match inside a character
        {".", 0, "\xE9", "0:0-1"},     // an invalid byte is one
        {"x.*y", 0, "x\xE6\x97\xA5\xE6\x9C\xACy", "0:0-8"},
        // ignorecase folds the members of a class too, in any script
        {"[\xC3\xA9]", 1, "x\xC3\x89", "0:1-3"},  // [é] takes É
        {"[\xC3\x89]", 1, "x\xC3\xA9", "0:1-3"},  // [É] takes é
        {"[\xC3\xA9]", 0, "x\xC3\x89", "-"},
        {"[^\xC3\xA9]", 1, "\xC3\x89x", "0:2-3"},                     // [^é] refuses É
        {"[\xCE\xB1-\xCF\x89]\\+", 1, "\xCE\x91\xCE\xB2!", "0:0-4"},  // [α-ω]+ over Αβ
        {"[a-c]x", 1, "Bx", "0:0-2"},
        {"[\xC3\xA9]*x", 1, "\xC3\x89\xC3\xA9x", "0:0-5"},
        // a word is a run of one word class: Latin letters and CJK ideographs meet at a boundary
        {"\\<\xE6\x97\xA5", 0, "abc\xE6\x97\xA5\xE6\x9C\xAC", "0:3-6"},  // \<日 in abc日本
        {"c\\>", 0, "abc\xE6\x97\xA5\xE6\x9C\xAC", "0:2-3"},
        {"\\<\xE6\x97\xA5\xE6\x9C\xAC\\>", 0, "abc\xE6\x97\xA5\xE6\x9C\xAC" "def", "0:3-9"},
        {"\xE6\x97\xA5\\>", 0, "\xE6\x97\xA5\xE6\x9C\xAC", "-"},      // inside 日本: no word end
        {"\\<\xE3\x81\xAE", 0, "\xE6\x97\xA5\xE3\x81\xAE", "0:3-6"},  // kana after ideographs
        {"\\<1", 0, "a1", "-"},
        {"[\xC3\xA9-", 0, "", "error: ] missing"},
        {"[\xC3\xA9-a]", 0, "", "error: Backwards span in []"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(run_utf8(c.pattern, c.ignorecase, c.subject), c.expected)
            << "pattern '" << c.pattern << "' subject '" << c.subject << "'";
    }
}

// Holds no expected return value, because each row must make regcomp return 0.
struct ErrorCase {
    const char *pattern;
    int magic;
    const char *error;
};

// Several rows sit just past a limit: a tenth \(, an eleventh class, a count of 255. In [a-] the
// dash makes a span from a (97) to ] (93), which runs backwards. In a\{[ the unclosed class is
// reported rather than the bad count. The row with \@ fails because a plain REGEXP supplies no
// cursor word here, and the empty pattern fails because the fresh object has nothing compiled to
// fall back on.
const ErrorCase error_cases[] = {
    {"\\(\\(\\(\\(\\(\\(\\(\\(\\(\\(", 1, "Too many \\(s"},
    {"a\\)", 1, "Mismatched \\)"},
    {"\\(a\\)\\)", 1, "Mismatched \\)"},
    {"\\(a", 1, "Not enough \\)s"},
    {"[a][b][c][d][e][f][g][h][i][j][k]", 1, "Too many []s"},
    {"[z-a]", 1, "Backwards span in []"},
    {"[a-]", 1, "Backwards span in []"},
    {"[abc", 1, "] missing"},
    {"[^", 1, "] missing"},
    {"[a-", 1, "] missing"},
    {"*a", 1, "Closure operator follows nothing"},
    {"\\(*a\\)", 1, "Closure operator follows nothing"},
    {"\\*a", 0, "Closure operator follows nothing"},
    {"\\+", 1, "Closure operator follows nothing"},
    {"^*", 1, "Closure operators can only follow a normal character or . or []"},
    {"\\(a\\)*", 1, "Closure operators can only follow a normal character or . or []"},
    {"\\<*", 1, "Closure operators can only follow a normal character or . or []"},
    {"\\@*", 1, "Closure operators can only follow a normal character or . or []"},
    {"a**", 1, "* or \\+ or \\? doubled up"},
    {"a*\\+", 1, "* or \\+ or \\? doubled up"},
    {"a\\{2\\}*", 1, "* or \\+ or \\? doubled up"},
    {"a\\?\\{2\\}", 1, "* or \\+ or \\? doubled up"},
    {"a\\{x\\}", 1, "Bad characters after \\{"},
    {"a\\{2,3x", 1, "Bad characters after \\{"},
    {"a\\{2", 1, "Bad characters after \\{"},
    {"a\\{", 1, "Bad characters after \\{"},
    {"a\\{0\\}", 1, "Invalid range for \\{ \\}"},
    {"a\\{3,2\\}", 1, "Invalid range for \\{ \\}"},
    {"a\\{255\\}", 1, "Invalid range for \\{ \\}"},
    {"a\\{99999999999999\\}", 1, "Invalid range for \\{ \\}"},
    {"a\\{[", 1, "] missing"},
    {"x\\@", 1, "cursor not on word"},
    {"", 1, "No RE given"},
};

TEST(RegexpCompile, EveryErrorIsReportedWithItsText) {
    for (const ErrorCase &c : error_cases) {
        REGEXP re;
        EXPECT_EQ(re.regcomp(c.pattern, c.magic), 0) << "pattern '" << c.pattern << "'";
        EXPECT_STREQ(re.get_last_error(), c.error) << "pattern '" << c.pattern << "'";
        // After a failed compile a search must report no match, not run a half-built program.
        EXPECT_EQ(re.regexec("a", 1, 0), 0) << "pattern '" << c.pattern << "'";
    }
}

// The accepted side of the limits whose other side is in error_cases, where eleven classes and ten
// groups are refused.
TEST(RegexpCompile, TenClassesAndNineGroupsAreAllowed) {
    REGEXP re;
    EXPECT_EQ(re.regcomp("[a][b][c][d][e][f][g][h][i][j]", 1), 1);
    EXPECT_EQ(re.regcomp("\\(\\(\\(\\(\\(\\(\\(\\(\\(x\\)\\)\\)\\)\\)\\)\\)\\)\\)", 1), 1);
    // Only the second pattern can match here: the ten classes would need ten characters. So this
    // also shows that a new compile replaces the former one.
    EXPECT_EQ(re.regexec("x", 1, 0), 1);
}

TEST(RegexpCompile, EmptyPatternKeepsTheCompiledOne) {
    REGEXP re;
    ASSERT_EQ(re.regcomp("abc", 1), 1);
    // An empty pattern counts as success when an earlier one is compiled, and the next search uses
    // that one.
    ASSERT_EQ(re.regcomp("", 1), 1);
    EXPECT_EQ(re.regexec("xabc", 1, 0), 1);
    // Start minus end, so the sign is negative: "abc" is found at 1-4 in "xabc", and 1 - 4 is -3.
    EXPECT_EQ(re.exec_startp(0) - re.exec_endp(0), -3);
}

// The bad pattern must also discard the good one before it. Otherwise the search for "abc" would
// still succeed, and the empty pattern would bring the old program back.
TEST(RegexpCompile, FailedCompileLeavesNothingToReuse) {
    REGEXP re;
    ASSERT_EQ(re.regcomp("abc", 1), 1);
    ASSERT_EQ(re.regcomp("\\(", 1), 0);
    EXPECT_EQ(re.regexec("abc", 1, 0), 0);
    EXPECT_EQ(re.regcomp("", 1), 0);
    EXPECT_STREQ(re.get_last_error(), "No RE given");
}

// Adds up the fewest characters each item can take: a\{3,5\}. needs 3 + 1 = 4, and x\?[ab] needs 0
// + 1 = 1. Anchors, word boundaries and empty groups add nothing.
TEST(RegexpCompile, MinimumLengthCountsWhatEveryMatchTakes) {
    struct {
        const char *pattern;
        int minlen;
    } cases[] = {{"abc", 3},      {"a*b", 1},         {"a\\+b", 2}, {"a\\{3,5\\}.", 4},
                 {"x\\?[ab]", 1}, {"^\\<\\(\\)$", 0}, {"a*", 0}};
    for (const auto &c : cases) {
        REGEXP re;
        ASSERT_EQ(re.regcomp(c.pattern, 1), 1) << c.pattern;
        EXPECT_EQ(re.exec_minlen(), c.minlen) << c.pattern;
    }
}

// The word under the cursor comes from the derived class.
class WordRegexp : public REGEXP {
public:
    // Keeps only the pointer, so the word must outlive the object; the test passes a string
    // literal.
    explicit WordRegexp(const char *w) : word(w) {}
    const char *get_cursor_word() override { return word; }

private:
    const char *word;
};

// With the word "foo", \@( compiles as the literal foo(, since a bare parenthesis is an ordinary
// character in this syntax. The leftmost of the two occurrences wins, at 2-6, and "foo" alone
// lacks the parenthesis.
TEST(RegexpCompile, CursorWordBecomesLiterals) {
    WordRegexp re("foo");
    ASSERT_EQ(re.regcomp("\\@(", 1), 1);
    const char *line = "x foo( foo(";
    ASSERT_EQ(re.regexec(line, 1, 0), 1);
    EXPECT_EQ(spans(re, line), "0:2-6");
    EXPECT_EQ(re.regexec("foo", 1, 0), 0);
}

TEST(RegexpMatch, SearchFromInsideALineUsesTheCharacterBefore) {
    REGEXP re;
    ASSERT_EQ(re.regcomp("\\<b", 1), 1);
    const char *line = "ab b";
    // Not at a line start, the b at offset 1 has an 'a' before it and so begins no word; the
    // search goes on to the b after the space, at offset 3.
    EXPECT_EQ(re.regexec(line + 1, 0, 0), 1);
    EXPECT_EQ(re.exec_startp(0), line + 3);
    // The same pointer, now declared a line start: the 'a' before it no longer counts, and the b
    // at offset 1 matches at once.
    EXPECT_EQ(re.regexec(line + 1, 1, 0), 1);
    EXPECT_EQ(re.exec_startp(0), line + 1);
}

// Random small patterns and subjects: the memo of failed tries must find exactly the match, and
// the group spans, of the plain backtracking search.
TEST(RegexpMatch, MemoFindsWhatPlainBacktrackingFinds) {
    // Joined at random, these often make invalid patterns, such as two closures in a row or a lone
    // \(. Such rounds are skipped below.
    const char *pieces[] = {"a",         "b",    ".",    "*",   "\\+",     "\\?",
                            "\\{1,2\\}", "[ab]", "[^a]", "\\(", "\\)",     "\\<",
                            "\\>",       "^",    "$",    " ",   "\\{2,\\}"};
    const char letters[] = "aab b";
    // The fixed seed, with plain remainders instead of a standard distribution, gives the same
    // cases on every run, so a failure can be repeated.
    std::mt19937 random(12345);
    int compared = 0;
    for (int round = 0; round < 20000; round++) {
        std::string pattern;
        int length = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < length; i++) {
            pattern += pieces[random() % std::size(pieces)];
        }
        std::string subject;
        // From 0 to 13 characters, so empty subjects are tried as well.
        int subject_length = static_cast<int>(random() % 14);
        for (int i = 0; i < subject_length; i++) {
            subject += letters[random() % (sizeof letters - 1)];
        }
        REGEXP fast;
        REGEXP plain;
        // The reference search: with the memo off, it tries again what the other object remembers
        // as failed.
        plain.set_memoize(0);
        if (!fast.regcomp(pattern.c_str(), 1)) {
            continue;
        }
        // The memo setting must not change which patterns are accepted, so a pattern that compiled
        // once has to compile here too.
        ASSERT_EQ(plain.regcomp(pattern.c_str(), 1), 1);
        // The extra b is a readable word character before start. With line_start 0 it keeps \<
        // from matching at offset 0; with line_start 1 it must be ignored, so both paths get
        // tested.
        std::string line = "b" + subject;
        const char *start = line.c_str() + 1;
        int line_start = static_cast<int>(random() % 2);
        int ignorecase = static_cast<int>(random() % 2);
        int found = fast.regexec(start, line_start, ignorecase);
        ASSERT_EQ(found, plain.regexec(start, line_start, ignorecase))
            << "pattern '" << pattern << "' subject '" << subject << "'";
        // Spans are compared only after a match, as they mean nothing after a failed search.
        if (found) {
            ASSERT_EQ(spans(fast, start), spans(plain, start))
                << "pattern '" << pattern << "' subject '" << subject << "'";
        }
        compared++;
    }
    // Guards against an empty success: if nearly all of the 20000 patterns failed to compile, the
    // loop would compare almost nothing and still pass.
    EXPECT_GT(compared, 5000);
}

// Covers a search that first looks for the fixed text a pattern begins with. On "aaab" the pattern
// aab fails at 0 and must be retried at 1, not after the characters already read. In abc* only
// "ab" is certain, since c may be absent, so "xxab" matches at 2-4. For ab\> on "abc ab" the text
// at 0 fits but c follows, so the search has to go on to 4.
TEST(RegexpMatch, LiteralPrefixesAreFoundWhereverTheyFirstStand) {
    struct Case {
        const char *pattern;
        int ignorecase;
        const char *subject;
        const char *expected;
    };
    const Case cases[] = {
        {"aab", 0, "aaab", "0:1-4"},                // the first a's begin no match
        {"abab", 0, "aabababab", "0:1-5"},          // occurrences overlap
        {"\\(ab\\)c", 0, "abxabc", "0:3-6 1:3-5"},  // group marks take no character
        {"ab\\(c\\)d*", 0, "ab abcdd", "0:3-8 1:5-6"},
        {"abc*", 0, "xxab", "0:2-4"},  // the repeated item is not in the prefix
        {"xyz", 0, "xyxy", "-"},       // cut off by the end
        {"xyz", 0, "xy", "-"},
        {"ABC", 1, "xxabc", "0:2-5"},     // ignoring case
        {"ab\\>", 0, "abc ab", "0:4-6"},  // the prefix holds, the rest decides
        {"\\<ab", 0, "cab ab", "0:4-6"},  // a word start before the prefix
        {"a.c", 0, "abdabc", "0:3-6"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(c.pattern, 1, c.ignorecase, "", c.subject), c.expected)
            << "pattern '" << c.pattern << "' subject '" << c.subject << "'";
    }
}

// Checks the engine against std::string::find. The pieces are only literals and group marks, so a
// pattern that compiles must match exactly where its plain characters first occur.
TEST(RegexpMatch, LiteralPatternsMatchWhereTheTextFirstHoldsThem) {
    const char *pieces[] = {"a", "b", "\\(", "\\)", " "};
    const char letters[] = "aab b";
    std::mt19937 random(2027);
    for (int round = 0; round < 5000; round++) {
        std::string pattern;
        std::string literal;
        int length = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < length; i++) {
            std::string piece = pieces[random() % std::size(pieces)];
            pattern += piece;
            // Group marks are two characters long and add nothing to the literal: the pattern
            // a\(b\) gives the literal "ab".
            literal += piece.size() == 1 ? piece : "";
        }
        std::string subject;
        int subject_length = static_cast<int>(random() % 20);
        for (int i = 0; i < subject_length; i++) {
            subject += letters[random() % (sizeof letters - 1)];
        }
        REGEXP re;
        if (!re.regcomp(pattern.c_str(), 1)) {
            continue;  // unbalanced groups
        }
        // A pattern of group marks alone leaves the literal empty. find then returns 0, so the
        // expected span is "0-0", an empty match at the start, even in an empty subject.
        std::size_t at = subject.find(literal);
        std::string expected = at == std::string::npos
                                   ? "no match"
                                   : std::to_string(at) + "-" + std::to_string(at + literal.size());
        std::string found = "no match";
        // This form of regexec takes the subject's length as its second argument; the line start
        // flag and ignorecase follow it. The three-argument calls above have the line start flag
        // in that place.
        if (re.regexec(subject.c_str(), static_cast<int>(subject.size()), 1, 0)) {
            found = std::to_string(re.exec_startp(0) - subject.c_str()) + "-" +
                    std::to_string(re.exec_endp(0) - subject.c_str());
        }
        // Both strings start from the same "no match" text, so one assertion covers a missed
        // match, a false match and a wrong position.
        ASSERT_EQ(found, expected) << "pattern '" << pattern << "' subject '" << subject << "'";
    }
}

}  // namespace
}  // namespace quill
