/*
 * Checks how digraphs are defined, looked up, listed and saved, all against one shared table of
 * pairs. A test changes the table through do_digraph, where the bang decides whether the result is
 * taken as typed, then looks at it with digraph() or as the text that the fixture's two helpers
 * return. The fixture turns the option on first, since lookup ignores the table without it. Text
 * is read as cp1252 until a test switches text_encoding, which changes how key bytes are
 * understood and how entries are shown.
 */
#include "visual/digraph.h"

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "buffer/chars.h"
#include "ex/optvar.h"
#include "support/fixture.h"
#include "term/curses.h"
#include "term/tio.h"

namespace quill {
namespace {

using test::EditorTest;

class DigraphTest : public EditorTest {
protected:
    // The width is kept before a test can change COLS. Curses is given the address of output, so
    // the string must outlive the capture.
    void SetUp() override {
        EditorTest::SetUp();
        o_digraph[0] = 1;
        o_pcbios[0] = 0;
        saved_cols = COLS;
        curses_capture(&output);
    }
    void TearDown() override {
        // Detached before the fixture and its string are destroyed, or later screen output would
        // go through a dangling pointer.
        curses_capture(nullptr);
        COLS = saved_cols;
        EditorTest::TearDown();
    }

    // What :digraph (bang 0) or :digraph! writes on the ex output.
    std::string listing(int bang) {
        // An empty argument asks for the listing instead of defining a pair.
        do_digraph(bang, "");
        wrefresh();
        std::string shown = output;
        // Emptied so that a second listing in the same test does not begin with the text of the
        // first.
        output.clear();
        return shown;
    }

    // Returns what savedigs writes, read back once the file is closed. O_TRUNC lets a second call
    // with the same name start empty. The checks are EXPECT because a failing ASSERT returns
    // without a value, which a function returning a string cannot do.
    std::string saved(const std::string &name = "saved") {
        std::string path = dir.file(name);
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_TRUE(savedigs(fd));
        close(fd);
        return test::read_file(path);
    }

    int saved_cols = 80;
    std::string output;  // the ex output, captured
};

struct BuiltinCase {
    const char *keys;
    char32_t code;
};

// The documented built-in set: the character of code page 437 that each pair names.
constexpr BuiltinCase builtin_cases[] = {
    {"u\"", U'\u00fc'}, {"e'", U'\u00e9'},  {"a^", U'\u00e2'},  {"a\"", U'\u00e4'},
    {"a`", U'\u00e0'},  {"a@", U'\u00e5'},  {"c,", U'\u00e7'},  {"e^", U'\u00ea'},
    {"e\"", U'\u00eb'}, {"e`", U'\u00e8'},  {"i\"", U'\u00ef'}, {"i^", U'\u00ee'},
    {"i`", U'\u00ec'},  {"A\"", U'\u00c4'}, {"A@", U'\u00c5'},  {"E'", U'\u00c9'},
    {"ae", U'\u00e6'},  {"AE", U'\u00c6'},  {"o^", U'\u00f4'},  {"o\"", U'\u00f6'},
    {"o`", U'\u00f2'},  {"u^", U'\u00fb'},  {"u`", U'\u00f9'},  {"y\"", U'\u00ff'},
    {"O\"", U'\u00d6'}, {"U\"", U'\u00dc'}, {"a'", U'\u00e1'},  {"i'", U'\u00ed'},
    {"o'", U'\u00f3'},  {"u'", U'\u00fa'},  {"n~", U'\u00f1'},  {"N~", U'\u00d1'},
    {"a-", U'\u00aa'},  {"o-", U'\u00ba'},  {"~?", U'\u00bf'},  {"~!", U'\u00a1'},
    {"\"<", U'\u00ab'}, {"\">", U'\u00bb'}, {"2/", U'\u00bd'},  {"4/", U'\u00bc'},
    {"^+", U'\u2557'},  {"^q", U'\u255d'},  {"^c", U'\u255c'},  {"^r", U'\u255b'},
    {"^t", U'\u2510'},  {"pp", U'\u258c'},  {"^^", U'\u2590'},  {"oo", U'\u2580'},
    {"*a", U'\u03b1'},  {"*b", U'\u03b2'},  {"*p", U'\u03c0'},  {"*S", U'\u03a3'},
    {"*s", U'\u03c3'},  {"*u", U'\u00b5'},  {"*t", U'\u03c4'},  {"*P", U'\u03a6'},
    {"*T", U'\u0398'},  {"*O", U'\u03a9'},  {"*d", U'\u03b4'},  {"*H", U'\u221e'},
    {"*h", U'\u03c6'},  {"*E", U'\u03b5'},  {"*N", U'\u2229'},  {"eq", U'\u2261'},
    {"pm", U'\u00b1'},  {"ge", U'\u2265'},  {"le", U'\u2264'},  {"*I", U'\u2320'},
    {"*i", U'\u2321'},  {"*/", U'\u00f7'},  {"*=", U'\u2248'},  {"sq", U'\u221a'},
    {"^n", U'\u207f'},  {"^2", U'\u00b2'},  {"^3", U'\u25a0'},  {"^_", U'\u00a0'},
};
// Ties the cases to the size of the built-in set: when that count changes, this file stops
// compiling until the list follows.
static_assert(sizeof builtin_cases / sizeof builtin_cases[0] == BUILTIN_DIGRAPH_COUNT);

TEST_F(DigraphTest, EveryBuiltinPairGivesItsCharacterInEitherOrder) {
    for (const BuiltinCase &c : builtin_cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(digraph(c.keys[0], c.keys[1]), c.code);
        EXPECT_EQ(digraph(c.keys[1], c.keys[0]), c.code);
    }
}

TEST_F(DigraphTest, WithoutTheOptionOrAnEntryTheSecondCharacterStands) {
    EXPECT_EQ(digraph('q', 'z'), U'z');
    o_digraph[0] = 0;
    EXPECT_EQ(digraph('a', 'e'), U'e');
}

// A key or result beyond ASCII is a character: a byte of cp1252 text, a sequence in UTF-8
// text, and a UTF-8 sequence (as savedigs writes it) in either.
TEST_F(DigraphTest, KeysAndResultsAreCharactersOfEitherEncoding) {
    ASSERT_TRUE(do_digraph(1, "x\xE9 \x80"));
    EXPECT_EQ(digraph(U'\u00e9', 'x'), U'\u20ac');
    EXPECT_EQ(digraph_key(0xE9), U'\u00e9');
    // 0x81 has no character in cp1252, so the key is the byte itself, marked with
    // kUtf8InvalidByte.
    EXPECT_EQ(digraph_key(0x81), kUtf8InvalidByte | 0x81);
    ASSERT_TRUE(do_digraph(1, "o\xC3\xB6 \xE2\x86\x92"));
    EXPECT_EQ(digraph('o', U'\u00f6'), U'\u2192');

    text_encoding = TextEncoding::Utf8;
    ASSERT_TRUE(do_digraph(1, "\xC3\xA9' \xE2\x86\x90"));
    EXPECT_EQ(digraph('\'', U'\u00e9'), U'\u2190');
    // Alone, 0xE9 only begins a UTF-8 sequence, so the byte that was U+00E9 in cp1252 is now an
    // invalid one.
    EXPECT_EQ(digraph_key(0xE9), kUtf8InvalidByte | 0xE9);
    // f is 0x66 and bit 7 makes it 0xE6, so the result is U+00E6 in UTF-8 text as well.
    ASSERT_TRUE(do_digraph(0, "ae f"));
    EXPECT_EQ(digraph('a', 'e'), U'\u00e6');
}

TEST_F(DigraphTest, DefiningSetsBitSevenUnlessBang) {
    ASSERT_TRUE(do_digraph(0, "ae f"));
    EXPECT_EQ(digraph('e', 'a'), U'\u00e6');
    ASSERT_TRUE(do_digraph(0, "ab \x13"));  // bit 7 set: the code page's 0x93
    EXPECT_EQ(digraph('a', 'b'), U'\u201c');
    ASSERT_TRUE(do_digraph(0, "ab \xE9"));  // already a character beyond ASCII
    EXPECT_EQ(digraph('a', 'b'), U'\u00e9');
    ASSERT_TRUE(do_digraph(1, "ae f"));
    EXPECT_EQ(digraph('a', 'e'), U'f');
    ASSERT_TRUE(do_digraph(1, "qz \t \tw"));
    EXPECT_EQ(digraph('z', 'q'), U'w');
}

TEST_F(DigraphTest, APairWithoutResultIsRemovedOnce) {
    ASSERT_TRUE(do_digraph(0, "ae"));
    EXPECT_EQ(digraph('a', 'e'), U'e');
    msg_history_clear();
    // Trailing blanks count as no result, and the pair is already gone, so the removal fails. The
    // message names the keys in ascending order, not as typed.
    EXPECT_FALSE(do_digraph(0, "ea  "));
    ASSERT_EQ(msg_history().size(), 1u);
    EXPECT_EQ(msg_history()[0], "ae not a digraph");
}

TEST_F(DigraphTest, OneCharacterIsRefused) {
    msg_history_clear();
    EXPECT_FALSE(do_digraph(0, "x"));
    ASSERT_EQ(msg_history().size(), 1u);
    EXPECT_EQ(msg_history()[0], "Digraphs must be composed of two characters");
}

TEST_F(DigraphTest, ListWithoutBangShowsOnlyUserEntriesInOrderOfDefinition) {
    EXPECT_EQ(listing(0), "\n\r");
    ASSERT_TRUE(do_digraph(1, "zy x"));
    ASSERT_TRUE(do_digraph(1, "ae w"));  // an overridden built-in entry becomes user-defined
    ASSERT_TRUE(do_digraph(1, "bc v"));
    // ae comes first although it was defined second: overriding keeps the place of the built-in
    // entry, and new pairs go after it. zy is shown as yz because the keys are kept in ascending
    // order.
    EXPECT_EQ(listing(0), "   ae w   yz x   bc v\n\r");
}

TEST_F(DigraphTest, ListWithBangShowsAllEntriesWrappedBeforeTheScreenWidth) {
    std::string all = listing(1);
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all.substr(0, 7), "   \"u \xFC");  // cp1252 text shows its own bytes
    EXPECT_EQ(all.substr(all.size() - 9), "   ^_ \xA0\n\r");
    EXPECT_NE(all.find("   *a ?"), std::string::npos);  // a character cp1252 lacks
    // 80 columns hold 11 entries a row: 7 rows, the last with 10.
    std::vector<std::string> rows;
    // An entry takes 7 columns: three blanks, two keys, a blank and the character. Eleven fill 77
    // of the 80, and a twelfth would need 84. The 76 entries thus give six full rows and one of
    // 70. Sizes in bytes equal columns here because cp1252 shows one byte a character.
    for (size_t start = 0, end; (end = all.find("\n\r", start)) != std::string::npos;
         start = end + 2) {
        rows.push_back(all.substr(start, end - start));
    }
    ASSERT_EQ(rows.size(), 7u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(rows[i].size(), 77u) << "row " << i;
    }
    EXPECT_EQ(rows[6].size(), 70u);

    // A row breaks as soon as the column would reach the width, so 21 columns hold two entries.
    COLS = 21;
    free_digs();
    ASSERT_TRUE(do_digraph(1, "ab 1"));
    ASSERT_TRUE(do_digraph(1, "cd 2"));
    ASSERT_TRUE(do_digraph(1, "ef 3"));
    // Two entries take 14 columns, and a third would end at 21, which equals the width and so
    // already breaks the row.
    EXPECT_EQ(listing(0), "   ab 1   cd 2\n\r   ef 3\n\r");
}

TEST_F(DigraphTest, SavingWritesUserEntriesAsCommandsThatReadBack) {
    EXPECT_EQ(saved(), "");
    ASSERT_TRUE(do_digraph(1, "xy z"));
    // c is 0x63, stored as 0xE3. It is saved as that character under digraph!, so reading it back
    // does not set the bit again.
    ASSERT_TRUE(do_digraph(0, "ba c"));
    ASSERT_TRUE(do_digraph(0, "e`"));  // removing a built-in entry leaves nothing to save
    ASSERT_TRUE(do_digraph(1, "o\xC3\xB6 \xE2\x86\x92"));
    ASSERT_TRUE(do_digraph(1, "q\xE9 \x80"));
    std::string text = saved();
    EXPECT_EQ(text, "digraph! xy z\ndigraph! ab \xC3\xA3\ndigraph! o\xC3\xB6 \xE2\x86\x92\n"
                    "digraph! q\xC3\xA9 \xE2\x82\xAC\n");

    free_digs();
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        std::string line = text.substr(start, end - start);
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix, whose 9 characters are then skipped.
        ASSERT_EQ(line.rfind("digraph! ", 0), 0u) << line;
        ASSERT_TRUE(do_digraph(1, line.c_str() + 9)) << line;
    }
    EXPECT_EQ(saved("again"), text);
    EXPECT_EQ(digraph('a', 'b'), U'\u00e3');
    EXPECT_EQ(digraph(U'\u00e9', 'q'), U'\u20ac');

    // Read back in UTF-8 text, the same characters.
    free_digs();
    text_encoding = TextEncoding::Utf8;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        ASSERT_TRUE(do_digraph(1, text.substr(start + 9, end - start - 9).c_str()));
    }
    EXPECT_EQ(saved("utf8"), text);
    EXPECT_EQ(digraph('o', U'\u00f6'), U'\u2192');
    EXPECT_EQ(listing(0),
              "   xy z   ab \xC3\xA3   o\xC3\xB6 \xE2\x86\x92   q\xC3\xA9 \xE2\x82\xAC\n\r");
}

TEST_F(DigraphTest, SavingToABadDescriptorFails) {
    ASSERT_TRUE(do_digraph(1, "xy z"));
    EXPECT_FALSE(savedigs(-1));
}

TEST_F(DigraphTest, EntriesBeforeTheEndOfLoadingAreNotUserDefined) {
    digraph_reset();
    ASSERT_TRUE(do_digraph(0, "ab c"));
    EXPECT_EQ(listing(0), "\n\r");
    // Ends the loading phase. The earlier ab keeps its result but stays out of the user list;
    // defining it again afterwards puts it there, with d (0x64) giving 0xE4.
    load_builtin_digraphs();
    EXPECT_EQ(digraph('a', 'b'), U'\u00e3');
    EXPECT_EQ(digraph('a', 'e'), U'\u00e6');
    EXPECT_EQ(listing(0), "\n\r");
    ASSERT_TRUE(do_digraph(0, "ab d"));
    EXPECT_EQ(listing(0), "   ab \xE4\n\r");
}

TEST_F(DigraphTest, FreeingEmptiesTheList) {
    // Built-in entries go too, so even the listing with bang is only a line end.
    free_digs();
    EXPECT_EQ(digraph('a', 'e'), U'e');
    EXPECT_EQ(listing(1), "\n\r");
}

}  // namespace
}  // namespace quill
